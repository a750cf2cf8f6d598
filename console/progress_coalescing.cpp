// The last progress text of a run of them, widened to the columns asked for.
#include "console/progress_coalescing.h"

#include <cstring>

namespace wavcsv {

std::size_t ProgressCoalescing::last_text(const char* begin, const char* end, char* text) const {
  const char* last = end - 1;
  while (last > begin && last[-1] != '\r') --last;
  std::size_t size = static_cast<std::size_t>(end - last) < longest ? static_cast<std::size_t>(end - last) : longest;
  // The blanks that widen the text (its CR aside) to the columns asked for.
  std::size_t blanks = columns_ > size - 1 ? columns_ - (size - 1) : 0;
  if (blanks > text_room - size) blanks = text_room - size;
  std::memset(text, ' ', blanks);
  std::memcpy(text + blanks, end - size, size);
  return size + blanks;
}

}  // namespace wavcsv
