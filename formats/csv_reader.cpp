// The exchange-file reader: header lines and comments, and the fast sample scanner.
#include "formats/csv_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "formats/csv_characters.h"
#include "streams/little_endian.h"

namespace wavcsv {

void CsvReader::restart() { crlf_lines_ = false; }

bool CsvReader::skip_space() {
  for (;;) {
    const std::uint8_t* p = in_.pos();
    const std::uint8_t* end = in_.end();
    while (p != end && is_space(*p)) ++p;
    in_.advance_to(p);
    if (p != end) return true;
    if (in_.fill(1) == 0) return false;
  }
}

// A number starts `offset` bytes on: a digit, or a sign and a digit.
bool CsvReader::number_follows(std::size_t offset) {
  std::size_t available = in_.fill(offset + 2);
  if (available <= offset) return false;
  const std::uint8_t* p = in_.pos() + offset;
  if (is_digit(p[0])) return true;
  return (p[0] == '+' || p[0] == '-') && available > offset + 1 && is_digit(p[1]);
}

Scan CsvReader::read_number(std::uint32_t& value) {
  value = 0;
  if (!skip_space()) return Scan::ended;
  // A spreadsheet may quote a number as it quotes text.
  bool quoted = in_.peek() == '"' && number_follows(1);
  if (quoted) in_.advance_to(in_.pos() + 1);
  if (!number_follows(0)) return Scan::no_number;
  int c = in_.peek();
  bool negative = c == '-';
  if (c == '+' || c == '-') in_.advance_to(in_.pos() + 1);
  std::uint32_t v = 0;
  while (is_digit(c = in_.peek())) {
    v = v * 10u + static_cast<std::uint32_t>(c - '0');
    in_.advance_to(in_.pos() + 1);
  }
  if (quoted && c == '"') in_.advance_to(in_.pos() + 1);
  value = negative ? 0u - v : v;
  return Scan::number;
}

bool CsvReader::take_comma() {
  if (in_.peek() != ',') return false;
  in_.advance_to(in_.pos() + 1);
  return true;
}

bool CsvReader::read_comment(CommentText& comment) {
  comment.length = 0;
  bool last_was_cr = false;
  std::size_t seen = 0;
  for (;;) {
    int c = in_.get();
    if (c == -1 || c == '\n' || c == ',') {
      // A CR right before the line end belongs to the line end, not to the text.
      if (c == '\n' && last_was_cr && seen <= comment_capacity) --comment.length;
      comment.text[comment.length] = '\0';
      return c == ',';
    }
    // The bytes are kept while the text has room; `seen` counts them all.
    if (comment.length < comment_capacity) comment.text[comment.length++] = static_cast<char>(c);
    ++seen;
    last_was_cr = c == '\r';
  }
}

void CsvReader::skip_line() {
  for (;;) {
    const std::uint8_t* p = in_.pos();
    std::size_t n = in_.available();
    if (const void* nl = std::memchr(p, '\n', n)) {
      in_.advance_to(static_cast<const std::uint8_t*>(nl) + 1);
      return;
    }
    in_.advance_to(p + n);
    if (in_.fill(1) == 0) return;
  }
}

bool CsvReader::read_sample_line(std::uint16_t& sample) {
  std::uint32_t value = 0;
  if (read_number(value) == Scan::ended) return false;
  sample = static_cast<std::uint16_t>(value);
  skip_line();
  return true;
}

namespace {

// The fast path takes the common sample line: an optional minus, digits and a line end (LF, or CR LF), the
// number seven bytes at the most ("-123456" or "1234567"). It looks at eight bytes at once: the line end is
// found and the digits are added up without a loop.
constexpr std::size_t longest_fast_line = 9;

// The tables of the fast path, together so that one register holds where they are.
struct FastLineTables {
  // What the first byte of a line says: a digit keeps the number as it is (0), a minus negates it (all
  // ones), any other byte sends the line to the general way (1).
  std::array<std::uint64_t, 256> sign;
  // The bytes of the line that hold digits: all but a minus.
  std::array<std::uint64_t, 256> keep;
  // x << (64 - 8 * bytes), times 2561 (256 * 10 + 1: each pair of digits becomes one number), in one product.
  std::array<std::uint64_t, 8> multiplier;
};

constexpr FastLineTables make_fast_line_tables() {
  FastLineTables t{};
  for (int c = 0; c < 256; ++c) {
    t.sign[c] = is_digit(c) ? 0 : c == '-' ? ~std::uint64_t{0} : 1;
    t.keep[c] = c == '-' ? ~std::uint64_t{0xFF} : ~std::uint64_t{0};
  }
  for (unsigned bytes = 1; bytes < 8; ++bytes) t.multiplier[bytes] = 2561ull << (64 - 8 * bytes);
  return t;
}
constexpr FastLineTables fast_line_tables = make_fast_line_tables();

// The value of one fast line at `q`, or false when the line is not of that form; `q` moves past the line.
//
// Where a line starts depends on where the one before it ended, so that part is kept short: the line end is
// the first byte after the first one that is not a digit, found from one load; checking the line and adding
// up its digits do not hold up the next line.
template <bool crlf>
inline bool read_fast_line(const std::uint8_t*& q, std::uint32_t& sample) {
  constexpr std::uint64_t zeros = 0x3030303030303030;  // '0' in every byte: XOR leaves a digit's value
  // 0x80 - 10 in the first seven bytes: a value above 9 gets its high bit. The eighth byte gets 0x80 and so
  // always its high bit unless a carry reaches it, which only comes from a byte that has its own.
  constexpr std::uint64_t above_nine = 0x8076767676767676;
  constexpr std::uint64_t from_second_byte = 0x8080808080808000;  // the marks of all but the first byte
  const FastLineTables& t = fast_line_tables;
  const std::uint8_t* p = q;
  // A digit becomes its value; a byte that is not a digit gets its high bit set in x (at 0x80 and above) or in
  // x + 0x76 (from 10 to 0x7F). XOR leaves no borrow between bytes, and a carry only starts at a byte that is
  // not a digit, so every byte up to the first such byte after the first one is marked right.
  std::uint64_t x = load_le64(p) ^ zeros;
  std::uint64_t sign = t.sign[p[0]];
  // The eighth byte is always marked when no byte before it is: eight digits and more leave the line end
  // unfound below.
  auto end_bit = static_cast<unsigned>(std::countr_zero((x | (x + above_nine)) & from_second_byte));
  std::size_t length = end_bit >> 3;
  // The first byte after the digits is the line end.
  if constexpr (crlf) {
    if (load_le16(p + length) != ('\n' << 8 | '\r')) return false;
  } else {
    if (p[length] != '\n') return false;
  }
  // The first byte is a digit or the minus.
  if (sign == 1) return false;
  // The digits, most significant first, go to the top bytes (the shift is folded into the first multiplier;
  // a minus counts as a 0), then pairs, fours and all of them are added up. Only the low 16 bits of the sum
  // are kept, so the last step needs no mask.
  std::uint64_t v = ((x & t.keep[p[0]]) * t.multiplier[length]) >> 8;
  // Every other byte holds a two-digit number; times 6553601 (65536 * 100 + 1) each pair of them becomes one
  // four-digit number, and times 42949672960001 (2^32 * 10000 + 1) the two of those become the whole value.
  v = ((v & 0x00FF00FF00FF00FF) * 6553601) >> 16;
  std::uint64_t value = (v * 42949672960001) >> 32;
  sample = static_cast<std::uint32_t>((value ^ sign) - sign);
  q = p + length + (crlf ? 2 : 1);
  return true;
}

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

// As read_fast_lines_in_turn. Where a line starts depends on the line before it, and that wait is most of the
// time of a line; so the lines are read as two streams at once, window by window: the first from `p`, the
// second from the first line that starts at least stream_bytes on. The second stream's samples wait aside
// until the first has reached its start; when the first stops before that, they are read again later.
template <bool crlf>
std::uint32_t read_fast_lines(const std::uint8_t*& p, std::uint8_t* out, std::uint32_t n) {
  const std::uint8_t* q = p;
  std::uint32_t done = 0;
  // A window reads at most 3 * stream_bytes + longest_fast_line bytes and stream_bytes * 3 / 2 lines.
  while (n - done >= 2 * stream_bytes) {
    const void* found = std::memchr(q + stream_bytes, '\n', stream_bytes);
    if (found == nullptr) break;
    const std::uint8_t* const second = static_cast<const std::uint8_t*>(found) + 1;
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

}  // namespace

std::uint32_t CsvReader::read_samples(std::uint8_t* out, std::uint32_t count) {
  constexpr std::size_t margin = 8;
  std::uint32_t done = 0;
  while (done < count) {
    std::size_t available = in_.fill(longest_fast_line + margin);
    if (available >= longest_fast_line + margin) {
      std::size_t fit = (available - margin) / longest_fast_line;
      auto n = static_cast<std::uint32_t>(std::min<std::size_t>(fit, count - done));
      const std::uint8_t* p = in_.pos();
      std::uint32_t got = crlf_lines_ ? read_fast_lines<true>(p, out, n) : read_fast_lines<false>(p, out, n);
      if (got < n) {
        // The line that stopped the loop may end the other way: the loop of that line end goes on from there.
        std::uint8_t* rest = out + 2 * std::size_t{got};
        std::uint32_t more =
            crlf_lines_ ? read_fast_lines<false>(p, rest, n - got) : read_fast_lines<true>(p, rest, n - got);
        if (more > 0) crlf_lines_ = !crlf_lines_;
        got += more;
      }
      in_.advance_to(p);
      done += got;
      out += 2 * std::size_t{got};
      if (got == n) continue;
    }
    // A line of another form, or the last bytes of the input: the general way.
    std::uint16_t sample = 0;
    if (!read_sample_line(sample)) break;
    store_le16(out, sample);
    out += 2;
    ++done;
  }
  return done;
}

bool read_header_line(CsvReader& reader, std::uint32_t& value, CommentText& comment) {
  Scan scan = reader.read_number(value);
  if (scan == Scan::ended) return false;
  if (scan == Scan::number) reader.take_comma();
  if (reader.read_comment(comment)) reader.skip_line();
  return true;
}

}  // namespace wavcsv
