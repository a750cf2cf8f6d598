// The test of a UTF-8 sequence.
#include "text/code_points.h"

namespace wavcsv {

std::size_t utf8_sequence(const std::uint8_t* bytes, std::size_t n, std::uint32_t& code_point) {
  std::uint32_t lead = bytes[0];
  std::size_t length = 0;
  std::uint32_t least = 0;  // the smallest code point of that length: a smaller one is not well-formed
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, least = 0x80, code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, least = 0x800, code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, least = 0x10000, code_point = lead & 0x07;
  } else {
    return 0;
  }
  if (n < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    code_point = code_point << 6 | (bytes[i] & 0x3F);
  }
  if (code_point < least || code_point > 0x10FFFF || is_surrogate(code_point)) return 0;
  return length;
}

}  // namespace wavcsv
