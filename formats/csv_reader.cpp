// The exchange-file reader: header lines and comments, numbers, and sample lines the general way or the fast.
#include "formats/csv_reader.h"

#include <algorithm>
#include <cstring>

#include "formats/csv_characters.h"
#include "formats/sample_scanner.h"
#include "streams/little_endian.h"

namespace wavcsv {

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

std::uint32_t CsvReader::read_samples(std::uint8_t* out, std::uint32_t count) {
  std::uint32_t done = 0;
  while (done < count) {
    // The fast way is given as many lines as the bytes held make at the longest; it reads none past them.
    std::size_t available = in_.fill(scanner::longest_fast_line);
    if (available >= scanner::longest_fast_line) {
      std::size_t fit = available / scanner::longest_fast_line;
      auto n = static_cast<std::uint32_t>(std::min<std::size_t>(fit, count - done));
      const std::uint8_t* p = in_.pos();
      std::uint32_t got = scanner::read_fast_lines(form_, p, out, n, crlf_lines_);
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
