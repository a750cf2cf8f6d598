#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform.h"

namespace common::platform {

bool is_directory(std::FILE* stream) {
  struct stat st {};
  return fstat(fileno(stream), &st) == 0 && S_ISDIR(st.st_mode);
}

bool same_file(std::FILE* stream, const char* name) {
  struct stat open_file {};
  struct stat named {};
  if (fstat(fileno(stream), &open_file) != 0 || stat(name, &named) != 0) return false;
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

void discard_typed_ahead(std::FILE* stream) {
  int fd = fileno(stream);
  if (fd >= 0 && isatty(fd)) tcflush(fd, TCIFLUSH);
}

}  // namespace common::platform
