// The writing side of the CSV exchange file: the header lines (the number and the comment each shows for a
// field), and the sample lines (one decimal sample per line), every 16-bit sample's line ready in a table built at
// compile time.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "formats/wav_header.h"
#include "text/pattern.h"

namespace wavcsv {

// The number a header line shows: a 32-bit field as the signed decimal of its bits, a 16-bit field unsigned.
inline int header_line_number(const FieldInfo& field, std::uint32_t value) {
  return field.width == 4 ? static_cast<int>(static_cast<std::int32_t>(value)) : static_cast<int>(value & 0xFFFF);
}

// A code's bytes as its header line's comment holds them: a line end (LF, CR) or a Ctrl-Z (the end of a text file
// for a Windows reader) would break the file's lines, so each of those becomes a blank.
std::array<char, 4> comment_chars(std::uint32_t value);

// The patterns of a field's header line, by the kind of the field (each program's texts give them): a code's line
// takes its number and then its four bytes as the comment holds them, a number's line its number.
using CodeLine = Pattern<int, char, char, char, char>;
using NumberLine = Pattern<int>;

// Where a line of the file ends: CR LF on Windows, as a text file's lines end there (the programs write their
// files as bytes and put the CR themselves), LF elsewhere.
#if defined(_WIN32)
inline constexpr bool lines_end_in_cr_lf = true;
#else
inline constexpr bool lines_end_in_cr_lf = false;
#endif

// Puts the header line of `field`, whose value is `value`, into `out` as snprintf does (cut to fit, a zero after
// it), its LF as the file's line end; returns the length of the whole line.
int put_header_line(std::span<char> out, const CodeLine& pattern, HeaderField field, std::uint32_t value);
int put_header_line(std::span<char> out, const NumberLine& pattern, HeaderField field, std::uint32_t value);

// A sample line: the low seven bytes hold the text ("-32768\n" at the longest), the top byte its length. With
// CR LF line ends the text takes all eight bytes ("-32768\r\n"): its length is that of the word up to its
// highest byte that is not zero, the LF.
struct SampleLines {
  std::array<std::uint64_t, 65536> entry;
};
extern const SampleLines sample_lines;

// The table entry of the line of `sample`.
inline std::uint64_t sample_line_entry(std::uint16_t sample) { return sample_lines.entry[sample]; }

// Writes the line of table entry `e` at `out`; 8 bytes must be writable there. Returns the end of the line.
inline char* put_line_entry(char* out, std::uint64_t e) {
  for (unsigned i = 0; i < 8; ++i) out[i] = static_cast<char>(e >> (8 * i));
  if constexpr (lines_end_in_cr_lf) return out + (std::bit_width(e) + 7) / 8;
  return out + (e >> 56);
}

// Writes the line of `sample` at `out`; 8 bytes must be writable there. Returns the end of the line.
inline char* put_sample_line(char* out, std::uint16_t sample) { return put_line_entry(out, sample_line_entry(sample)); }

}  // namespace wavcsv
