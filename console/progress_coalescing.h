// The sample counter on a terminal: of the progress texts written since the screen was last drawn only the last
// one is kept, widened to the columns asked for, and the screen is drawn about ten times a second.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wavcsv {

class ProgressCoalescing {
 public:
  // How often a terminal is shown the latest progress text, in milliseconds.
  static constexpr std::uint64_t interval = 100;
  // The longest text kept, its CR included; and the room that last_text() needs, with the blanks that widen it.
  static constexpr std::size_t longest = 32;
  static constexpr std::size_t text_room = 48;

  // `now` is when the screen was last drawn: the start of the program.
  explicit ProgressCoalescing(std::uint64_t now) : shown_(now) {}

  // The texts to come are shown right-aligned in `columns` columns at least.
  void align(std::size_t columns) { columns_ = columns; }
  // Where the next texts go in a buffer whose first free byte is `next`: over the last one not shown yet.
  char* next_text_at(char* next) const { return last_ != nullptr ? last_ : next; }
  // The last text stands at `at` in the buffer until forget().
  void stands_at(char* at) { last_ = at; }
  // Something was written after the last text, or the buffer was handed on: that text stays as it is.
  void forget() { last_ = nullptr; }

  // The last of the texts from `begin` to `end` (each ending in a CR), widened, at `text` (text_room bytes).
  // Returns its length.
  std::size_t last_text(const char* begin, const char* end, char* text) const;
  // Whether the screen is due to be drawn at `now` (milliseconds).
  bool due_at(std::uint64_t now) const { return now - shown_ >= interval; }
  // The same; when it is, the next interval starts there.
  bool due(std::uint64_t now) {
    if (!due_at(now)) return false;
    shown_ = now;
    return true;
  }

 private:
  char* last_ = nullptr;
  std::uint64_t shown_;
  std::size_t columns_ = 0;
};

}  // namespace wavcsv
