// The run that both programs make, from the arguments and the standard streams to the exit status.
#pragma once

#include <cstdio>
#include <span>

#include "run/program.h"

namespace wavcsv {

// The front end, the program's conversion when both files are open, then the ending: the arguments (the
// program name first) and the three standard streams in, the exit status out.
int run(const Program& program, std::span<const char* const> args, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace wavcsv
