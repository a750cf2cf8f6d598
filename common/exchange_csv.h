// The CSV exchange file: 13 header lines ("value,comment"), then one decimal sample per line.
//
// Writing is table-driven: every 16-bit sample has its line ready in a table built at compile time.
// Reading follows a lenient but exact set of rules:
//   - white space before a number is skipped, line ends included, so empty lines are passed over;
//   - a number is an optional sign and one or more decimal digits, kept modulo 2^32; without one the value is
//     0 and only the white space is consumed;
//   - a header line: a comma directly after the number is taken, then the comment text runs up to the next
//     comma or line end and keeps at most 255 bytes (a CR right before the line end is dropped); after a
//     comma the rest of the line is skipped;
//   - a sample line keeps the low 16 bits of its number; the rest of the line is skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "byte_io.h"
#include "wav_header.h"

namespace common {

// --- writing -------------------------------------------------------------------------------------------------

// The number a header line shows: a 32-bit field as the signed decimal of its bits, a 16-bit field unsigned.
inline int header_line_number(const FieldInfo& field, std::uint32_t value) {
  return field.width == 4 ? static_cast<int>(static_cast<std::int32_t>(value)) : static_cast<int>(value & 0xFFFF);
}

// A sample line: the low seven bytes hold the text ("-32768\n" at the longest), the top byte its length.
struct SampleLines {
  std::array<std::uint64_t, 65536> entry;
};
extern const SampleLines sample_lines;

// Writes the line of `sample` at `out`; 8 bytes must be writable there. Returns the end of the line.
inline char* put_sample_line(char* out, std::uint16_t sample) {
  std::uint64_t e = sample_lines.entry[sample];
  for (unsigned i = 0; i < 8; ++i) out[i] = static_cast<char>(e >> (8 * i));
  return out + (e >> 56);
}

// --- reading -------------------------------------------------------------------------------------------------

inline constexpr std::size_t comment_capacity = 255;

struct CommentText {
  char text[comment_capacity + 1] = {};  // zero-terminated
  std::size_t length = 0;
};

enum class Scan { number, no_number, ended };

class CsvReader {
 public:
  explicit CsvReader(BlockReader& input) : in_(input) {}

  // Passes over a UTF-8 byte order mark at the very start of the file.
  void skip_byte_order_mark();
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

  BlockReader& in_;
};

// One header line by the rules above; false when the input ended before its number.
bool read_header_line(CsvReader& reader, std::uint32_t& value, CommentText& comment);

}  // namespace common
