// Reading the CSV exchange file: 13 header lines ("value,comment"), then one decimal sample per line, by a
// lenient but exact set of rules:
//   - a byte order mark decides the encoding: after a UTF-16 or a UTF-8 mark the whole file is read as its
//     Shift_JIS text, U+FEFF dropped wherever it stands. A file without a mark is read as UTF-8 too when its 13
//     header lines are well-formed UTF-8 and hold a character beyond ASCII; else its bytes are read as they are.
//     The 13 header lines are the first 13 lines that hold something other than white space (a U+FEFF counts
//     as white space there), with the lines before them; they must end in the reader's first block (1 MiB) of
//     a longer input, since the input may be a pipe, not seekable: when they do not, the bytes are read as they
//     are;
//   - white space before a number is skipped, line ends included, so empty lines are passed over;
//   - a number is an optional sign and one or more decimal digits, kept modulo 2^32; without one the value is
//     0 and only the white space is consumed. A `"` right before a number is passed over, and then one right
//     after its digits;
//   - a header line: a comma directly after the number is taken, then the comment text runs up to the next
//     comma or line end and keeps at most 255 bytes (a CR right before the line end is dropped); after a
//     comma the rest of the line is skipped;
//   - a sample line keeps the low 16 bits of its number; the rest of the line is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "streams/byte_io.h"
#include "streams/byte_source.h"
#include "text/utf16_decoder.h"
#include "text/utf8_decoder.h"

namespace wavcsv {

inline constexpr std::size_t comment_capacity = 255;

struct CommentText {
  char text[comment_capacity + 1] = {};  // zero-terminated
  std::size_t length = 0;
};

enum class Scan { number, no_number, ended };

// What the first bytes of a text file say of its encoding.
enum class ByteOrderMark : std::uint8_t { none, utf8, utf16le, utf16be };

class CsvReader {
 public:
  explicit CsvReader(BlockReader& input);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // Before anything else is read: takes the byte order mark at the very start of the file, or looks at the
  // header lines of a file without one, and reads the rest in the encoding they show.
  void choose_encoding();
  // Reads the input anew from its start, once the block reader has been attached to it again; the decoders it
  // made for an earlier input are kept for the next.
  void restart();
  // White space first, then an optional sign and digits. `ended` when the input ends before a byte that is
  // not white space; `no_number` (value 0) when that byte starts no number.
  Scan read_number(std::uint32_t& value);
  bool take_comma();
  // Up to the next comma (true) or line end or end of input (false); neither is stored.
  bool read_comment(CommentText& comment);
  // Through the next line end, or to the end of the input.
  void skip_line();

  // Reads up to `count` sample lines and stores each sample low byte first at `out`. Returns how many were
  // read: fewer only when the input ended before a line's number.
  std::uint32_t read_samples(std::uint8_t* out, std::uint32_t count);

 private:
  bool read_sample_line(std::uint16_t& sample);
  bool skip_space();
  bool number_follows(std::size_t offset);
  ByteOrderMark take_byte_order_mark();
  bool header_reads_as_utf8();
  void decode_utf8();
  Utf8Decoder& utf8_decoder();

  BlockReader& in_;
  // Between the input's own source and the reader, for a file not in Shift_JIS; made when first needed.
  std::unique_ptr<Utf16Decoder> utf16_;
  std::unique_ptr<Utf8Decoder> utf8_;
  bool crlf_lines_ = false;  // the line end the fast path last met
};

// One header line by the rules above; false when the input ended before its number.
bool read_header_line(CsvReader& reader, std::uint32_t& value, CommentText& comment);

}  // namespace wavcsv
