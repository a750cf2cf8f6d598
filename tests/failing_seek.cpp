// Loaded into a program under test with LD_PRELOAD: positioning the stream open on the file named by
// WAVCSV_FAILING_SEEK fails (EIO), as on a file system that refuses it. Every other stream is positioned as usual.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern "C" int fseek(std::FILE* stream, long offset, int whence) {
  using Seek = int (*)(std::FILE*, long, int);
  static Seek real = reinterpret_cast<Seek>(dlsym(RTLD_NEXT, "fseek"));
  const char* name = std::getenv("WAVCSV_FAILING_SEEK");
  struct stat open_file {};
  struct stat named {};
  bool fails = name != nullptr && fstat(fileno(stream), &open_file) == 0 && stat(name, &named) == 0 &&
               open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
  if (!fails) return real(stream, offset, whence);
  errno = EIO;
  return -1;
}
