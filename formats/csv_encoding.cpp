// Choosing an exchange file's encoding: its byte order mark, or the UTF-8 test of its header lines.
#include "formats/csv_encoding.h"

#include "formats/csv_characters.h"
#include "text/code_points.h"

namespace wavcsv {
namespace {

constexpr std::size_t header_lines = 13;

// Whether the `n` bytes at `p` begin with 13 header lines of well-formed UTF-8 that hold a character beyond
// ASCII. When the header lines go on after the `n` bytes, only `whole_input` (the input ends there) lets the
// bytes decide.
bool header_is_utf8(const std::uint8_t* p, std::size_t n, bool whole_input) {
  bool beyond_ascii = false;
  bool line_holds_text = false;
  std::size_t lines = 0;
  std::size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      if (p[i] == '\n') {
        if (line_holds_text && ++lines == header_lines) return beyond_ascii;
        line_holds_text = false;
      } else if (!is_space(p[i])) {
        line_holds_text = true;
      }
      ++i;
      continue;
    }
    std::uint32_t c = 0;
    std::size_t length = utf8_sequence(p + i, n - i, c);
    if (length == 0) return false;
    beyond_ascii = true;
    if (!is_dropped(c)) line_holds_text = true;
    i += length;
  }
  return whole_input && beyond_ascii;
}

}  // namespace

Encoding csv_encoding(std::span<const std::uint8_t> first_block) {
  Encoding marked = byte_order_mark(first_block);
  if (marked.form != Encoding::Form::none) return marked;
  bool whole_input = first_block.size() < BlockReader::block_size;
  if (header_is_utf8(first_block.data(), first_block.size(), whole_input)) return {Encoding::Form::utf8, 0};
  return {};
}

Encoding choose_csv_encoding(BlockReader& input) {
  std::size_t available = input.fill(BlockReader::block_size);
  return csv_encoding({input.pos(), available});
}

}  // namespace wavcsv
