// The POSIX side of the platform: standard streams, signals, files, typed input and the terminal's encoding.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <linux/falloc.h>
#include <locale.h>
#include <strings.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace wavcsv::platform {

// Descriptors 0, 1 and 2 in turn: when one is closed, the ones below it are open by then, so the null device
// opens on the closed one itself.
MissingStreams open_missing_standard_streams() {
  MissingStreams missing;
  bool* closed[3] = {&missing.input, &missing.output, &missing.error};
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    *closed[fd] = true;
    int null_device = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_device >= 0 && null_device != fd) {
      dup2(null_device, fd);
      close(null_device);
    }
  }
  return missing;
}

void ignore_write_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void widen_pipe(std::FILE* stream) {
#if defined(F_SETPIPE_SZ)
  int fd = fileno(stream);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
  int room = fcntl(fd, F_GETPIPE_SZ);
  if (room >= 0 && static_cast<std::size_t>(room) < pipe_room) fcntl(fd, F_SETPIPE_SZ, static_cast<int>(pipe_room));
#else
  static_cast<void>(stream);
#endif
}

namespace {

// The status of the regular file open as `stream`; false for a pipe, a device, a folder or no descriptor.
bool regular_file_status(std::FILE* stream, struct stat& st) {
  int fd = fileno(stream);
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void reserve_room(std::FILE* stream, std::uint64_t bytes) {
#if defined(FALLOC_FL_KEEP_SIZE)
  struct stat st {};
  if (bytes == 0 || !regular_file_status(stream, st)) return;
  fallocate(fileno(stream), FALLOC_FL_KEEP_SIZE, st.st_size, static_cast<off_t>(bytes));
#else
  static_cast<void>(stream);
  static_cast<void>(bytes);
#endif
}

std::uint64_t regular_file_size(std::FILE* stream) {
  struct stat st {};
  if (!regular_file_status(stream, st) || st.st_size < 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

// A truncation to the file's own size frees the blocks past its end.
void release_room(std::FILE* stream) {
  struct stat st {};
  if (!regular_file_status(stream, st)) return;
  if (ftruncate(fileno(stream), st.st_size) != 0) return;  // the blocks stay reserved: nothing the file holds changes
}

bool is_directory(std::FILE* stream) {
  struct stat st {};
  return fstat(fileno(stream), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_positionable(std::FILE* stream) {
  struct stat st {};
  return regular_file_status(stream, st);
}

bool same_file(std::FILE* stream, const FileName& name) {
  struct stat open_file {};
  struct stat named {};
  if (fstat(fileno(stream), &open_file) != 0 || stat(name.bytes, &named) != 0) return false;
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

bool same_open_file(std::FILE* a, std::FILE* b) {
  struct stat first {};
  struct stat second {};
  if (fstat(fileno(a), &first) != 0 || fstat(fileno(b), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<std::uint64_t> write_origin(std::FILE* stream) {
  int fd = fileno(stream);
  int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
  if (!is_positionable(stream) || flags == -1 || (flags & O_APPEND) != 0) return std::nullopt;
  off_t at = ftello(stream);
  if (at < 0) return std::nullopt;
  return static_cast<std::uint64_t>(at);
}

// The null device is the character device that /dev/null is; another name for it (a link, /dev/fd/...) is the
// same device.
bool is_null_device(std::FILE* stream) {
  int fd = fileno(stream);
  struct stat open_file {};
  struct stat null_device {};
  return fd >= 0 && fstat(fd, &open_file) == 0 && S_ISCHR(open_file.st_mode) && stat("/dev/null", &null_device) == 0 &&
         S_ISCHR(null_device.st_mode) && open_file.st_rdev == null_device.st_rdev;
}

void discard_typed_ahead(std::FILE* stream) {
  int fd = fileno(stream);
  if (fd >= 0 && isatty(fd)) tcflush(fd, TCIFLUSH);
}

// A terminal that is not the program's controlling one (tcgetpgrp fails) has no job that its read could stop.
bool pause_waits(std::FILE* in, std::FILE* err) {
  int fd = fileno(in);
  if (fd < 0 || isatty(fd) == 0) return true;
  int err_fd = fileno(err);
  if (err_fd < 0 || isatty(err_fd) == 0) return false;
  pid_t foreground = tcgetpgrp(fd);
  return foreground == -1 || foreground == getpgrp();
}

bool reads_in_text_mode(std::FILE*) { return false; }

// On POSIX a name is bytes, from an argument as from a line.
bool take_argument_name(const char* argument, FileName& name) { return take_line_name(argument, name); }

bool take_line_name(std::string_view line, FileName& name) {
  if (line.size() > name_capacity) return false;
  std::memcpy(name.bytes, line.data(), line.size());
  name.bytes[line.size()] = '\0';
  return true;
}

// A POSIX terminal sends bytes: TypedInput never gives a line.
bool take_typed_name(std::u16string_view, FileName&) { return false; }

char name_quote() { return '\''; }

std::FILE* open_named(const FileName& name, const char* mode) { return std::fopen(name.bytes, mode); }

void set_binary_mode(std::FILE*) {}

// glibc reads a block straight into `out` already.
std::size_t read_bytes(std::FILE* stream, std::uint8_t* out, std::size_t n) { return std::fread(out, 1, n, stream); }

void set_output_mode(std::FILE*, const char*) {}

std::string_view console_form(const FileName& name) { return name.bytes; }

TypedInput::TypedInput(std::FILE*) {}

int TypedInput::get() { return -1; }

namespace {

// The value that names the user's character set: the first of LC_ALL, LC_CTYPE and LANG that is set and not
// empty.
const char* locale_name() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return nullptr;
}

// The codeset part of a locale name (after the point, up to an @modifier): "eucJP" of "ja_JP.eucJP@x"; empty
// when the name has none ("en_US").
std::string codeset_of(const char* name) {
  const char* point = name != nullptr ? std::strchr(name, '.') : nullptr;
  if (point == nullptr) return "";
  return std::string(point + 1, std::strcspn(point + 1, "@"));
}

// True when `codeset` is one of `names`, in any case.
bool is_one_of(const std::string& codeset, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(),
                     [&codeset](const char* name) { return strcasecmp(codeset.c_str(), name) == 0; });
}

bool is_shift_jis(const std::string& codeset) {
  return is_one_of(codeset, {"SJIS", "CP932", "SHIFT_JIS", "WINDOWS-31J"});
}

bool is_ascii(const std::string& codeset) { return is_one_of(codeset, {"ANSI_X3.4-1968", "ASCII", "US-ASCII"}); }

const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);

// True when iconv writes text of code page 932 in `codeset` and ASCII stays as it is there, as it does in every
// terminal's encoding (not in UTF-16 or EBCDIC).
bool writes_terminal_text(const std::string& codeset) {
  iconv_t converter = iconv_open(codeset.c_str(), "CP932");
  if (converter == no_converter) return false;
  char ascii[] = "A\n";
  char made[16] = {};
  char* in = ascii;
  char* out = made;
  std::size_t in_left = 2;
  std::size_t out_left = sizeof made;
  bool same = iconv(converter, &in, &in_left, &out, &out_left) == 0 && sizeof made - out_left == 2 &&
              std::memcmp(made, ascii, 2) == 0;
  iconv_close(converter);
  return same;
}

// The encoding of a locale that cannot be loaded, by the codeset in its name: none at all is what the C library
// then takes, its C locale, so UTF-8 as the C locale is taken; UTF-8 in any spelling ("utf8", "UTF-8") and ASCII
// as UTF-8; Shift_JIS as it is; another one iconv writes as that one ("eucJP"); one it does not know as the C
// locale too.
std::string encoding_named(const char* name) {
  std::string codeset = codeset_of(name);
  if (codeset.empty() || is_ascii(codeset) || is_one_of(codeset, {"UTF-8", "UTF8"})) return "UTF-8";
  if (is_shift_jis(codeset)) return "";
  return writes_terminal_text(codeset) ? codeset : "UTF-8";
}

// The encoding of a terminal under the user's locale (LC_ALL, LC_CTYPE or LANG), as iconv names it; empty when
// it is the programs' own, code page 932 or Shift_JIS, whose bytes go as they are. The locale is read without
// changing the program's own: nothing the programs print or parse depends on it. The C and POSIX locales
// (and no locale variable at all) name ASCII, which no terminal of today is limited to: they are taken as
// UTF-8. A locale that is not installed (common in containers and over SSH) cannot be loaded; its name's
// codeset then decides (encoding_named).
std::string terminal_encoding() {
  locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return encoding_named(locale_name());
  const char* codeset = nl_langinfo_l(CODESET, user);
  std::string encoding = codeset != nullptr ? codeset : "";
  freelocale(user);
  if (is_ascii(encoding)) return "UTF-8";
  if (is_shift_jis(encoding)) return "";
  return encoding;
}

}  // namespace

std::uint64_t steady_milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

ConsoleStream::ConsoleStream(std::FILE* stream) : stream_(stream) {
  int fd = fileno(stream);
  terminal_ = fd >= 0 && isatty(fd) != 0;
  if (!terminal_) return;
  std::string encoding = terminal_encoding();
  if (encoding.empty()) return;
  to_utf8_ = strcasecmp(encoding.c_str(), "UTF-8") == 0;
  // An encoding other than UTF-8 may lack a character of code page 932: a near one stands for it where the C
  // library knows one (¢ for ￠, (1) for ①).
  iconv_t converter = to_utf8_ ? iconv_open("UTF-8", "CP932") : iconv_open((encoding + "//TRANSLIT").c_str(), "CP932");
  if (converter == no_converter && !to_utf8_) converter = iconv_open(encoding.c_str(), "CP932");
  if (converter == no_converter) return;
  converter_ = converter;
  converts_ = true;
}

ConsoleStream::~ConsoleStream() {
  if (converts_) iconv_close(static_cast<iconv_t>(converter_));
}

// File names pass as they are: on POSIX a name is bytes, and the terminal shows them as the user typed them.
char* ConsoleStream::convert(std::string_view text, TextKind kind, char* out) {
  if (!converts_ || kind == TextKind::name) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  // U+FFFD in UTF-8; other encodings show a question mark.
  std::string_view replacement = to_utf8_ ? "\xEF\xBF\xBD" : "?";
  auto converter = static_cast<iconv_t>(converter_);
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  std::size_t out_left = growth * text.size();
  while (in_left > 0 && iconv(converter, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
    // No room left: only stand-ins of more than growth bytes a byte (パーセント for ㌫) can use it up; the rest
    // of the text is left out.
    if (errno == E2BIG || out_left < replacement.size()) break;
    // A byte that starts no character of code page 932, a lead byte at the end of the text, or a character
    // that the terminal's encoding lacks.
    std::memcpy(out, replacement.data(), replacement.size());
    out += replacement.size();
    out_left -= replacement.size();
    ++in;
    --in_left;
  }
  return out;
}

void ConsoleStream::write(const char* data, std::size_t n) { std::fwrite(data, 1, n, stream_); }

}  // namespace wavcsv::platform
