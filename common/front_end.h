// The front end both programs start with: the mode, the two file names, their echo and both opens, and the
// answers to --help and --version.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "byte_io.h"
#include "console.h"
#include "file_name.h"

namespace wavcsv {

enum class Mode : std::uint8_t { interactive, arguments };

// What differs between the two programs' front ends.
struct FrontEndSettings {
  const char* input_mode;   // for fopen
  const char* output_mode;  // for fopen
  std::string_view input_prompt;
  std::string_view output_prompt;
  std::string_view program_name;  // as --version shows it
  std::string_view usage_line;    // the second of the usage message's lines
};

enum class Start : std::uint8_t {
  ready,
  answered,  // --help or --version: the answer is on standard output
  wrong_arguments,
  input_name_too_long,
  output_name_too_long,
  input_open_failed,
  output_open_failed,
  same_file,
};

// Everything a run holds from the front end to its end.
struct Session {
  Mode mode = Mode::arguments;
  FileName input_name;   // shown as "indsn=[...]"
  FileName output_name;  // shown as "otdsn=[...]"
  BlockReader input;
  BlockWriter output;
};

// The program's outcome for a start that failed (`done` for a start that succeeded): both programs name these
// outcomes alike.
template <typename Outcome>
Outcome outcome_of(Start start) {
  switch (start) {
    case Start::ready: return Outcome::done;
    case Start::answered: return Outcome::answered;
    case Start::wrong_arguments: return Outcome::wrong_arguments;
    case Start::input_name_too_long: return Outcome::input_name_too_long;
    case Start::output_name_too_long: return Outcome::output_name_too_long;
    case Start::input_open_failed: return Outcome::input_open_failed;
    case Start::output_open_failed: return Outcome::output_open_failed;
    case Start::same_file: return Outcome::same_file;
  }
  return Outcome::wrong_arguments;
}

// Chooses the mode, takes and checks the names, echoes them and opens both files into `session`; or answers
// --help or --version (see answer_option).
Start start(std::span<const char* const> args, const FrontEndSettings& settings, Console& console, Session& session);

// An only argument of --help or -h (on Windows also /?) writes the first three lines of the usage message to
// standard output; --version writes the program's name and the project's version. True when it was one of them.
bool answer_option(std::span<const char* const> args, const FrontEndSettings& settings, Console& console);

}  // namespace wavcsv
