// How a run ends (its exit code, texts, pause and close order), the endings both programs have, and the one way
// every run of both programs comes to its end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "run/end_list.h"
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

// The endings that the front end and the shared run give. Both programs have them: each program's list of
// endings starts with them, in this order, and run/shared_endings.h makes their texts.
enum class SharedEnd : std::uint8_t {
  done,                  // the conversion went through
  answered,              // --help or --version as the only argument, answered on standard output
  answer_not_written,    // that answer could not be written to standard output
  wrong_arguments,       // neither no file name nor two
  input_name_too_long,   // more than 255 bytes
  output_name_too_long,  // more than 255 bytes
  input_open_failed,
  output_open_failed,
  same_file,     // the output names the input file
  write_failed,  // the output could not be written, flushed or closed
};
inline constexpr std::size_t shared_end_count = static_cast<std::size_t>(SharedEnd::write_failed) + 1;

// Writes the ending's texts, pauses and closes both streams in its order, and returns its code; an output that
// is still open when the pause comes is flushed before it. A successful run whose output cannot be flushed or
// closed cleanly ends as `write_failed` instead.
int end_run(const Ending& ending, const Ending& write_failed, Console& console, Session& session);

}  // namespace wavcsv
