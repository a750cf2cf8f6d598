// The text-mode filter: CR LF as LF, the end at 0x1A.
#include "text/text_mode.h"

#include <bit>

#include "streams/little_endian.h"

namespace wavcsv {
namespace {

constexpr std::uint8_t end_of_text = 0x1A;  // Ctrl-Z

// The top bit of each byte of `w` that is `b`, the other bits clear.
inline std::uint64_t bytes_equal(std::uint64_t w, std::uint8_t b) {
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7F;
  const std::uint64_t x = w ^ (0x0101010101010101 * b);  // a byte that is `b` becomes 0
  return ~(((x & low7) + low7) | x) & ~low7;
}

// Drops the CR of each CR LF pair in the `n` bytes at `bytes`, the byte after them being `after` (-1: none), up to
// the first 0x1A, which ends the text: `ended` is set then. Returns the end of the bytes kept, which lie from
// `bytes` on. Eight bytes at a time while they hold no 0x1A: the CRs of a word that come right before an LF are
// taken out, highest first, and the word's kept bytes stored where the kept bytes end; the store never reaches a
// byte not yet read.
std::uint8_t* drop_pair_crs(std::uint8_t* bytes, std::size_t n, int after, platform::LoopForm form, bool& ended) {
  std::uint8_t* kept = bytes;
  std::size_t i = 0;
#if WAVCSV_AVX2_BUILT
  if (form == platform::LoopForm::avx2) i = drop_pair_crs_avx2(bytes, n, kept);
#else
  static_cast<void>(form);
#endif
  for (; i + 9 <= n; i += 8) {
    std::uint64_t w = load_le64(bytes + i);
    if (bytes_equal(w, end_of_text) != 0) break;
    std::uint64_t pairs = bytes_equal(w, '\r') & bytes_equal(load_le64(bytes + i + 1), '\n');
    const unsigned dropped = static_cast<unsigned>(std::popcount(pairs));
    while (pairs != 0) {
      const unsigned top = 63 - static_cast<unsigned>(std::countl_zero(pairs));  // bit 7 of the byte of the CR
      const std::uint64_t below = (std::uint64_t{1} << (top - 7)) - 1;           // the bytes before the CR
      w = (w & below) | (w >> 8 & ~below);
      pairs &= ~(std::uint64_t{1} << top);
    }
    store_le64(kept, w);
    kept += 8 - dropped;
  }
  for (; i < n; ++i) {
    const std::uint8_t b = bytes[i];
    if (b == end_of_text) {
      ended = true;
      break;
    }
    const int next = i + 1 < n ? bytes[i + 1] : after;
    if (b == '\r' && next == '\n') continue;
    *kept++ = b;
  }
  return kept;
}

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
    const std::uint8_t* kept = drop_pair_crs(bytes, have, ahead_, form_, below_ended);
    made += static_cast<std::size_t>(kept - bytes);
    ended_ = below_ended;
  }
  return made;
}

}  // namespace wavcsv
