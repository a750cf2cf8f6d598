#include "exchange_csv.h"

#include <bit>
#include <cstring>

namespace common {
namespace {

// Built by the compiler; kept cheap to evaluate (about 40 steps a line).
constexpr SampleLines make_sample_lines() {
  SampleLines lines{};
  for (unsigned s = 0; s < 65536; ++s) {
    bool negative = s >= 32768;
    unsigned magnitude = negative ? 65536 - s : s;
    std::uint64_t text = 0;  // the first character in the lowest byte
    unsigned n = 0;
    do {
      text = text << 8 | ('0' + magnitude % 10);
      magnitude /= 10;
      ++n;
    } while (magnitude != 0);
    if (negative) {
      text = text << 8 | '-';
      ++n;
    }
    text |= std::uint64_t{'\n'} << (8 * n++);
    lines.entry[s] = text | std::uint64_t{n} << 56;
  }
  return lines;
}

constexpr bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

constinit const SampleLines sample_lines = make_sample_lines();

void CsvReader::skip_byte_order_mark() {
  if (in_.fill(3) >= 3 && std::memcmp(in_.pos(), "\xEF\xBB\xBF", 3) == 0) in_.advance_to(in_.pos() + 3);
}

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

Scan CsvReader::read_number(std::uint32_t& value) {
  value = 0;
  if (!skip_space()) return Scan::ended;
  bool negative = false;
  int c = in_.peek();
  if (c == '+' || c == '-') {
    // The sign belongs to a number only when a digit follows it.
    if (in_.fill(2) < 2 || !is_digit(in_.pos()[1])) return Scan::no_number;
    negative = c == '-';
    in_.advance_to(in_.pos() + 1);
  } else if (!is_digit(c)) {
    return Scan::no_number;
  }
  std::uint32_t v = 0;
  while (is_digit(c = in_.peek())) {
    v = v * 10u + static_cast<std::uint32_t>(c - '0');
    in_.advance_to(in_.pos() + 1);
  }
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

std::uint32_t CsvReader::read_samples(std::uint8_t* out, std::uint32_t count) {
  // Fast path for the common line, an optional minus, one to seven digits and a line end, while the buffer
  // holds enough bytes to look at all of it without a bound check. Anything else goes the general way.
  constexpr std::size_t margin = 32;
  constexpr std::uint64_t zeros = 0x3030303030303030;
  constexpr std::uint64_t above_nine = 0x7676767676767676;
  constexpr std::uint64_t high_bits = 0x8080808080808080;
  enum class Stop { refill, general, skipped };
  std::uint32_t done = 0;
  while (done < count) {
    if (in_.fill(margin) >= margin) {
      const std::uint8_t* p = in_.pos();
      const std::uint8_t* const limit = in_.end() - margin;
      Stop stop = Stop::refill;
      for (; p <= limit && done < count; ++done, out += 2) {
        bool negative = *p == '-';
        const std::uint8_t* q = p + negative;
        std::uint64_t w = 0;
        for (unsigned i = 0; i < 8; ++i) w |= std::uint64_t{q[i]} << (8 * i);
        std::uint64_t x = w - zeros;
        std::uint64_t non_digit = (x | (x + above_nine)) & high_bits;
        if ((non_digit & 0x80) != 0 || non_digit == 0) {  // no digit after the sign, or eight and more
          stop = Stop::general;
          break;
        }
        unsigned digits = static_cast<unsigned>(std::countr_zero(non_digit)) >> 3;
        // The digits, most significant first, move to the top bytes; three multiplications add them up.
        std::uint64_t v = x << (64 - 8 * digits);
        v = (v * 2561) >> 8;
        v = ((v & 0x00FF00FF00FF00FF) * 6553601) >> 16;
        v = ((v & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
        auto value = static_cast<std::uint32_t>(v);
        if (negative) value = 0u - value;
        out[0] = static_cast<std::uint8_t>(value);
        out[1] = static_cast<std::uint8_t>(value >> 8);
        q += digits;
        if (*q != '\n') {
          in_.advance_to(q);
          skip_line();
          stop = Stop::skipped;
          ++done;
          out += 2;
          break;
        }
        p = q + 1;
      }
      if (stop == Stop::skipped) continue;
      in_.advance_to(p);
      if (stop == Stop::refill) continue;
    }
    std::uint16_t sample = 0;
    if (!read_sample_line(sample)) break;
    out[0] = static_cast<std::uint8_t>(sample);
    out[1] = static_cast<std::uint8_t>(sample >> 8);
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

}  // namespace common
