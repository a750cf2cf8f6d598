// The run that both programs make: the front end, the program's conversion, the ending.
#include "run/run.h"

#include "run/front_end.h"

namespace wavcsv {

int run(const Program& program, std::span<const char* const> args, std::FILE* in, std::FILE* out, std::FILE* err) {
  Console console(in, out, err);
  Session session;
  const Ending* stopped = start(args, program, console, session);
  const Ending& ending = stopped != nullptr ? *stopped : program.convert(console, session);
  return end_run(ending, program.endings.write_failed, console, session);
}

}  // namespace wavcsv
