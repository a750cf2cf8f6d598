// The one place where console text leaves a program.
//
// Standard output and standard error each get a large buffer. Whenever the program moves from one stream to
// the other, the stream it leaves is flushed, and both are flushed before every read from standard input, so
// a console shows the texts in the order the program wrote them while the sample counter still costs no
// system call per sample.
//
// A pipe or a file gets every byte exactly as written. A terminal gets the same screen by fewer or other
// bytes: the program's texts in the terminal's encoding (file names as they are), and of the progress texts
// only the last one, drawn about ten times a second and always before anything else is shown. A terminal's
// progress texts may also be widened to the columns the program asks for, and a line end follows the last one,
// so that the final count is not covered by the text that comes after it. The progress texts that nobody sees
// (those a terminal would not draw, all of them on the null device) need not be made at all.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "console/progress_coalescing.h"
#include "platform/platform.h"
#include "text/pattern.h"

#if defined(__GNUC__)
#define WAVCSV_PRINTF(pattern_index, first_arg) __attribute__((format(printf, pattern_index, first_arg)))
#else
#define WAVCSV_PRINTF(pattern_index, first_arg)
#endif

namespace wavcsv {

class Console {
 public:
  static constexpr std::size_t block_size = std::size_t{1} << 20;
  enum class To : std::uint8_t { output, error };

  Console(std::FILE* in, std::FILE* out, std::FILE* err);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The program's own texts (Shift_JIS).
  void out(std::string_view text) { write(*output_, text, platform::TextKind::program); }
  void err(std::string_view text) { write(standard_error_, text, platform::TextKind::program); }
  // printf-style texts; the bytes are written as printf makes them, zero bytes from %c included.
  void out_printf(const char* pattern, ...) WAVCSV_PRINTF(2, 3);
  void err_printf(const char* pattern, ...) WAVCSV_PRINTF(2, 3);
  // The same for a checked pattern, whose arguments must be of the types it takes (text/pattern.h).
  template <typename... Args, typename... Given>
  requires fits_pattern<Pattern<Args...>, Given...>
  void outf(const Pattern<Args...>& pattern, Given... given) {
    out_printf(pattern.text(), static_cast<Args>(given)...);
  }
  template <typename... Args, typename... Given>
  requires fits_pattern<Pattern<Args...>, Given...>
  void errf(const Pattern<Args...>& pattern, Given... given) {
    err_printf(pattern.text(), static_cast<Args>(given)...);
  }
  // A program text whose first "%s" stands for a file name: a pipe or a file gets the name's bytes as they are,
  // a console the name in its console_form().
  void text_with_name(To to, std::string_view text, const FileName& name);

  // Progress on standard error: texts that each end in a CR and cover the one before them on the console line
  // (the sample counter). Room for `n` more bytes of them (n at most a block), then the end of what was put
  // there. Each text is at most 32 bytes; a terminal is given one text at a time.
  char* progress_room(std::size_t n);
  void progress_commit(char* end);
  // Who sees the progress texts: a pipe or a file takes every one; a terminal shows the latest one whenever its
  // screen is drawn, which the console decides; nobody sees those written to the null device. The texts that
  // nobody sees need not be made.
  enum class ProgressSight : std::uint8_t { every_text, when_drawn, none };
  ProgressSight progress_sight() const { return progress_sight_; }
  // On a terminal the progress texts to come are shown right-aligned in `columns` columns at least: a shorter
  // one gets blanks before it. Pipes and files keep their bytes.
  void align_progress(std::size_t columns) { progress_.align(columns); }
  // On a terminal, a line end after the last progress text: the final count stays on the screen and the next
  // text starts on a line of its own. Pipes and files get nothing.
  void end_progress();
  bool error_is_terminal() const { return standard_error_.sink.is_terminal(); }

  // From here on the texts for standard output go to standard error, in the order they are written, and
  // standard output is neither written nor flushed again: it carries the program's data, and is closed with it.
  void send_output_to_error();

  void flush();
  // Flushes, then tells whether every byte written to standard output so far has reached it (the answer to
  // --help or --version is the whole result of such a run).
  bool output_written();
  // Reads one byte from standard input and drops it (nothing happens at the end of the input). A terminal input
  // is read only where the pause can be answered (platform::pause_waits); otherwise the pause goes on at once.
  // On a terminal standard error a pause that got no line end (it did not wait, or the input ended) is followed
  // by one, unless its text ended in one, so that the shell's prompt starts on a line of its own.
  void pause();
  std::FILE* input() const { return in_; }

 private:
  struct Stream {
    explicit Stream(std::FILE* stream);
    std::FILE* file;
    platform::ConsoleStream sink;  // where the buffer's bytes go: as they are, or in a terminal's form
    std::unique_ptr<char[]> buffer;
    char* next;
    char* limit;
  };
  Stream& stream(To to) { return to == To::output ? *output_ : standard_error_; }
  void write(Stream& stream, std::string_view text, platform::TextKind kind);
  void writef(Stream& stream, const char* pattern, std::va_list args) WAVCSV_PRINTF(3, 0);
  void switch_to(Stream& stream);
  void drain(Stream& stream);
  // On a terminal: the progress text kept, into standard error's buffer.
  void put_progress();

  std::FILE* in_;
  Stream standard_output_;
  Stream standard_error_;
  Stream* output_ = &standard_output_;  // where the texts for standard output go
  Stream* current_ = nullptr;
  ProgressSight progress_sight_;
  // On a terminal: whether the last text written to standard error ended in a line end.
  bool error_line_ended_ = true;
  // On a terminal: the latest progress text on standard error, kept until the screen is drawn or something else
  // is written there, so that the next one replaces it instead of following it.
  ProgressCoalescing progress_;
};

}  // namespace wavcsv
