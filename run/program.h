// One program as the shared front end and run take it: how it opens its files, what its front end says, its
// shared endings and its conversion.
#pragma once

#include <string_view>

#include "console/console.h"
#include "run/ending.h"
#include "run/session.h"
#include "streams/byte_io.h"

namespace wavcsv {

// What the front end says that is the program's own; each program's text table holds one.
struct FrontEndWords {
  std::string_view input_prompt;
  std::string_view output_prompt;
  std::string_view usage_line;    // the second of the usage message's lines
  std::string_view version_name;  // the program's name as --version shows it
};

// Each program defines one (in its program.cpp) over its text table and its conversion.
struct Program {
  const char* input_mode;   // for fopen
  const char* output_mode;  // for fopen
  const FrontEndWords& words;
  const SharedEndings& endings;
  // A look at the start of the input, once it is open and before the output is opened (or compared with it):
  // the program's ending for an input it refuses there, none to go on. Null: the program takes every input.
  const Ending* (*check_input)(BlockReader& input);
  // The program's own part of the run, once both files are open; returns how the run ends.
  const Ending& (*convert)(Console& console, Session& session);
};

}  // namespace wavcsv
