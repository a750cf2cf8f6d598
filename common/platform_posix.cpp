#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform.h"

namespace common::platform {

// Descriptors 0, 1 and 2 in turn: when one is closed, the ones below it are open by then, so the null device
// opens on the closed one itself.
void open_missing_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null_device = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_device >= 0 && null_device != fd) {
      dup2(null_device, fd);
      close(null_device);
    }
  }
}

void ignore_write_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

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
