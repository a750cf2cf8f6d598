// The text-mode filter: CR LF as LF, the end at 0x1A.
#include "text/text_mode.h"

namespace wavcsv {
namespace {

constexpr std::uint8_t end_of_text = 0x1A;  // Ctrl-Z

}  // namespace

void TextModeFilter::start(ByteSource& below) {
  below_ = &below;
  ended_ = false;
  ahead_ = -1;
}

// Each turn reads the room left, then drops the CRs of its CR LF pairs where the bytes lie; a turn that gives
// nothing (a CR of a pair alone in the room) leaves its LF for the next.
std::size_t TextModeFilter::read(std::uint8_t* out, std::size_t n) {
  std::size_t made = 0;
  while (made < n && !ended_) {
    std::uint8_t* const bytes = out + made;
    std::size_t have = 0;
    if (ahead_ >= 0) {
      bytes[have++] = static_cast<std::uint8_t>(ahead_);
      ahead_ = -1;
    }
    const std::size_t wanted = n - made - have;
    const std::size_t got = below_->read(bytes + have, wanted);
    have += got;
    bool below_ended = got < wanted;
    if (have > 0 && bytes[have - 1] == '\r' && !below_ended) {
      std::uint8_t next = 0;
      if (below_->read(&next, 1) == 1) {
        ahead_ = next;
      } else {
        below_ended = true;
      }
    }
    std::uint8_t* kept = bytes;
    for (std::size_t i = 0; i < have; ++i) {
      const std::uint8_t b = bytes[i];
      if (b == end_of_text) {
        below_ended = true;
        break;
      }
      const int after = i + 1 < have ? bytes[i + 1] : ahead_;
      if (b == '\r' && after == '\n') continue;
      *kept++ = b;
    }
    made += static_cast<std::size_t>(kept - bytes);
    ended_ = below_ended;
  }
  return made;
}

}  // namespace wavcsv
