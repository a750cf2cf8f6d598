// The header lines of the exchange file, and the sample line table: the text of every 16-bit sample, built by
// the compiler.
#include "formats/csv_writer.h"

namespace wavcsv {
namespace {

// Built by the compiler; kept cheap to evaluate (about 40 steps a line).
constexpr SampleLines make_sample_lines() {
  SampleLines lines{};
  for (unsigned s = 0; s < 65536; ++s) {
    bool negative = s >= 32768;
    unsigned magnitude = negative ? 65536 - s : s;
    std::uint64_t text = 0;  // the first character in the lowest byte
    unsigned n = 0;
    do {
      text = text << 8 | ('0' + magnitude % 10);
      magnitude /= 10;
      ++n;
    } while (magnitude != 0);
    if (negative) {
      text = text << 8 | '-';
      ++n;
    }
    text |= std::uint64_t{'\n'} << (8 * n++);
    lines.entry[s] = text | std::uint64_t{n} << 56;
  }
  return lines;
}

}  // namespace

constinit const SampleLines sample_lines = make_sample_lines();

std::array<char, 4> comment_chars(std::uint32_t value) {
  std::array<char, 4> chars = code_chars(value);
  for (char& c : chars) {
    if (c == '\n' || c == '\r' || c == '\x1A') c = ' ';
  }
  return chars;
}

int put_header_line(std::span<char> out, const CodeLine& pattern, HeaderField field, std::uint32_t value) {
  std::array<char, 4> c = comment_chars(value);
  return put_pattern(out, pattern, header_line_number(field_info(field), value), c[0], c[1], c[2], c[3]);
}

int put_header_line(std::span<char> out, const NumberLine& pattern, HeaderField field, std::uint32_t value) {
  return put_pattern(out, pattern, header_line_number(field_info(field), value));
}

}  // namespace wavcsv
