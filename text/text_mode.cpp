// The text-mode filter: CR LF as LF, the end at 0x1A.
#include "text/text_mode.h"

#include <algorithm>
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

// Stores the `n` bytes at `bytes` at `kept`, which has room for them, less the CR of each CR LF pair, the byte
// after them being `after` (-1: none), up to the first 0x1A, which ends the text: `ended` is set then. Returns the
// end of the bytes kept. Eight bytes at a time while they hold no 0x1A: the CRs of a word that come right before an
// LF are taken out, highest first, and the word's kept bytes stored where the kept bytes end; the store stays within
// the room of the bytes read.
std::uint8_t* drop_pair_crs(const std::uint8_t* bytes, std::size_t n, int after, platform::LoopForm form,
                            std::uint8_t* kept, bool& ended) {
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

void TextModeFilter::start(BlockReader& below) {
  below_ = &below;
  ended_ = false;
}

// Each turn takes what the reader below holds, up to the room left, and stores it less the CRs of its CR LF pairs;
// where the reader holds no more, it reads a block. A CR that is the last byte held waits for the byte after it.
std::size_t TextModeFilter::read(std::uint8_t* out, std::size_t n) {
  std::size_t made = 0;
  while (made < n && !ended_) {
    std::size_t available = below_->available();
    if (available == 0) available = below_->fill(1);
    if (available == 0) break;  // the input's end
    const std::uint8_t* bytes = below_->pos();
    std::size_t take = std::min(available, n - made);
    if (take == available && bytes[take - 1] == '\r') {
      if (take > 1) {
        --take;
      } else {
        available = below_->fill(2);
        bytes = below_->pos();
      }
    }
    const int after = take < available ? bytes[take] : -1;
    made = static_cast<std::size_t>(drop_pair_crs(bytes, take, after, form_, out + made, ended_) - out);
    below_->advance_to(bytes + take);
  }
  return made;
}

}  // namespace wavcsv
