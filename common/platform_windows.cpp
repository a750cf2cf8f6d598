#include <io.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform.h"
#include "win32.h"

namespace wavcsv::platform {
namespace {

// The Windows handle under a C stream; INVALID_HANDLE_VALUE when there is none (-2 is the C runtime's mark of
// a standard stream that has no console or file behind it).
HANDLE handle_of(std::FILE* stream) {
  int fd = _fileno(stream);
  std::intptr_t h = fd < 0 ? -1 : _get_osfhandle(fd);
  return h == -1 || h == -2 || h == 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(h);
}

}  // namespace

// A process started without a standard handle gets a C stream with no file behind it (descriptor -2, or a
// descriptor whose handle is -2, depending on the runtime). Whether a later open could take that descriptor
// depends on the runtime too; reopening the stream on NUL settles it: the stream then has a file of its own.
void open_missing_standard_streams() {
  if (handle_of(stdin) == INVALID_HANDLE_VALUE) std::freopen("NUL", "r", stdin);
  if (handle_of(stdout) == INVALID_HANDLE_VALUE) std::freopen("NUL", "w", stdout);
  if (handle_of(stderr) == INVALID_HANDLE_VALUE) std::freopen("NUL", "w", stderr);
}

// Windows has neither signal: a write to a closed pipe or a full disk fails with an error already.
void ignore_write_signals() {}

bool is_directory(std::FILE* stream) {
  BY_HANDLE_FILE_INFORMATION info{};
  HANDLE h = handle_of(stream);
  return h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The same file has the same volume serial number and file index, whatever name or link leads to it. The name
// is in the active code page, as fopen takes it.
bool same_file(std::FILE* stream, const char* name) {
  HANDLE open_file = handle_of(stream);
  if (open_file == INVALID_HANDLE_VALUE) return false;
  HANDLE named = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  bool same = GetFileInformationByHandle(open_file, &a) != 0 && GetFileInformationByHandle(named, &b) != 0 &&
              a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
              a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}

// Only a console has typed-ahead input to drop; a pipe or file keeps every byte for the next read.
void discard_typed_ahead(std::FILE* stream) {
  HANDLE h = handle_of(stream);
  DWORD mode = 0;
  if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0) FlushConsoleInputBuffer(h);
}

std::uint64_t steady_milliseconds() { return GetTickCount64(); }

// A console takes UTF-16 through WriteConsoleW, which shows every character whatever the console's code page
// is; the handle stays with the stream. A redirected stream (GetConsoleMode fails on it) keeps its bytes.
ConsoleStream::ConsoleStream(std::FILE* stream) : stream_(stream) {
  HANDLE h = handle_of(stream);
  DWORD mode = 0;
  terminal_ = h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
  converts_ = terminal_;
  converter_ = h;
}

ConsoleStream::~ConsoleStream() = default;

// The program's texts are code page 932; names are in the active code page, as fopen takes them. `out` is
// where the UTF-16 goes, two bytes a character: the console's buffer keeps it aligned.
char* ConsoleStream::convert(std::string_view text, TextKind kind, char* out) {
  if (!converts_ || text.empty()) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  UINT code_page = kind == TextKind::program ? 932 : CP_ACP;
  int size = static_cast<int>(text.size());
  int made = MultiByteToWideChar(code_page, 0, text.data(), size, reinterpret_cast<wchar_t*>(out), size);
  return out + sizeof(wchar_t) * static_cast<std::size_t>(made > 0 ? made : 0);
}

void ConsoleStream::write(const char* data, std::size_t n) {
  if (!converts_) {
    std::fwrite(data, 1, n, stream_);
    return;
  }
  auto h = static_cast<HANDLE>(converter_);
  auto wide = reinterpret_cast<const wchar_t*>(data);
  std::size_t left = n / sizeof(wchar_t);
  while (left > 0) {
    DWORD part = static_cast<DWORD>(std::min<std::size_t>(left, 8192));
    DWORD written = 0;
    if (WriteConsoleW(h, wide, part, &written, nullptr) == 0 || written == 0) return;
    wide += written;
    left -= written;
  }
}

}  // namespace wavcsv::platform
