// The writing side of the CSV exchange file: the number a header line shows for a field, and the sample lines
// (one decimal sample per line), every 16-bit sample's line ready in a table built at compile time.
#pragma once

#include <array>
#include <cstdint>

#include "formats/wav_header.h"

namespace wavcsv {

// The number a header line shows: a 32-bit field as the signed decimal of its bits, a 16-bit field unsigned.
inline int header_line_number(const FieldInfo& field, std::uint32_t value) {
  return field.width == 4 ? static_cast<int>(static_cast<std::int32_t>(value)) : static_cast<int>(value & 0xFFFF);
}

// A sample line: the low seven bytes hold the text ("-32768\n" at the longest), the top byte its length.
struct SampleLines {
  std::array<std::uint64_t, 65536> entry;
};
extern const SampleLines sample_lines;

// The table entry of the line of `sample`.
inline std::uint64_t sample_line_entry(std::uint16_t sample) { return sample_lines.entry[sample]; }

// Writes the line of table entry `e` at `out`; 8 bytes must be writable there. Returns the end of the line.
inline char* put_line_entry(char* out, std::uint64_t e) {
  for (unsigned i = 0; i < 8; ++i) out[i] = static_cast<char>(e >> (8 * i));
  return out + (e >> 56);
}

// Writes the line of `sample` at `out`; 8 bytes must be writable there. Returns the end of the line.
inline char* put_sample_line(char* out, std::uint16_t sample) { return put_line_entry(out, sample_line_entry(sample)); }

}  // namespace wavcsv
