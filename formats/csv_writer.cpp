// The header lines of the exchange file, and the sample line table: the text of every 16-bit sample, built by
// the compiler.
#include "formats/csv_writer.h"

#include <algorithm>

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
    if (lines_end_in_cr_lf) text |= std::uint64_t{'\r'} << (8 * n++);
    text |= std::uint64_t{'\n'} << (8 * n++);
    lines.entry[s] = lines_end_in_cr_lf ? text : text | std::uint64_t{n} << 56;
  }
  return lines;
}

// The line put at `out` by put_pattern, whose result is `n`, with each of its LFs as the file's line end: CR LF
// where lines end so, as far as `out` holds it. Returns the length of the whole line.
int end_lines(std::span<char> out, int n) {
  if (!lines_end_in_cr_lf || n < 0 || out.empty()) return n;
  std::size_t put = std::min(static_cast<std::size_t>(n), out.size() - 1);
  std::size_t ends = static_cast<std::size_t>(std::count(out.begin(), out.begin() + put, '\n'));
  std::size_t kept = std::min(put + ends, out.size() - 1);  // the bytes of the line with its CRs that fit
  for (std::size_t from = put, to = put + ends; from > 0;) {
    char c = out[--from];
    if (--to < kept) out[to] = c;
    if (c == '\n' && --to < kept) out[to] = '\r';
  }
  out[kept] = '\0';
  return n + static_cast<int>(ends);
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
  return end_lines(out,
                   put_pattern(out, pattern, header_line_number(field_info(field), value), c[0], c[1], c[2], c[3]));
}

int put_header_line(std::span<char> out, const NumberLine& pattern, HeaderField field, std::uint32_t value) {
  return end_lines(out, put_pattern(out, pattern, header_line_number(field_info(field), value)));
}

}  // namespace wavcsv
