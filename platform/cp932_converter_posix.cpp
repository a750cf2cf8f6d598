// Characters to code page 932 on POSIX systems, by the C library's iconv.
#include <iconv.h>

#include "platform/cp932_converter.h"

namespace wavcsv::platform {
namespace {

// The C library's converter, opened on first use and kept for the rest of the run; (iconv_t)-1 when the
// library has none.
iconv_t cp932_converter() {
  static const iconv_t converter = iconv_open("CP932", "UTF-16LE");
  return converter;
}

}  // namespace

std::size_t convert_to_cp932(const std::uint16_t* chars, std::size_t n, char* out) {
  iconv_t converter = cp932_converter();
  if (converter == reinterpret_cast<iconv_t>(-1)) return 0;
  char units[2 * code_page_piece];
  for (std::size_t i = 0; i < n; ++i) {
    units[2 * i] = static_cast<char>(chars[i] & 0xFF);
    units[2 * i + 1] = static_cast<char>(chars[i] >> 8);
  }
  char* in = units;
  std::size_t left = 2 * n;
  char* o = out;
  std::size_t room = 2 * n;
  while (left > 0) {
    if (iconv(converter, &in, &left, &o, &room) != static_cast<std::size_t>(-1)) continue;
    // A character the code page lacks (EILSEQ), or anything else that stops the converter: one `?`, and on with
    // the next character.
    *o++ = '?';
    --room;
    in += 2;
    left -= 2;
  }
  return static_cast<std::size_t>(o - out);
}

}  // namespace wavcsv::platform
