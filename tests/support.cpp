// The test suites' own helpers: Shift_JIS and other encodings by iconv, text streams in their Windows form.
#include "support.h"

#include <iconv.h>

#include <cstdlib>
#include <stdexcept>

namespace testing_support {

std::string recode(std::string_view text, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert to ") + to);
  // Room for the widest result: "abc" gets 20 bytes, and even UTF-32 with a byte order mark needs
  // only 16.
  std::string out(text.size() * 4 + 8, '\0');
  char* in_ptr = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  std::size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  // Closed before the result is checked, so that the throw below does not leak the descriptor.
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1))
    throw std::runtime_error("text has no " + std::string(to) + " form: " + std::string(text));
  // iconv lowered out_left by what it wrote: "abc" to CP932 leaves 17 of 20, so 3 bytes stay.
  out.resize(out.size() - out_left);
  return out;
}

std::string sjis(std::string_view utf8) { return recode(utf8, "UTF-8", "CP932"); }

std::string text_form(std::string_view bytes) {
  const char* crlf = std::getenv("WAVCSV_TEXT_CRLF");
  if (crlf == nullptr || std::string_view(crlf) != "1") return std::string(bytes);
  std::string out;
  for (char c : bytes) {
    // A CR already there is kept: "a\r\n" becomes "a\r\r\n", as a Windows text stream writes it.
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

}  // namespace testing_support
