// Characters to code page 932 on Windows, by WideCharToMultiByte.
#include "platform/cp932_converter.h"
#include "platform/win32.h"

namespace wavcsv::platform {

std::size_t convert_to_cp932(const std::uint16_t* chars, std::size_t n, char* out) {
  wchar_t units[code_page_piece];
  for (std::size_t i = 0; i < n; ++i) units[i] = static_cast<wchar_t>(chars[i]);
  // No best fit: a character the code page lacks becomes the default character, not a look-alike.
  BOOL defaulted = FALSE;
  int written = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, units, static_cast<int>(n), out, static_cast<int>(2 * n),
                                    "?", &defaulted);
  return written > 0 ? static_cast<std::size_t>(written) : 0;
}

}  // namespace wavcsv::platform
