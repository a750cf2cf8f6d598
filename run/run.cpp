// The run that both programs make: the front end, the program's conversion, the ending; and the entry from main.
#include "run/run.h"

#include "platform/platform.h"
#include "run/front_end.h"

namespace wavcsv {
namespace {

// Standard output as the output is the process's own: it is closed with the output, so that its reader sees the
// end of the data before the closing prompt waits.
int run_over_standard_streams(const Program& program, std::span<const char* const> args) {
  platform::MissingStreams missing = platform::open_missing_standard_streams();
  platform::ignore_write_signals();
  platform::widen_pipe(stderr);
  return run(program, args, {stdin, stdout, stderr, missing.output, true});
}

}  // namespace

int run(const Program& program, std::span<const char* const> args, std::FILE* in, std::FILE* out, std::FILE* err) {
  return run(program, args, {in, out, err});
}

int run(const Program& program, std::span<const char* const> args, const StandardStreams& streams) {
  Console console(streams.in, streams.out, streams.err);
  Session session;
  session.standard_output = {streams.out, streams.out_missing, streams.out_closes};
  const Ending* stopped = run_front_end(args, program, console, session);
  const Ending& ending = stopped != nullptr ? *stopped : program.convert(console, session);
  return end_run(ending, program.ending(SharedEnd::write_failed), console, session);
}

#if defined(_WIN32)
int run_main(const Program& program, int argc, wchar_t** argv) {
  platform::Utf8Arguments args(argc, argv);
  return run_over_standard_streams(program, args.view());
}
#else
int run_main(const Program& program, int argc, char** argv) {
  return run_over_standard_streams(program, {argv, static_cast<std::size_t>(argc)});
}
#endif

}  // namespace wavcsv
