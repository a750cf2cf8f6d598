// The entry of both programs: the standard streams made safe, then the shared run over the arguments as the
// system gives them. The build compiles it into each program with the program's header (WAVCSV_PROGRAM_HEADER)
// and table (WAVCSV_PROGRAM).
#include <cstdio>

#include "platform/platform.h"
#include "run/run.h"
#include WAVCSV_PROGRAM_HEADER

namespace {

int start(std::span<const char* const> args) {
  wavcsv::platform::open_missing_standard_streams();
  wavcsv::platform::ignore_write_signals();
  return wavcsv::run(WAVCSV_PROGRAM, args, stdin, stdout, stderr);
}

}  // namespace

#if defined(_WIN32)
// Windows gives the arguments in UTF-16: every name the file system holds, whatever the code page.
int wmain(int argc, wchar_t** argv) {
  wavcsv::platform::Utf8Arguments args(argc, argv);
  return start(args.view());
}
#else
int main(int argc, char** argv) { return start({argv, static_cast<std::size_t>(argc)}); }
#endif
