// The sample line table: the text of every 16-bit sample, built by the compiler.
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

}  // namespace wavcsv
