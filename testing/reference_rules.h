// The exchange-file reading rules, one byte at a time and in the plainest way: the reference that the fuzz
// harness and the unit tests hold the reader against. Only the mapping of a character to its code page 932
// bytes is left to the C library (iconv, one character at a time, each answer kept). Also where vastik finds the
// samples of a WAV file and the header it shows for them.
#pragma once

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wavcsv_reference {

// The Shift_JIS bytes of a code point as the C library's iconv gives them, one character at a time: ASCII as it
// is, U+FEFF dropped, a character without Shift_JIS form `?`.
inline std::string shift_jis_of_by_iconv(std::uint32_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  if (c == 0xFEFF) return "";
  if (c >= 0xD800 && c <= 0xDFFF) return "?";
  static const iconv_t converter = iconv_open("CP932", "UTF-32LE");
  char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF), static_cast<char>(c >> 16 & 0xFF),
                static_cast<char>(c >> 24)};
  char out[8];
  char* ip = in;
  char* op = out;
  std::size_t il = 4;
  std::size_t ol = sizeof out;
  if (converter == reinterpret_cast<iconv_t>(-1) ||
      iconv(converter, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1))
    return "?";
  return std::string(out, static_cast<std::size_t>(op - out));
}

// Appends the Shift_JIS bytes of a code point to `out`. The answers for the 65,536 code points below U+10000 are
// asked of iconv once, the first time, and kept: a fuzz target decodes hundreds of characters for each input.
inline void append_shift_jis(std::string& out, std::uint32_t c) {
  struct Bytes {
    std::uint8_t length;
    char bytes[3];
  };
  static const std::vector<Bytes> below_0x10000 = [] {
    std::vector<Bytes> all(0x10000);
    for (std::uint32_t u = 0; u < 0x10000; ++u) {
      std::string s = shift_jis_of_by_iconv(u);
      if (s.size() > sizeof all[u].bytes) s = "?";
      all[u].length = static_cast<std::uint8_t>(s.size());
      std::copy(s.begin(), s.end(), all[u].bytes);
    }
    return all;
  }();
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x10000) {
    out.append(below_0x10000[c].bytes, below_0x10000[c].length);
  } else {
    out += shift_jis_of_by_iconv(c);
  }
}

inline std::string shift_jis_of(std::uint32_t c) {
  std::string out;
  append_shift_jis(out, c);
  return out;
}

// A UTF-16 text (its mark taken off) as Shift_JIS, appended to `out`: a surrogate pair or a lone surrogate and an
// odd last byte are each one `?`.
inline void append_shift_jis_of_utf16(std::string& out, std::string_view bytes, bool big_endian) {
  auto unit = [&](std::size_t i) -> std::uint32_t {
    auto b0 = static_cast<unsigned char>(bytes[2 * i]);
    auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
    return big_endian ? (b0 << 8 | b1) : (b0 | b1 << 8);
  };
  std::size_t units = bytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t u = unit(i);
    bool pair = u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF;
    if (pair) ++i;
    if (pair) {
      out.push_back('?');
    } else {
      append_shift_jis(out, u);
    }
  }
  if (bytes.size() % 2 != 0) out.push_back('?');
}

inline std::string shift_jis_of_utf16(std::string_view bytes, bool big_endian) {
  std::string out;
  append_shift_jis_of_utf16(out, bytes, big_endian);
  return out;
}

// The well-formed UTF-8 character at byte `i` of `s`: its length, or 0 when none starts there; `c` gets its code
// point.
inline std::size_t utf8_char(std::string_view s, std::size_t i, std::uint32_t& c) {
  auto b = [&](std::size_t k) -> std::uint32_t { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
  auto cont = [&](std::size_t k) { return (b(k) & 0xC0) == 0x80; };
  c = b(0);
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF && cont(1)) {
    c = (c & 0x1F) << 6 | (b(1) & 0x3F);
    return 2;
  }
  if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
    c = (c & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    return c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) ? 0 : 3;
  }
  if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    c = (c & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    return c < 0x10000 || c > 0x10FFFF ? 0 : 4;
  }
  return 0;
}

// A UTF-8 text as Shift_JIS, appended to `out`: each well-formed sequence is a character (U+FEFF none), any other
// byte a `?`.
inline void append_shift_jis_of_utf8(std::string& out, std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t c = 0;
    std::size_t n = utf8_char(s, i, c);
    if (n == 0) {
      out.push_back('?');
    } else {
      append_shift_jis(out, c);
    }
    i += n == 0 ? 1 : n;
  }
}

inline std::string shift_jis_of_utf8(std::string_view s) {
  std::string out;
  append_shift_jis_of_utf8(out, s);
  return out;
}

// Whether a file without a byte order mark is read as UTF-8: its 13 header lines are well-formed UTF-8 and hold
// a character beyond ASCII. The header lines are the first 13 lines that hold a character other than white space
// and U+FEFF, with the lines before them. Of a file of 1 MiB or more they must end within its first MiB (the
// reader's first block); else the file is read as it is.
inline bool header_reads_as_utf8(std::string_view file) {
  constexpr std::size_t first_block = std::size_t{1} << 20;
  std::size_t lines = 0;
  std::size_t at = 0;  // where the next line starts
  bool beyond_ascii = false;
  while (lines < 13 && at < file.size()) {
    std::size_t end = file.find('\n', at);
    end = end == std::string::npos ? file.size() : end + 1;
    bool holds_text = false;
    for (std::size_t i = at; i < end;) {
      std::uint32_t c = 0;
      std::size_t n = utf8_char(file, i, c);
      if (n == 0) return false;
      if (c >= 0x80) beyond_ascii = true;
      if (c != 0xFEFF && c != ' ' && !(c >= '\t' && c <= '\r')) holds_text = true;
      i += n;
    }
    if (holds_text) ++lines;
    at = end;
  }
  // The 13th line ended by its line end within the first block, or the whole file in it.
  bool fits = (lines == 13 && file[at - 1] == '\n' && at <= first_block) || file.size() < first_block;
  return fits && beyond_ascii;
}

// Whether dremlo refuses the file as a WAV file given in place of an exchange file (the programs mixed up): its
// bytes 0 to 3 are "RIFF" and bytes 8 to 11 "WAVE".
inline bool starts_as_wav(std::string_view file) {
  return file.size() >= 12 && file.substr(0, 4) == "RIFF" && file.substr(8, 4) == "WAVE";
}

// Reads an exchange file by the rules: the encoding first (a byte order mark, or the header lines of a file
// without one), then numbers, header lines and sample lines.
class RuleReader {
 public:
  enum class Got { number, nothing, ended };

  // `file` is the whole file, mark included; without `take_mark` the text is read as it is, from its start, and
  // no encoding is chosen.
  explicit RuleReader(std::string_view file, bool take_mark = true) { restart(file, take_mark); }
  RuleReader() = default;

  // Reads `file` from its start, as a new reader would; the text's room is kept for the next file.
  void restart(std::string_view file, bool take_mark = true) {
    s_.clear();
    pos_ = 0;
    if (!take_mark) {
      s_ = file;
    } else if (file.starts_with("\xEF\xBB\xBF")) {
      append_shift_jis_of_utf8(s_, file.substr(3));
    } else if (file.starts_with("\xFF\xFE") || file.starts_with("\xFE\xFF")) {
      append_shift_jis_of_utf16(s_, file.substr(2), file[0] == '\xFE');
    } else if (header_reads_as_utf8(file)) {
      append_shift_jis_of_utf8(s_, file);
    } else {
      s_ = file;
    }
  }

  Got number(std::uint32_t& value) {
    value = 0;
    while (pos_ < s_.size() && space(at(pos_))) ++pos_;
    if (pos_ == s_.size()) return Got::ended;
    bool quoted = at(pos_) == '"' && number_at(pos_ + 1);
    if (quoted) ++pos_;
    if (!number_at(pos_)) return Got::nothing;
    bool negative = at(pos_) == '-';
    if (at(pos_) == '-' || at(pos_) == '+') ++pos_;
    std::uint32_t v = 0;
    while (pos_ < s_.size() && digit(at(pos_))) v = v * 10 + static_cast<std::uint32_t>(at(pos_++) - '0');
    if (quoted && pos_ < s_.size() && at(pos_) == '"') ++pos_;
    value = negative ? 0 - v : v;
    return Got::number;
  }

  // False when the input ends before the line's number.
  bool header_line(std::uint32_t& value, std::string& comment) {
    Got got = number(value);
    if (got == Got::ended) return false;
    if (got == Got::number && pos_ < s_.size() && at(pos_) == ',') ++pos_;
    std::size_t comment_at = pos_;
    while (pos_ < s_.size() && at(pos_) != '\n' && at(pos_) != ',') ++pos_;
    comment.assign(s_, comment_at, pos_ - comment_at);
    if (pos_ < s_.size() && at(pos_) == '\n' && !comment.empty() && comment.back() == '\r') comment.pop_back();
    if (comment.size() > 255) comment.resize(255);
    if (pos_ < s_.size() && at(pos_++) == ',') skip_line();
    return true;
  }

  // False when the input ends before the line's number.
  bool sample_line(std::uint16_t& sample) {
    std::uint32_t value = 0;
    if (number(value) == Got::ended) return false;
    sample = static_cast<std::uint16_t>(value & 0xFFFF);
    skip_line();
    return true;
  }

 private:
  static bool space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static bool digit(int c) { return c >= '0' && c <= '9'; }
  int at(std::size_t i) const { return static_cast<unsigned char>(s_[i]); }
  bool number_at(std::size_t i) const {
    if (i < s_.size() && digit(at(i))) return true;
    return i + 1 < s_.size() && (at(i) == '-' || at(i) == '+') && digit(at(i + 1));
  }
  void skip_line() {
    while (pos_ < s_.size() && at(pos_) != '\n') ++pos_;
    if (pos_ < s_.size()) ++pos_;
  }

  std::string s_;
  std::size_t pos_ = 0;
};

// What vastik takes from a WAV file: the 44 header bytes it shows and writes, where the samples start, and the
// pieces it skips on the way (a chunk's four id bytes and its size; "fmt " and the bytes past 16 for a longer
// format chunk).
struct WavReading {
  std::string header;
  std::size_t samples_at = 44;
  struct Skipped {
    std::string id;
    std::uint32_t number;
    bool format_bytes = false;  // the format chunk's bytes past 16, not a chunk (a chunk may be named "fmt " too)
  };
  std::vector<Skipped> skipped;
};

inline WavReading wav_reading(const std::string& file) {
  auto byte = [&](std::uint64_t i) -> std::uint32_t {
    return i < file.size() ? static_cast<unsigned char>(file[i]) : 0xFF;
  };
  auto u32 = [&](std::uint64_t i) { return byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | byte(i + 3) << 24; };
  auto put_u32 = [](std::string& s, std::size_t i, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) s[i + k] = static_cast<char>(v >> (8 * k) & 0xFF);
  };
  WavReading r;
  for (std::uint64_t i = 0; i < 44; ++i) r.header.push_back(static_cast<char>(byte(i)));
  std::uint32_t format_size = u32(16);
  if (r.header.compare(0, 4, "RIFF") != 0 || r.header.compare(8, 8, "WAVEfmt ") != 0 || format_size < 16 ||
      r.header.compare(36, 4, "data") == 0)
    return r;
  // The chunks from the end of the format chunk (and its pad byte) on; a data chunk head counts only when all
  // its 8 bytes lie within the first MiB of the file.
  const std::uint64_t reach = std::min<std::uint64_t>(file.size(), std::uint64_t{1} << 20);
  std::uint64_t at = 20 + std::uint64_t{format_size} + format_size % 2;
  std::vector<WavReading::Skipped> skipped;
  if (format_size > 16) skipped.push_back({"fmt ", format_size - 16, true});
  while (at + 8 <= reach && file.compare(at, 4, "data") != 0) {
    std::uint32_t size = u32(at + 4);
    skipped.push_back({file.substr(at, 4), size});
    at += 8 + std::uint64_t{size} + size % 2;
  }
  if (at + 8 > reach) return r;
  r.samples_at = at + 8;
  r.skipped = skipped;
  put_u32(r.header, 4, u32(4) - static_cast<std::uint32_t>(at - 36));
  const char pcm[] = "\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
  if (u32(20) % 65536 == 0xFFFE && format_size >= 40 && file.compare(44, 16, pcm, 16) == 0) {
    r.header[20] = 1;
    r.header[21] = 0;
  }
  put_u32(r.header, 16, 16);
  r.header.replace(36, 4, "data");
  put_u32(r.header, 40, u32(at + 4));
  return r;
}

// A stream of unknown length is read to the end of its input, but to no more than this many samples: the most
// whole samples that a 32-bit DataChunk.size can announce, 4 GiB less 2 bytes. Its placeholder counts for
// nothing.
inline constexpr std::uint64_t stream_samples_at_most = 0x7FFFFFFF;

// Where the samples of a stream of unknown length end, its samples starting at `start` of `file` (the whole
// input): at the first even distance from `start`, within the last MiB of the file, from which chunks follow one
// another (an id of four bytes from 0x20 to 0x7E, a 32-bit size, the body and a pad byte after an odd one) and
// the last of them ends where the file ends. `chunks` names them in order; without such chunks `at` is the end.
struct StreamClose {
  std::uint64_t at;
  std::vector<WavReading::Skipped> chunks;
};

inline StreamClose stream_close(const std::string& file, std::uint64_t start) {
  const std::uint64_t end = file.size();
  auto u32 = [&](std::uint64_t i) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(file[i + k]);
    return v;
  };
  auto printable = [&](std::uint64_t i) {
    for (int k = 0; k < 4; ++k) {
      auto b = static_cast<unsigned char>(file[i + k]);
      if (b < 0x20 || b > 0x7E) return false;
    }
    return true;
  };
  auto next_of = [&](std::uint64_t at) { return at + 8 + u32(at + 4) + (u32(at + 4) & 1); };
  std::uint64_t from = start;
  if (end - start > (std::uint64_t{1} << 20)) from = start + ((end - start - (std::uint64_t{1} << 20) + 1) & ~1ull);
  // What each walk found, by offset from `from`: -1 not walked yet, 1 the chunks from there end at the end, 0 not.
  // A walk stops at an offset an earlier walk has settled, so every offset is walked once.
  std::vector<signed char> settled(end - from + 1, -1);
  std::vector<std::uint64_t> walked;  // the offsets of one walk; its room kept for the next
  auto closes = [&](std::uint64_t at) {
    walked.clear();
    signed char found = 0;
    for (;;) {
      if (settled[at - from] >= 0) {
        found = settled[at - from];
        break;
      }
      walked.push_back(at);
      if (end - at < 8 || !printable(at)) break;
      std::uint64_t next = next_of(at);
      if (next >= end) {
        found = next == end ? 1 : 0;
        break;
      }
      at = next;
    }
    for (std::uint64_t w : walked) settled[w - from] = found;
    return found == 1;
  };
  for (std::uint64_t at = from; at < end; at += 2) {
    if (!closes(at)) continue;
    StreamClose close{at, {}};
    for (std::uint64_t c = at; c < end; c = next_of(c)) close.chunks.push_back({file.substr(c, 4), u32(c + 4)});
    return close;
  }
  return {end, {}};
}

}  // namespace wavcsv_reference
