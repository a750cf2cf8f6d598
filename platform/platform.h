// What differs between Windows and POSIX systems. One implementation file per platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_name.h"

namespace wavcsv::platform {

// Which standard streams had nothing behind them when the process started.
struct MissingStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};
// Called first in `main`. Each standard stream that has nothing behind it (a closed descriptor, a missing
// handle) is opened on the null device (standard input for reading, the others for writing), so that no file
// the program opens later takes its place and receives console text. Returns which ones it opened.
MissingStreams open_missing_standard_streams();
// Called first in `main`: SIGPIPE and SIGXFSZ are ignored, so a write to a pipe that has lost its reader, or
// past the file-size limit, fails with an error that the writer reports instead of ending the process.
void ignore_write_signals();

// Where `stream` writes to a pipe, asks the system for a pipe of pipe_room bytes, so that a writer of large blocks
// (the CSV file, the sample counter) does not wait on a reader for every 64 KiB. A pipe that holds as much
// already, a refusal (the system's limit for a user) and every other kind of stream are left as they are;
// Windows has no such setting.
inline constexpr std::size_t pipe_room = std::size_t{1} << 20;
void widen_pipe(std::FILE* stream);
// Where `stream` is a regular file, asks the file system to reserve `bytes` more past its end without changing
// its size (a run that stops early leaves no extra bytes). Nothing elsewhere.
void reserve_room(std::FILE* stream, std::uint64_t bytes);
// The size of the regular file open as `stream`; 0 for a pipe, a device or a terminal, whose size nobody knows.
std::uint64_t regular_file_size(std::FILE* stream);
// Gives back what reserve_room reserved past the end of the file that `stream` has written (after its last write).
void release_room(std::FILE* stream);
// True when the open stream is a folder (POSIX opens a folder for reading; no byte can be read from it).
bool is_directory(std::FILE* stream);
// True when the open stream is a file whose bytes can be written at any offset: a regular file (a disk file on
// Windows), not a pipe, a terminal or another device.
bool is_positionable(std::FILE* stream);
// True when `name` is the very file open as `stream` (the same file through a link counts).
bool same_file(std::FILE* stream, const FileName& name);
// True when the two open streams are on the very same file (or pipe, or device).
bool same_open_file(std::FILE* a, std::FILE* b);
// For a stream that is open already and has nothing written yet: where in its file the bytes written next land,
// when they can be written over later (a regular file, a disk file on Windows, that is not open for appending
// only); none for a pipe, a device or a POSIX file opened with O_APPEND, which takes every write at its end.
std::optional<std::uint64_t> write_origin(std::FILE* stream);
// True when `stream` writes to the null device (/dev/null, NUL), which drops every byte unread.
bool is_null_device(std::FILE* stream);
// When `stream` is an interactive console, drops what was typed ahead and not yet read.
void discard_typed_ahead(std::FILE* stream);
// Whether a pause that reads `in` waits for its answer. Input that is no terminal (a pipe, a file, the null
// device) is read as it is: true. A terminal can be answered only where the pause's text stands, so `err` must be
// a terminal too, and a background job of the terminal (POSIX: its foreground process group is another one) would
// be stopped by its read: false for either.
bool pause_waits(std::FILE* in, std::FILE* err);
// Whether a text in the file that `stream` has opened by its name is read as Windows' text mode reads it (CR LF as
// LF, the end at the first 0x1A byte; text/text_mode.h), as a program there reads a file it opens as text: true
// for a disk file on Windows. A pipe or a device opened by its name there, and any file on POSIX, which has no
// text mode, give their bytes as they stand.
bool reads_in_text_mode(std::FILE* stream);
// Reads up to `n` bytes of `stream` at `out`, fewer only at its end (or on a read error), as fread does. Nothing
// may read `stream` through its own buffer: on Windows the bytes come from the descriptor, one read a block,
// where the C runtime's fread cuts a block that is no multiple of its 4 KiB buffer into three reads.
std::size_t read_bytes(std::FILE* stream, std::uint8_t* out, std::size_t n);

// --- File names ---------------------------------------------------------------------------------------------

#if defined(_WIN32)
// The arguments of wmain, each in UTF-8 (a lone surrogate as its three bytes too), as take_argument_name reads
// them: Windows gives every name the file system holds, whatever the code page, only in UTF-16.
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, wchar_t** argv);
  std::span<const char* const> view() const { return pointers_; }

 private:
  std::vector<std::string> texts_;
  std::vector<const char*> pointers_;
};
#endif

// Takes an argument as `name`: on POSIX its bytes; on Windows the UTF-8 of Utf8Arguments. False when the name
// has more than name_capacity bytes.
bool take_argument_name(const char* argument, FileName& name);
// Takes the bytes of a line read from standard input as `name` (on Windows: bytes in the active code page).
// False when they are more than name_capacity.
bool take_line_name(std::string_view line, FileName& name);
// Takes a line typed at a Windows console (TypedInput) as `name`. False when its bytes in the active code
// page are more than name_capacity.
bool take_typed_name(std::u16string_view line, FileName& name);
// The quote that may wrap a name read in interactive mode, one pair of them and no part of the name: on Windows
// the double quote (a pasted or dropped path; no Windows name holds a `"`), on POSIX the single quote (a file
// dropped into a desktop terminal: '/home/me/my song.wav').
char name_quote();

// Opens the named file; `mode` as fopen takes it.
std::FILE* open_named(const FileName& name, const char* mode);
// From here on the stream gives its bytes as they are: Windows puts it in binary mode (standard input starts in
// text mode there); a POSIX stream has no other mode.
void set_binary_mode(std::FILE* stream);
// A stream that is open already, written from here on as a file that fopen opened in `mode` would be: on
// Windows in binary mode for a mode with "b", else in text mode (LF written as CR LF); a POSIX stream has no
// other mode.
void set_output_mode(std::FILE* stream, const char* mode);
// The name as ConsoleStream::convert takes a name: its bytes on POSIX, its UTF-16 on Windows.
std::string_view console_form(const FileName& name);

// Standard input as a Windows console gives it: the UTF-16 of what is typed (ReadConsoleW). Standard input on
// POSIX, or not a console, gives nothing this way and is read as bytes.
class TypedInput {
 public:
  explicit TypedInput(std::FILE* stream);
  bool is_console() const { return console_ != nullptr; }
  // The next unit typed, or -1 when the console gives no more.
  int get();

 private:
  void* console_ = nullptr;
#if defined(_WIN32)
  // What ReadConsoleW gave and get() has not handed on yet.
  char16_t units_[256] = {};
  std::size_t next_ = 0;
  std::size_t end_ = 0;
#endif
};

// --- Text on its way to a console ---------------------------------------------------------------------------

// What a run of bytes written to a standard stream is: the program's own text (Shift_JIS, code page 932), or a
// file name in its console_form(), which is never turned into other bytes on POSIX.
enum class TextKind : std::uint8_t { program, name };

// Milliseconds from a fixed point, never going back. (<chrono> cannot be compiled to Shift_JIS: one of its
// literals is a micro sign.)
std::uint64_t steady_milliseconds();

// A standard stream as the console sees it. A pipe, a file or a memory stream takes the bytes exactly as they
// are written (on Windows each LF as CR LF, as there in text mode). A terminal (a console on Windows) may want
// them in another encoding: a POSIX terminal gets the program's text in its locale's character set (UTF-8 under
// the C and POSIX locales; as it is under Shift_JIS), and a Windows console gets all text as UTF-16 through
// WriteConsoleW, so it reads right whatever the console's code page is.
class ConsoleStream {
 public:
  // At most this many bytes of the terminal's form for each byte of text (a half-width katakana, one byte in
  // Shift_JIS, takes four in GB18030).
  static constexpr std::size_t growth = 4;

  explicit ConsoleStream(std::FILE* stream);
  ~ConsoleStream();
  ConsoleStream(const ConsoleStream&) = delete;
  ConsoleStream& operator=(const ConsoleStream&) = delete;

  bool is_terminal() const { return terminal_; }
  // True when text must pass through convert() before write().
  bool converts() const { return converts_; }
  // Puts `text` in the terminal's form at `out` (room for growth * text.size() bytes) and returns the end of
  // what it put there. A byte that is no character of the text's encoding shows as U+FFFD on a UTF-8 terminal, as
  // a `?` on a POSIX terminal of another encoding and as the code page's default character on Windows.
  char* convert(std::string_view text, TextKind kind, char* out);
  // Hands bytes to the stream: as they are, or (when converts()) as made by convert().
  void write(const char* data, std::size_t n);

 private:
  std::FILE* stream_;
  bool terminal_ = false;
  bool converts_ = false;
#if defined(_WIN32)
  void* console_ = nullptr;        // the console's HANDLE, which WriteConsoleW writes to
  bool widens_line_ends_ = false;  // a pipe or a file that the C runtime had in text mode: LF is written as CR LF
#else
  void* converter_ = nullptr;  // the iconv_t from code page 932 to the terminal's encoding
  bool to_utf8_ = false;       // that encoding is UTF-8
#endif
};

}  // namespace wavcsv::platform
