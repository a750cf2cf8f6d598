// Characters to code page 932 (Shift_JIS), the code page of every text the programs read and write.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wavcsv {

// Writes the code page 932 bytes of `n` characters of the Basic Multilingual Plane, none of them a surrogate, at
// `out` (room for 2 * n bytes) and returns how many it wrote. A character the code page lacks becomes one `?`;
// so does every character where the system has no converter to the code page.
std::size_t encode_cp932(const std::uint16_t* chars, std::size_t n, char* out);

}  // namespace wavcsv
