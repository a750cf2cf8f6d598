// The text of an exchange file as Shift_JIS, in the encoding chosen from its first block before any of it is read:
//   - a byte order mark decides: after a UTF-16 or a UTF-8 mark the whole file is read as its Shift_JIS text,
//     U+FEFF dropped wherever it stands (text/code_points.h);
//   - a file without a mark is read as UTF-8 too when its 13 header lines are well-formed UTF-8 and hold a
//     character beyond ASCII (LibreOffice saves UTF-8 without a mark); else its bytes are read as they stand. The
//     13 header lines are the first 13 lines that hold something other than white space (a U+FEFF counts as
//     white space there), with the lines before them; they must end in the first block (1 MiB) of a longer
//     input, since the input may be a pipe, not seekable: when they do not, the bytes are read as they stand;
//   - a file that Windows reads in text mode (text/text_mode.h) gives the text of that mode, and the encoding is
//     chosen from its first block of that text; but for a UTF-16 mark, after which the bytes are read as they
//     stand.
#pragma once

#include <memory>

#include "platform/loop_form.h"
#include "streams/byte_io.h"
#include "text/text_mode.h"
#include "text/utf16_decoder.h"
#include "text/utf8_decoder.h"

namespace wavcsv {

class CsvText {
 public:
  // A UTF-16 text is decoded by the loops of `form`.
  explicit CsvText(platform::LoopForm form) : form_(form) {}
  CsvText(const CsvText&) = delete;
  CsvText& operator=(const CsvText&) = delete;

  // The text of `input` in `form`, from the first byte that `input` has not handed out on; `input` hands out
  // nothing itself after this and must outlive the reading, as must the text reader returned. The text serves
  // one input after another, its buffers and decoders kept.
  BlockReader& open(BlockReader& input, FileForm form);

 private:
  // A file's text-mode bytes, read block by block for the choice of its encoding.
  struct TextModeBytes {
    explicit TextModeBytes(platform::LoopForm form) : filter(form) {}
    TextModeFilter filter;
    BlockReader reader;
  };

  platform::LoopForm form_;
  // Made when first needed; they outlive the text's reader, which reads them.
  std::unique_ptr<TextModeBytes> text_mode_;
  std::unique_ptr<Utf8Decoder> utf8_;
  std::unique_ptr<Utf16Decoder> utf16_;
  BlockReader text_;
};

}  // namespace wavcsv
