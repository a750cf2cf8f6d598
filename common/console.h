// The one place where console text leaves a program.
//
// Standard output and standard error each get a large buffer. Whenever the program moves from one stream to
// the other, the stream it leaves is flushed, and both are flushed before every read from standard input, so
// a console shows the texts in the order the program wrote them while the sample counter still costs no
// system call per sample.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

#if defined(__GNUC__)
#define WAVCSV_PRINTF(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))
#else
#define WAVCSV_PRINTF(format_index, first_arg)
#endif

namespace common {

class Console {
 public:
  static constexpr std::size_t block_size = std::size_t{1} << 20;

  Console(std::FILE* in, std::FILE* out, std::FILE* err);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void out(std::string_view text) { write(standard_output_, text); }
  void err(std::string_view text) { write(standard_error_, text); }
  // printf-style texts; the bytes are written as formatted, zero bytes from %c included.
  void outf(const char* format, ...) WAVCSV_PRINTF(2, 3);
  void errf(const char* format, ...) WAVCSV_PRINTF(2, 3);

  // Room for `n` more bytes of standard error (n at most a block), for the sample counter.
  char* err_room(std::size_t n);
  void err_commit(char* end) { standard_error_.next = end; }

  void flush();
  // Reads one byte from standard input and drops it (nothing happens at the end of the input).
  void pause();
  std::FILE* input() const { return in_; }

 private:
  struct Stream {
    std::FILE* file;
    std::unique_ptr<char[]> buffer;
    char* next;
    char* limit;
  };
  void write(Stream& stream, std::string_view text);
  void writef(Stream& stream, const char* format, std::va_list args) WAVCSV_PRINTF(3, 0);
  void switch_to(Stream& stream);
  static void drain(Stream& stream);

  std::FILE* in_;
  Stream standard_output_;
  Stream standard_error_;
  Stream* current_ = nullptr;
};

}  // namespace common
