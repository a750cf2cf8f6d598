// Characters to code page 932 on POSIX systems, by the C library's iconv.
#include <errno.h>
#include <iconv.h>

#include <algorithm>

#include "platform/encoding_platform.h"

namespace wavcsv::platform {
namespace {

// The C library's converter, opened on first use and kept for the rest of the run; (iconv_t)-1 when the
// library has none.
iconv_t cp932_converter() {
  static const iconv_t converter = iconv_open("CP932", "UTF-16LE");
  return converter;
}

}  // namespace

std::size_t encode_cp932(const std::uint16_t* chars, std::size_t n, char* out) {
  iconv_t converter = cp932_converter();
  char* o = out;
  if (converter == reinterpret_cast<iconv_t>(-1)) return static_cast<std::size_t>(std::fill_n(o, n, '?') - out);
  std::size_t room = 2 * n;
  constexpr std::size_t piece = 256;
  char units[2 * piece];
  for (std::size_t done = 0; done < n;) {
    std::size_t k = std::min(piece, n - done);
    for (std::size_t i = 0; i < k; ++i) {
      units[2 * i] = static_cast<char>(chars[done + i] & 0xFF);
      units[2 * i + 1] = static_cast<char>(chars[done + i] >> 8);
    }
    char* in = units;
    std::size_t left = 2 * k;
    while (left > 0) {
      if (iconv(converter, &in, &left, &o, &room) != static_cast<std::size_t>(-1)) continue;
      // A character the code page lacks (EILSEQ), or anything else that stops the converter: one `?`, and on
      // with the next character.
      *o++ = '?';
      --room;
      in += 2;
      left -= 2;
    }
    done += k;
  }
  return static_cast<std::size_t>(o - out);
}

// A POSIX stream has no text mode: its bytes come as they are.
void read_rest_as_bytes(std::FILE*, long) {}

std::size_t read_first_bytes(std::FILE* stream, std::uint8_t* out, std::size_t n, bool& read_again) {
  read_again = false;
  return std::fread(out, 1, n, stream);
}

}  // namespace wavcsv::platform
