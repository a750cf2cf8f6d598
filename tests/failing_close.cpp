// Loaded into a program under test with LD_PRELOAD: closing the stream open on the file named by
// WAVCSV_FAILING_CLOSE closes it, but reports a failure (EIO), as a network file system or a disk that fails
// at the last moment does. Every other stream closes as usual.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern "C" int fclose(std::FILE* stream) {
  using Close = int (*)(std::FILE*);
  static Close real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "fclose"));
  const char* name = std::getenv("WAVCSV_FAILING_CLOSE");
  struct stat open_file {};
  struct stat named {};
  bool fails = name != nullptr && fstat(fileno(stream), &open_file) == 0 && stat(name, &named) == 0 &&
               open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
  int closed = real(stream);
  if (!fails) return closed;
  errno = EIO;
  return EOF;
}
