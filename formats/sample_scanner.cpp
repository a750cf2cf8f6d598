// The loops of the fast way through sample lines: two lines a turn, and two streams of lines at once.
#include "formats/sample_scanner.h"

#include <cstring>

namespace wavcsv::scanner {
namespace {

// Reads up to `n` fast lines that end as `crlf` says from `p`, which has `longest_fast_line` * n bytes after
// it, two lines a turn. Stops before the first line that is not of that form. Returns the number of lines
// read; `p` moves past them.
template <bool crlf>
std::uint32_t read_fast_lines_in_turn(const std::uint8_t*& p, std::uint8_t* out, std::uint32_t n) {
  const std::uint8_t* q = p;
  std::uint8_t* o = out;
  std::uint8_t* const last = out + 2 * std::size_t{n};
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  for (; last - o >= 4; o += 4) {
    if (!read_fast_line<crlf>(q, a)) {
      p = q;
      return static_cast<std::uint32_t>((o - out) / 2);
    }
    if (!read_fast_line<crlf>(q, b)) {
      store_le16(o, a);
      o += 2;
      p = q;
      return static_cast<std::uint32_t>((o - out) / 2);
    }
    store_le16(o, a);
    store_le16(o + 2, b);
  }
  if (last - o >= 2 && read_fast_line<crlf>(q, a)) {
    store_le16(o, a);
    o += 2;
  }
  p = q;
  return static_cast<std::uint32_t>((o - out) / 2);
}

// Bytes of a stream in one window of two streams (below).
constexpr std::size_t stream_bytes = 8192;

// Where the second stream of a window that starts at `q` starts: at the first line that starts at least
// stream_bytes on; none when no line ends in the stream_bytes after that.
inline const std::uint8_t* second_stream_start(const std::uint8_t* q) {
  const void* found = std::memchr(q + stream_bytes, '\n', stream_bytes);
  return found == nullptr ? nullptr : static_cast<const std::uint8_t*>(found) + 1;
}

// As read_fast_lines_in_turn. Where a line starts depends on the line before it, and that wait is most of the
// time of a line; so the lines are read as two streams at once, window by window: the first from `p`, the
// second from the first line that starts at least stream_bytes on. The second stream's samples wait aside
// until the first has reached its start; when the first stops before that, they are read again later.
template <bool crlf>
std::uint32_t read_fast_lines_in_two_streams(const std::uint8_t*& p, std::uint8_t* out, std::uint32_t n) {
  const std::uint8_t* q = p;
  std::uint32_t done = 0;
  // A window reads at most 3 * stream_bytes + longest_fast_line bytes and stream_bytes * 3 / 2 lines.
  while (n - done >= 2 * stream_bytes) {
    const std::uint8_t* const second = second_stream_start(q);
    if (second == nullptr) break;
    const std::uint8_t* const second_end = second + stream_bytes;
    std::uint8_t aside[stream_bytes];  // a line is two bytes at the least
    std::uint8_t* o = out + 2 * std::size_t{done};
    std::uint8_t* side = aside;
    const std::uint8_t* r = second;
    bool second_stopped = false;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    while (q != second) {
      if (!read_fast_line<crlf>(q, a)) {
        p = q;
        return static_cast<std::uint32_t>((o - out) / 2);
      }
      store_le16(o, a);
      o += 2;
      if (r >= second_end || !read_fast_line<crlf>(r, b)) {
        second_stopped = true;
        break;
      }
      store_le16(side, b);
      side += 2;
    }
    // The first stream alone up to where the second started.
    while (q != second) {
      if (!read_fast_line<crlf>(q, a)) {
        p = q;
        return static_cast<std::uint32_t>((o - out) / 2);
      }
      store_le16(o, a);
      o += 2;
    }
    std::memcpy(o, aside, static_cast<std::size_t>(side - aside));
    o += side - aside;
    done = static_cast<std::uint32_t>((o - out) / 2);
    q = r;
    if (r < second_end && second_stopped) {
      p = q;
      return done;
    }
  }
  p = q;
  return done + read_fast_lines_in_turn<crlf>(p, out + 2 * std::size_t{done}, n - done);
}

// The lines that end as `crlf` says, the way of `form`.
template <bool crlf>
std::uint32_t read_fast_lines_one_way([[maybe_unused]] platform::LoopForm form, const std::uint8_t*& p,
                                      std::uint8_t* out, std::uint32_t n) {
#if WAVCSV_AVX2_BUILT
  if (form == platform::LoopForm::avx2) return read_fast_lines_avx2<crlf>(p, out, n);
#endif
  return read_fast_lines_in_two_streams<crlf>(p, out, n);
}

}  // namespace

std::uint32_t read_fast_lines(platform::LoopForm form, const std::uint8_t*& p, std::uint8_t* out, std::uint32_t n,
                              bool& crlf) {
  std::uint32_t got =
      crlf ? read_fast_lines_one_way<true>(form, p, out, n) : read_fast_lines_one_way<false>(form, p, out, n);
  if (got < n) {
    std::uint8_t* rest = out + 2 * std::size_t{got};
    std::uint32_t more = crlf ? read_fast_lines_one_way<false>(form, p, rest, n - got)
                              : read_fast_lines_one_way<true>(form, p, rest, n - got);
    if (more > 0) crlf = !crlf;
    got += more;
  }
  return got;
}

}  // namespace wavcsv::scanner
