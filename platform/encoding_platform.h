// The platform's part in reading text that is not Shift_JIS. One implementation file per platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace wavcsv::platform {

// Writes the code page 932 (Shift_JIS) bytes of `n` characters of the Basic Multilingual Plane, none of them a
// surrogate, at `out` (room for 2 * n bytes) and returns how many it wrote. A character the code page lacks
// becomes one `?`.
std::size_t encode_cp932(const std::uint16_t* chars, std::size_t n, char* out);

// Reads the rest of `stream`, from byte `offset` of the file on, as it is (Windows reads a text-mode stream with
// its CR LF pairs and its 0x1A byte taken as text). The bytes before `offset` must have been read already. A
// stream that gives its bytes as they are already goes on where it stands.
void read_rest_as_bytes(std::FILE* stream, long offset);

}  // namespace wavcsv::platform
