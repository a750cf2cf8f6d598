// The bytes that the exchange file's rules tell apart: white space and digits.
#pragma once

namespace wavcsv {

constexpr bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace wavcsv
