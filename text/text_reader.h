// The text of a byte input as Shift_JIS: its bytes as they stand, or decoded from UTF-8 or UTF-16 by the rules of
// code_points.h. The encoding is chosen (from the input's first block, by the caller) before a byte is handed
// out, and holds for the whole input: the reader is built once over the source of that encoding.
//
// A UTF-16 file: the two bytes of its mark (FF FE, or FE FF when the high byte comes first) are dropped, and the
// text comes from a Utf16Decoder (utf16_decoder.h) that reads the input's bytes after them. The first block,
// already read, is taken over and decoded where it lies; every later read of the decoder reads the file. Where the
// file has been read as text (Windows' text mode), the first block is dropped instead and the file read again
// from the mark's end, its bytes as they stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/loop_form.h"
#include "streams/byte_io.h"
#include "text/utf16_decoder.h"
#include "text/utf8_decoder.h"

namespace wavcsv {

// How a file's text is encoded, and how many bytes its byte order mark takes at the start.
struct Encoding {
  // `none`: the bytes are Shift_JIS already and read as they stand.
  enum class Form : std::uint8_t { none, utf8, utf16le, utf16be };

  Form form = Form::none;
  std::size_t mark_bytes = 0;
};

// The encoding that a byte order mark at the start of `bytes` shows: FF FE UTF-16 low byte first, FE FF high
// byte first, EF BB BF UTF-8. Without a mark: none, and no mark bytes.
Encoding byte_order_mark(std::span<const std::uint8_t> bytes);

class TextReader {
 public:
  // A UTF-16 text is decoded by the loops of `form`.
  explicit TextReader(platform::LoopForm form) : form_(form) {}
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Reads the text of `input` in `encoding` from here on: the bytes `input` holds and has not handed out yet,
  // which start its file (the first `encoding.mark_bytes` of them the mark, dropped), then the rest of the file.
  // `input` hands out nothing itself after this and must outlive the reading. The reader serves one input after
  // another, its buffers and decoders kept.
  void start(BlockReader& input, Encoding encoding);

  // The text, block by block.
  BlockReader& text() { return text_; }

 private:
  template <typename Decoder>
  void read_through(Decoder& decoder, BlockReader& input);

  platform::LoopForm form_;
  // Made when first needed; they outlive the text's reader, which reads them.
  std::unique_ptr<Utf8Decoder> utf8_;
  std::unique_ptr<Utf16Decoder> utf16_;
  BlockReader text_;
};

}  // namespace wavcsv
