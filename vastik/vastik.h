// vastik: a 16-bit PCM WAV file to a CSV exchange file.
#pragma once

#include <cstdio>
#include <span>

namespace vastik {

// The whole program: the arguments (the program name first) and the three standard streams in, the exit
// status out.
int run(std::span<const char* const> args, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace vastik
