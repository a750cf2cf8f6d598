// Reading the CSV exchange file's text (Shift_JIS, from the encoding chosen by csv_text.h): 13 header lines
// ("value,comment"), then one decimal sample per line, by a lenient but exact set of rules:
//   - white space before a number is skipped, line ends included, so empty lines are passed over;
//   - a number is an optional sign and one or more decimal digits, kept modulo 2^32; without one the value is
//     0 and only the white space is consumed. A `"` right before a number is passed over, and then one right
//     after its digits;
//   - a header line: a comma directly after the number is taken, then the comment text runs up to the next
//     comma or line end and keeps at most 255 bytes (a CR right before the line end is dropped); after a
//     comma the rest of the line is skipped;
//   - a sample line keeps the low 16 bits of its number; the rest of the line is skipped. Lines of the common form
//     are read by the fast scanner (sample_scanner.h), the others here, a byte after the other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/loop_form.h"
#include "streams/byte_io.h"

namespace wavcsv {

inline constexpr std::size_t comment_capacity = 255;

struct CommentText {
  char text[comment_capacity + 1] = {};  // zero-terminated
  std::size_t length = 0;
};

enum class Scan { number, no_number, ended };

class CsvReader {
 public:
  // Reads the exchange file's text from `text`, which must outlive it, with the fast scanner's loops in `form`.
  CsvReader(BlockReader& text, platform::LoopForm form) : in_(text), form_(form) {}
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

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

  BlockReader& in_;
  platform::LoopForm form_;
  bool crlf_lines_ = false;  // the line end the fast path last met
};

// One header line by the rules above; false when the input ended before its number.
bool read_header_line(CsvReader& reader, std::uint32_t& value, CommentText& comment);

}  // namespace wavcsv
