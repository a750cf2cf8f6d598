// One program as the shared front end and run take it: how it opens its output, what its front end says, its
// shared endings and its conversion.
#pragma once

#include <cstddef>
#include <span>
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

// What a program's look at the start of its input decides, before the output is opened (or compared with it).
struct InputCheck {
  const Ending* refused = nullptr;  // the run ends here, with this ending
  // False: the run goes on, but the output is never opened (not created, not emptied); the conversion refuses
  // the input itself, after its display.
  bool opens_output = true;
};

// Each program defines one (in its program.cpp) over its text table and its conversion.
struct Program {
  const char* output_mode;  // for fopen; every input is opened as bytes ("rb")
  const FrontEndWords& words;
  // Every ending of the program, in the order of its list: the shared ones first, in SharedEnd's order.
  std::span<const Ending> endings;
  // A look at the start of the input, once it is open and before the output is opened (or compared with it).
  InputCheck (*check_input)(BlockReader& input);
  // The program's own part of the run, once both files are open; returns how the run ends.
  const Ending& (*convert)(Console& console, Session& session);

  const Ending& ending(SharedEnd end) const { return endings[static_cast<std::size_t>(end)]; }
};

}  // namespace wavcsv
