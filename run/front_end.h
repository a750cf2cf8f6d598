// The front end both programs start with: the mode, the two file names, their echo and both opens, and the
// answers to --help and --version.
#pragma once

#include <span>

#include "console/console.h"
#include "run/ending.h"
#include "run/program.h"
#include "run/session.h"

namespace wavcsv {

// Chooses the mode, takes and checks the names, echoes them and opens both files into `session`; or answers
// --help or --version (see answer_option). Returns the program's ending for a run that goes no further (from
// `program.ending()`), none when both files are open.
const Ending* run_front_end(std::span<const char* const> args, const Program& program, Console& console,
                            Session& session);

// An only argument of --help or -h (on Windows also /?) writes the first three lines of the usage message to
// standard output; --version writes the program's name and the project's version. True when it was one of them.
bool answer_option(std::span<const char* const> args, const Program& program, Console& console);

}  // namespace wavcsv
