// How a run ends (its exit code, texts, pause and close order), the endings both programs have, and the one way
// every run of both programs comes to its end.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "run/session.h"

namespace wavcsv {

// How a run ends. The texts go to standard error in order; the first may hold one "%s", which shows the file
// name that `shown_name` says.
struct Ending {
  enum class ShownName : std::uint8_t { none, input, output };
  enum class Order : std::uint8_t { close_then_pause, pause_then_close };
  enum class Pause : std::uint8_t { always, interactive_only, never };

  int code;
  std::array<std::string_view, 5> texts;
  ShownName shown_name = ShownName::none;
  Order order = Order::pause_then_close;
  Pause pause = Pause::always;
};

// The endings that the front end and the shared run give. Both programs have them; run/shared_endings.h makes
// them from what is each program's own, in the program's text table.
struct SharedEndings {
  Ending done;                  // the conversion went through
  Ending answered;              // --help or --version as the only argument, answered on standard output
  Ending answer_not_written;    // that answer could not be written to standard output
  Ending wrong_arguments;       // neither no file name nor two
  Ending input_name_too_long;   // more than 255 bytes
  Ending output_name_too_long;  // more than 255 bytes
  Ending input_open_failed;
  Ending output_open_failed;
  Ending same_file;     // the output names the input file
  Ending write_failed;  // the output could not be written, flushed or closed
};

// Writes the ending's texts, pauses and closes both streams in its order, and returns its code; an output that
// is still open when the pause comes is flushed before it. A successful run whose output cannot be flushed or
// closed cleanly ends as `write_failed` instead.
int end_run(const Ending& ending, const Ending& write_failed, Console& console, Session& session);

}  // namespace wavcsv
