// What differs between Windows and POSIX systems. One implementation file per platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace wavcsv::platform {

// Called first in `main`. Each standard stream that has nothing behind it (a closed descriptor, a missing
// handle) is opened on the null device (standard input for reading, the others for writing), so that no file
// the program opens later takes its place and receives console text.
void open_missing_standard_streams();
// Called first in `main`: SIGPIPE and SIGXFSZ are ignored, so a write to a pipe that has lost its reader, or
// past the file-size limit, fails with an error that the writer reports instead of ending the process.
void ignore_write_signals();

// True when the open stream is a folder (POSIX opens a folder for reading; no byte can be read from it).
bool is_directory(std::FILE* stream);
// True when `name` is the very file open as `stream` (the same file through a link counts).
bool same_file(std::FILE* stream, const char* name);
// When `stream` is an interactive console, drops what was typed ahead and not yet read.
void discard_typed_ahead(std::FILE* stream);

// --- Text on its way to a console ---------------------------------------------------------------------------

// What a run of bytes written to a standard stream is: the program's own text (Shift_JIS, code page 932), or a
// file name, which is bytes as the system takes them for a file name and is never turned into other bytes on
// POSIX.
enum class TextKind : std::uint8_t { program, name };

// Milliseconds from a fixed point, never going back. (<chrono> cannot be compiled to Shift_JIS: one of its
// literals is a micro sign.)
std::uint64_t steady_milliseconds();

// A standard stream as the console sees it. A pipe, a file or a memory stream takes the bytes exactly as they
// are written. A terminal (a console on Windows) may want them in another encoding: a POSIX terminal whose
// locale's character set is UTF-8 gets the program's text in UTF-8, and a Windows console gets all text as
// UTF-16 through WriteConsoleW, so it reads right whatever the console's code page is.
class ConsoleStream {
 public:
  // At most this many bytes of the terminal's form for each byte of text.
  static constexpr std::size_t growth = 3;

  explicit ConsoleStream(std::FILE* stream);
  ~ConsoleStream();
  ConsoleStream(const ConsoleStream&) = delete;
  ConsoleStream& operator=(const ConsoleStream&) = delete;

  bool is_terminal() const { return terminal_; }
  // True when text must pass through convert() before write().
  bool converts() const { return converts_; }
  // Puts `text` in the terminal's form at `out` (room for growth * text.size() bytes) and returns the end of
  // what it put there. A byte that is no character of the text's encoding shows as a replacement character.
  char* convert(std::string_view text, TextKind kind, char* out);
  // Hands bytes to the stream: as they are, or (when converts()) as made by convert().
  void write(const char* data, std::size_t n);

 private:
  std::FILE* stream_;
  bool terminal_ = false;
  bool converts_ = false;
  void* converter_ = nullptr;
};

}  // namespace wavcsv::platform
