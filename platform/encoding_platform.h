// The platform's part in reading a stream's bytes as they are: text that is not Shift_JIS, and the first bytes
// looked at before the reading starts. One implementation file per platform.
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

// Reads up to `n` of the first bytes of `stream`, of which nothing has been read yet, as they are (a text-mode
// stream on Windows too) into `out`, and returns how many. `read_again` tells whether the stream has gone back to
// its start, to read them again in its own mode (a text-mode file on Windows); otherwise the stream goes on
// after them and they are the first bytes of its input.
std::size_t read_first_bytes(std::FILE* stream, std::uint8_t* out, std::size_t n, bool& read_again);

}  // namespace wavcsv::platform
