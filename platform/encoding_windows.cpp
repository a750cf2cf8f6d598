// Characters to code page 932 on Windows, by WideCharToMultiByte; a stream read on as bytes after its mark.
#include <fcntl.h>
#include <io.h>

#include <algorithm>

#include "platform/encoding_platform.h"
#include "platform/win32.h"

namespace wavcsv::platform {

std::size_t encode_cp932(const std::uint16_t* chars, std::size_t n, char* out) {
  constexpr std::size_t piece = 256;
  wchar_t units[piece];
  char* o = out;
  for (std::size_t done = 0; done < n;) {
    std::size_t k = std::min(piece, n - done);
    for (std::size_t i = 0; i < k; ++i) units[i] = static_cast<wchar_t>(chars[done + i]);
    // No best fit: a character the code page lacks becomes the default character, not a look-alike.
    BOOL defaulted = FALSE;
    int written = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, units, static_cast<int>(k), o, static_cast<int>(2 * k),
                                      "?", &defaulted);
    if (written <= 0) written = static_cast<int>(std::fill_n(o, k, '?') - o);
    o += written;
    done += k;
  }
  return static_cast<std::size_t>(o - out);
}

// A text-mode stream has read the first bytes in text mode, and may hold more of them in its buffer: the seek
// drops that buffer, and the bytes after it are read in binary mode. A binary stream (standard input as `-`, a
// pipe perhaps) is not sought: the seek would drop its buffer whether or not the stream can go back.
void read_rest_as_bytes(std::FILE* stream, long offset) {
  if (_setmode(_fileno(stream), _O_BINARY) == _O_BINARY) return;
  std::fseek(stream, offset, SEEK_SET);
}

// A text-mode stream would take a 0x1A byte as its end and a CR LF pair as one byte: the bytes are read in
// binary mode. A file then goes back to its start in its own mode; a stream that cannot (a pipe) stays binary,
// and the bytes read are its first ones.
std::size_t read_first_bytes(std::FILE* stream, std::uint8_t* out, std::size_t n, bool& read_again) {
  int fd = _fileno(stream);
  int mode = _setmode(fd, _O_BINARY);
  std::size_t got = std::fread(out, 1, n, stream);
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  read_again =
      mode != -1 && mode != _O_BINARY && GetFileType(handle) == FILE_TYPE_DISK && std::fseek(stream, 0, SEEK_SET) == 0;
  if (read_again) _setmode(fd, mode);
  return got;
}

}  // namespace wavcsv::platform
