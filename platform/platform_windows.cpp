// The Windows side of the platform: standard handles, files (UTF-16 names, text mode), the console in UTF-16.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/platform.h"
#include "platform/win32.h"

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
MissingStreams open_missing_standard_streams() {
  MissingStreams missing{handle_of(stdin) == INVALID_HANDLE_VALUE, handle_of(stdout) == INVALID_HANDLE_VALUE,
                         handle_of(stderr) == INVALID_HANDLE_VALUE};
  if (missing.input) std::freopen("NUL", "r", stdin);
  if (missing.output) std::freopen("NUL", "w", stdout);
  if (missing.error) std::freopen("NUL", "w", stderr);
  return missing;
}

// Windows has neither signal: a write to a closed pipe or a full disk fails with an error already.
void ignore_write_signals() {}

// A Windows pipe's buffer is set by whoever makes it.
void widen_pipe(std::FILE*) {}

void reserve_room(std::FILE*, std::uint64_t) {}
void release_room(std::FILE*) {}

std::uint64_t regular_file_size(std::FILE* stream) {
  HANDLE h = handle_of(stream);
  LARGE_INTEGER size{};
  if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK || GetFileSizeEx(h, &size) == 0) return 0;
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool is_directory(std::FILE* stream) {
  BY_HANDLE_FILE_INFORMATION info{};
  HANDLE h = handle_of(stream);
  return h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_positionable(std::FILE* stream) {
  HANDLE h = handle_of(stream);
  return h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK;
}

// The same file has the same volume serial number and file index, whatever name or link leads to it.
bool same_file(std::FILE* stream, const FileName& name) {
  HANDLE open_file = handle_of(stream);
  if (open_file == INVALID_HANDLE_VALUE) return false;
  HANDLE named = CreateFileW(name.wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  bool same = GetFileInformationByHandle(open_file, &a) != 0 && GetFileInformationByHandle(named, &b) != 0 &&
              a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
              a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}

// As same_file: the same volume and file index. A pipe or a console has none to compare.
bool same_open_file(std::FILE* a, std::FILE* b) {
  HANDLE first = handle_of(a);
  HANDLE second = handle_of(b);
  BY_HANDLE_FILE_INFORMATION x{};
  BY_HANDLE_FILE_INFORMATION y{};
  return first != INVALID_HANDLE_VALUE && second != INVALID_HANDLE_VALUE &&
         GetFileInformationByHandle(first, &x) != 0 && GetFileInformationByHandle(second, &y) != 0 &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

// A file that cmd opened with `>>` stands at its end and takes writes anywhere: Windows cannot tell it from
// another one.
std::optional<std::uint64_t> write_origin(std::FILE* stream) {
  if (!is_positionable(stream)) return std::nullopt;
  long long at = _ftelli64(stream);
  if (at < 0) return std::nullopt;
  return static_cast<std::uint64_t>(at);
}

// A disk file, as the C runtime reads one opened as text ("r"); a pipe or a device by its name (\\.\pipe\..., COM1)
// gives its bytes as they stand.
bool reads_in_text_mode(std::FILE* stream) { return is_positionable(stream); }

namespace {

// What NtQueryVolumeInformationFile tells of a device (FileFsDeviceInformation), with the type of the null device.
struct DeviceInformation {
  ULONG type;
  ULONG characteristics;
};
struct IoStatus {
  void* status;  // an NTSTATUS in a union with a pointer
  ULONG_PTR information;
};
constexpr ULONG file_fs_device_information = 4;
constexpr ULONG file_device_null = 0x15;
using QueryVolumeInformation = LONG(NTAPI*)(HANDLE, IoStatus*, void*, ULONG, ULONG);

}  // namespace

// NUL is a character device, as a console and a serial port are; the kind of device tells it from them.
// ntdll.dll is part of every process, so the call is looked up there rather than linked.
bool is_null_device(std::FILE* stream) {
  HANDLE h = handle_of(stream);
  if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_CHAR) return false;
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  FARPROC found = ntdll != nullptr ? GetProcAddress(ntdll, "NtQueryVolumeInformationFile") : nullptr;
  if (found == nullptr) return false;
  auto query = reinterpret_cast<QueryVolumeInformation>(reinterpret_cast<void (*)()>(found));
  IoStatus io{};
  DeviceInformation device{};
  return query(h, &io, &device, sizeof device, file_fs_device_information) >= 0 && device.type == file_device_null;
}

// Only a console has typed-ahead input to drop; a pipe or file keeps every byte for the next read.
void discard_typed_ahead(std::FILE* stream) {
  HANDLE h = handle_of(stream);
  DWORD mode = 0;
  if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0) FlushConsoleInputBuffer(h);
}

// Windows has no background jobs: a console input waits when standard error is a console too.
bool pause_waits(std::FILE* in, std::FILE* err) {
  HANDLE input = handle_of(in);
  HANDLE error = handle_of(err);
  DWORD mode = 0;
  if (input == INVALID_HANDLE_VALUE || GetConsoleMode(input, &mode) == 0) return true;
  return error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode) != 0;
}

namespace {

constexpr std::size_t wide_capacity = sizeof FileName{}.wide / sizeof(wchar_t) - 1;

// The UTF-8 of a UTF-16 text; a lone surrogate takes the three bytes its value would have.
std::string utf8_of(const wchar_t* units) {
  std::string out;
  for (std::size_t i = 0; units[i] != 0; ++i) {
    std::uint32_t c = static_cast<std::uint16_t>(units[i]);
    std::uint32_t next = static_cast<std::uint16_t>(units[i + 1]);
    if (IS_SURROGATE_PAIR(c, next)) {
      c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Reads back what utf8_of made, at most `room` units at `out` (and a zero after them); false when the text
// takes more. A byte that starts no sequence of the right length stands for U+FFFD.
bool read_utf8(std::string_view text, wchar_t* out, std::size_t room) {
  std::size_t made = 0;
  auto put = [&](std::uint32_t unit) {
    if (made < room) out[made] = static_cast<wchar_t>(unit);
    ++made;
  };
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    std::uint32_t c = length == 4 ? lead & 0x07u : length == 3 ? lead & 0x0Fu : length == 2 ? lead & 0x1Fu : lead;
    bool whole = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      auto b = static_cast<unsigned char>(text[i + k]);
      whole = (b & 0xC0) == 0x80;
      c = c << 6 | (b & 0x3Fu);
    }
    if (!whole) {
      put(0xFFFD);
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
    i += length;
  }
  out[std::min(made, room)] = 0;
  return made <= room;
}

// The name's bytes in the active code page, one character at a time, so that a character the code page lacks
// (a surrogate pair too) is one `?`, never a look-alike. False when they are more than name_capacity.
bool take_code_page_bytes(FileName& name) {
  UINT code_page = GetACP();
  std::size_t size = 0;
  const wchar_t* units = name.wide;
  for (std::size_t i = 0; units[i] != 0;) {
    int k = IS_SURROGATE_PAIR(units[i], units[i + 1]) ? 2 : 1;
    char piece[8];
    BOOL defaulted = FALSE;
    int made = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, units + i, k, piece, sizeof piece, "?", &defaulted);
    // UTF-8 and a few other code pages take neither the flag nor a default character.
    if (made <= 0) made = WideCharToMultiByte(code_page, 0, units + i, k, piece, sizeof piece, nullptr, nullptr);
    if (made <= 0 || defaulted) {
      piece[0] = '?';
      made = 1;
    }
    if (size + static_cast<std::size_t>(made) > name_capacity) return false;
    std::memcpy(name.bytes + size, piece, static_cast<std::size_t>(made));
    size += static_cast<std::size_t>(made);
    i += static_cast<std::size_t>(k);
  }
  name.bytes[size] = '\0';
  return true;
}

}  // namespace

Utf8Arguments::Utf8Arguments(int argc, wchar_t** argv) {
  for (int i = 0; i < argc; ++i) texts_.push_back(utf8_of(argv[i]));
  for (const std::string& text : texts_) pointers_.push_back(text.c_str());
}

bool take_argument_name(const char* argument, FileName& name) {
  // More than two units a byte cannot fit the limit.
  return read_utf8(argument, name.wide, wide_capacity) && take_code_page_bytes(name);
}

// The bytes are the name as fopen would take it; their UTF-16 is what fopen would open.
bool take_line_name(std::string_view line, FileName& name) {
  if (line.size() > name_capacity) return false;
  std::memcpy(name.bytes, line.data(), line.size());
  name.bytes[line.size()] = '\0';
  int made = line.empty() ? 0
                          : MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()), name.wide,
                                                static_cast<int>(wide_capacity));
  name.wide[made > 0 ? made : 0] = 0;
  return true;
}

bool take_typed_name(std::u16string_view line, FileName& name) {
  if (line.size() > wide_capacity) return false;
  std::copy(line.begin(), line.end(), name.wide);
  name.wide[line.size()] = 0;
  return take_code_page_bytes(name);
}

char name_quote() { return '"'; }

std::FILE* open_named(const FileName& name, const char* mode) {
  wchar_t wide_mode[8] = {};
  for (std::size_t i = 0; mode[i] != '\0' && i + 1 < std::size(wide_mode); ++i) wide_mode[i] = mode[i];
  return _wfopen(name.wide, wide_mode);
}

void set_binary_mode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

// The inputs are in binary mode (opened "rb", or standard input set so): _read gives their bytes as they stand.
// A pipe gives what it holds, so the reads go on to `n` bytes or the end.
std::size_t read_bytes(std::FILE* stream, std::uint8_t* out, std::size_t n) {
  const int fd = _fileno(stream);
  std::size_t got = 0;
  while (got < n) {
    const auto piece = static_cast<unsigned>(std::min<std::size_t>(n - got, std::size_t{1} << 30));
    const int read = _read(fd, out + got, piece);
    if (read <= 0) break;
    got += static_cast<std::size_t>(read);
  }
  return got;
}

void set_output_mode(std::FILE* stream, const char* mode) {
  _setmode(_fileno(stream), std::strchr(mode, 'b') != nullptr ? _O_BINARY : _O_TEXT);
}

std::string_view console_form(const FileName& name) {
  return {reinterpret_cast<const char*>(name.wide), sizeof(wchar_t) * std::wcslen(name.wide)};
}

TypedInput::TypedInput(std::FILE* stream) {
  HANDLE h = handle_of(stream);
  DWORD mode = 0;
  if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0) console_ = h;
}

// The console hands over what was typed up to the end of a line, at most a buffer at a time.
int TypedInput::get() {
  if (next_ == end_) {
    DWORD read = 0;
    if (console_ == nullptr ||
        ReadConsoleW(static_cast<HANDLE>(console_), units_, static_cast<DWORD>(std::size(units_)), &read, nullptr) ==
            0 ||
        read == 0)
      return -1;
    next_ = 0;
    end_ = read;
  }
  return units_[next_++];
}

std::uint64_t steady_milliseconds() { return GetTickCount64(); }

// A console takes UTF-16 through WriteConsoleW, which shows every character whatever the console's code page
// is; the handle stays with the stream. A redirected stream (GetConsoleMode fails on it) keeps its bytes.
// A pipe or a file is written as bytes, a block at a time: the program's LFs become CR LF here, as the C
// runtime's text mode (in which the standard streams start) would make them a few bytes at a time, and every
// other byte (the CR that ends a progress text too) stays as it is.
ConsoleStream::ConsoleStream(std::FILE* stream) : stream_(stream) {
  HANDLE h = handle_of(stream);
  DWORD mode = 0;
  terminal_ = h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
  converts_ = terminal_;
  console_ = h;
  if (h != INVALID_HANDLE_VALUE && !terminal_) widens_line_ends_ = _setmode(_fileno(stream), _O_BINARY) == _O_TEXT;
}

ConsoleStream::~ConsoleStream() = default;

// The program's texts are code page 932; a name comes in UTF-16 already. `out` is where the UTF-16 goes, two
// bytes a character: the console's buffer keeps it aligned.
char* ConsoleStream::convert(std::string_view text, TextKind kind, char* out) {
  if (!converts_ || text.empty() || kind == TextKind::name) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  int size = static_cast<int>(text.size());
  int made = MultiByteToWideChar(932, 0, text.data(), size, reinterpret_cast<wchar_t*>(out), size);
  return out + sizeof(wchar_t) * static_cast<std::size_t>(made > 0 ? made : 0);
}

void ConsoleStream::write(const char* data, std::size_t n) {
  if (!converts_) {
    if (!widens_line_ends_ || std::memchr(data, '\n', n) == nullptr) {
      std::fwrite(data, 1, n, stream_);
      return;
    }
    std::string widened;
    widened.reserve(2 * n);
    for (const char* end = data + n; data != end; ++data) {
      if (*data == '\n') widened += '\r';
      widened += *data;
    }
    std::fwrite(widened.data(), 1, widened.size(), stream_);
    return;
  }
  auto h = static_cast<HANDLE>(console_);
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
