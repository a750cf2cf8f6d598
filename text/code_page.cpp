// Characters to code page 932, piece by piece through the system's converter.
#include "text/code_page.h"

#include <algorithm>

#include "platform/cp932_converter.h"

namespace wavcsv {

std::size_t encode_cp932(const std::uint16_t* chars, std::size_t n, char* out) {
  char* o = out;
  for (std::size_t done = 0; done < n;) {
    std::size_t k = std::min(platform::code_page_piece, n - done);
    std::size_t written = platform::convert_to_cp932(chars + done, k, o);
    // Without a converter each character is one that the code page lacks.
    o = written > 0 ? o + written : std::fill_n(o, k, '?');
    done += k;
  }
  return static_cast<std::size_t>(o - out);
}

}  // namespace wavcsv
