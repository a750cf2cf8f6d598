// The latest progress text, widened to the columns asked for.
#include "console/progress_coalescing.h"

#include <cstring>

namespace wavcsv {

void ProgressCoalescing::keep(const char* begin, const char* end) {
  std::size_t size = static_cast<std::size_t>(end - begin) < longest ? static_cast<std::size_t>(end - begin) : longest;
  // The blanks that widen the text (its CR aside) to the columns asked for.
  std::size_t blanks = columns_ > size - 1 ? columns_ - (size - 1) : 0;
  if (blanks > text_room - size) blanks = text_room - size;
  std::memset(kept_, ' ', blanks);
  std::memcpy(kept_ + blanks, end - size, size);
  kept_size_ = size + blanks;
}

}  // namespace wavcsv
