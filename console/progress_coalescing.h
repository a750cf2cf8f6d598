// The sample counter on a terminal: the latest progress text, widened to the columns asked for, is kept until
// the screen is drawn, about ten times a second, or something else is shown; each text takes the place of the
// one kept before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wavcsv {

class ProgressCoalescing {
 public:
  // How often a terminal is shown the latest progress text, in milliseconds.
  static constexpr std::uint64_t interval = 100;
  // The longest text kept, its CR included; and the room it takes with the blanks that widen it.
  static constexpr std::size_t longest = 32;
  static constexpr std::size_t text_room = 48;

  // `now` is when the screen was last drawn: the start of the program.
  explicit ProgressCoalescing(std::uint64_t now) : shown_(now) {}

  // The texts to come are shown right-aligned in `columns` columns at least.
  void align(std::size_t columns) { columns_ = columns; }
  // The text from `begin` to `end` (one text, ending in a CR) is the latest: it is kept, widened, in the place
  // of the one kept before it.
  void keep(const char* begin, const char* end);
  // The text kept (empty when there is none), which stands until the next keep(); nothing is kept any more.
  std::string_view take() {
    std::string_view text(kept_, kept_size_);
    kept_size_ = 0;
    return text;
  }
  // Whether the screen is due to be drawn at `now` (milliseconds); when it is, the next interval starts there.
  bool due(std::uint64_t now) {
    if (now - shown_ < interval) return false;
    shown_ = now;
    return true;
  }

 private:
  char kept_[text_room];
  std::size_t kept_size_ = 0;
  std::uint64_t shown_;
  std::size_t columns_ = 0;
};

}  // namespace wavcsv
