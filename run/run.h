// The run that both programs make, from the arguments and the standard streams to the exit status, and the
// entry each program's main function calls.
#pragma once

#include <cstdio>
#include <span>

#include "run/program.h"

namespace wavcsv {

// The standard streams of a run, and what is known of standard output beyond its stream.
struct StandardStreams {
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
  bool out_missing = false;  // it had no descriptor when the process started: as the output it cannot be opened
  bool out_closes = false;   // as the output (`-`), it is closed with it; else only flushed and left to the caller
};

// The front end, the program's conversion when both files are open, then the ending: the arguments (the
// program name first) and the three standard streams in, the exit status out.
int run(const Program& program, std::span<const char* const> args, const StandardStreams& streams);
// The same over three streams that stay open for the caller (memory streams in tests).
int run(const Program& program, std::span<const char* const> args, std::FILE* in, std::FILE* out, std::FILE* err);

// What a program's main function returns: the standard streams made safe, then run() over the arguments as the
// system gives them and the process's standard streams. Windows gives the arguments in UTF-16 (wmain): every
// name the file system holds, whatever the code page.
#if defined(_WIN32)
int run_main(const Program& program, int argc, wchar_t** argv);
#else
int run_main(const Program& program, int argc, char** argv);
#endif

}  // namespace wavcsv
