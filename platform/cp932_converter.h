// The system's converter from characters to code page 932 (Shift_JIS): iconv on POSIX, WideCharToMultiByte on
// Windows. One implementation file per platform.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wavcsv::platform {

// The most characters one call converts.
inline constexpr std::size_t code_page_piece = 256;

// Writes the code page 932 bytes of `n` (at most code_page_piece) characters of the Basic Multilingual Plane,
// none of them a surrogate, at `out` (room for 2 * n bytes), a character the code page lacks as the system's
// default character `?`, and returns how many it wrote; 0 when the system has no such converter.
std::size_t convert_to_cp932(const std::uint16_t* chars, std::size_t n, char* out);

}  // namespace wavcsv::platform
