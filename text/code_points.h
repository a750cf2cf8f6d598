// The rules of every decoder to Shift_JIS for the characters it meets, and the test of a UTF-8 sequence.
//
// ASCII stays as it is; U+FEFF (the byte order mark, or a zero-width no-break space anywhere in the text) is
// dropped; a surrogate that is not half of a pair, and every character beyond U+FFFF (none is in the code page),
// becomes one `?`; any other character becomes its code page 932 bytes, or one `?` when the code page lacks it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wavcsv {

inline constexpr std::uint32_t zero_width_no_break_space = 0xFEFF;

constexpr bool is_surrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDFFF; }
constexpr bool is_first_surrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool is_second_surrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// U+FEFF, dropped wherever it stands.
constexpr bool is_dropped(std::uint32_t c) { return c == zero_width_no_break_space; }
// A character the code page cannot hold, which becomes one `?`.
constexpr bool is_beyond_code_page(std::uint32_t c) { return c > 0xFFFF; }

// The length of the well-formed UTF-8 sequence that starts `bytes` (of `n` available), or 0 when none does;
// `code_point` gets its value.
std::size_t utf8_sequence(const std::uint8_t* bytes, std::size_t n, std::uint32_t& code_point);

}  // namespace wavcsv
