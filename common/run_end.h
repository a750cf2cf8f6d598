// The one way every run of both programs ends: its texts, the pause, the closing of the streams in the order the
// ending gives, and the exit code.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console.h"
#include "front_end.h"

namespace wavcsv {

// How a run ends. The texts go to standard error in order; the first may hold one "%s" for a name.
struct Ending {
  enum class Name : std::uint8_t { none, input, output };
  enum class Order : std::uint8_t { close_then_pause, pause_then_close };
  enum class Pause : std::uint8_t { always, interactive_only, never };

  int code;
  std::array<std::string_view, 5> texts;
  Name name = Name::none;
  Order order = Order::pause_then_close;
  Pause pause = Pause::always;
};

// Writes the ending's texts, pauses and closes both streams in its order, and returns its code; an output that
// is still open when the pause comes is flushed before it. A successful run whose output cannot be flushed or
// closed cleanly ends as `write_failed` instead.
int end_run(const Ending& ending, const Ending& write_failed, Console& console, Session& session);

}  // namespace wavcsv
