// A file name as the programs hold it from the front end to the end of the run.
#pragma once

#include <cstddef>

namespace wavcsv {

// The most bytes a name may have.
inline constexpr std::size_t name_capacity = 255;

// `bytes` is what a pipe or a file is shown of the name and what the 255-byte limit counts: on POSIX the name
// itself, on Windows its bytes in the active code page (a character the code page lacks as one `?`). On
// Windows `wide` is the name itself in UTF-16: it opens the file and a console shows it. Both end in a zero.
struct FileName {
  char bytes[name_capacity + 1] = {};
#if defined(_WIN32)
  // A character the code page lacks is one byte there and at most two units here.
  wchar_t wide[2 * name_capacity + 1] = {};
#endif
};

}  // namespace wavcsv
