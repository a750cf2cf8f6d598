// The console's two buffered streams: the switch between them, the texts in the terminal's form, the pause.
#include "console/console.h"

#include <cstdarg>
#include <cstring>

#include "streams/byte_io.h"

namespace wavcsv {

using platform::ConsoleStream;
using platform::TextKind;

Console::Stream::Stream(std::FILE* stream)
    : file(stream), sink(stream), buffer(new char[block_size]), next(buffer.get()), limit(buffer.get() + block_size) {}

namespace {

// Who sees the progress texts written to `stream`.
Console::ProgressSight sight_of(const ConsoleStream& sink, std::FILE* stream) {
  if (sink.is_terminal()) return Console::ProgressSight::when_drawn;
  return platform::is_null_device(stream) ? Console::ProgressSight::none : Console::ProgressSight::every_text;
}

}  // namespace

Console::Console(std::FILE* in, std::FILE* out, std::FILE* err)
    : in_(in),
      standard_output_(out),
      standard_error_(err),
      progress_sight_(sight_of(standard_error_.sink, err)),
      progress_(platform::steady_milliseconds()) {}

Console::~Console() { flush(); }

void Console::drain(Stream& stream) {
  if (&stream == &standard_error_) put_progress();
  std::size_t n = static_cast<std::size_t>(stream.next - stream.buffer.get());
  if (n > 0) stream.sink.write(stream.buffer.get(), n);
  std::fflush(stream.file);
  stream.next = stream.buffer.get();
}

void Console::put_progress() {
  // Taken first: the write below finds nothing kept when it drains.
  std::string_view text = progress_.take();
  if (!text.empty()) write(standard_error_, text, TextKind::program);
}

bool Console::output_written() {
  flush();
  return std::ferror(standard_output_.file) == 0;
}

void Console::switch_to(Stream& stream) {
  if (current_ != &stream) {
    if (current_ != nullptr) drain(*current_);
    current_ = &stream;
  }
}

void Console::write(Stream& stream, std::string_view text, TextKind kind) {
  switch_to(stream);
  if (&stream == &standard_error_) {
    put_progress();  // the progress text kept comes before this one
    if (!text.empty()) error_line_ended_ = text.back() == '\n';
  }
  if (!stream.sink.converts()) {
    copy_into_block(stream.next, stream.limit, text.data(), text.size(), [this, &stream] { drain(stream); });
    return;
  }
  // Each piece and its terminal form fit in a block. The programs' texts are far shorter than a piece, so no
  // character is ever cut in two.
  constexpr std::size_t piece = block_size / ConsoleStream::growth;
  while (!text.empty()) {
    std::string_view part = text.substr(0, piece);
    if (static_cast<std::size_t>(stream.limit - stream.next) < ConsoleStream::growth * part.size()) drain(stream);
    stream.next = stream.sink.convert(part, kind, stream.next);
    text.remove_prefix(part.size());
  }
}

void Console::text_with_name(To to, std::string_view text, const FileName& name) {
  Stream& s = stream(to);
  std::size_t at = text.find("%s");
  if (at == std::string_view::npos) {
    write(s, text, TextKind::program);
    return;
  }
  write(s, text.substr(0, at), TextKind::program);
  write(s, s.sink.converts() ? platform::console_form(name) : std::string_view(name.bytes), TextKind::name);
  write(s, text.substr(at + 2), TextKind::program);
}

char* Console::progress_room(std::size_t n) {
  Stream& s = standard_error_;
  switch_to(s);
  if (static_cast<std::size_t>(s.limit - s.next) < n) drain(s);
  return s.next;
}

// On a terminal the text is kept out of the buffer until the screen is drawn, in the place of the one kept
// before it, which it covers: the screen ends the same.
void Console::progress_commit(char* end) {
  Stream& s = standard_error_;
  if (!s.sink.is_terminal()) {
    s.next = end;
    return;
  }
  if (end == s.next) return;
  progress_.keep(s.next, end);
  // The screen is drawn when it is due: the one place that reads the clock.
  if (progress_.due(platform::steady_milliseconds())) drain(s);
}

void Console::end_progress() {
  if (standard_error_.sink.is_terminal()) write(standard_error_, "\n", TextKind::program);
}

void Console::writef(Stream& stream, const char* pattern, std::va_list args) {
  char text[1024];
  int n = std::vsnprintf(text, sizeof text, pattern, args);
  if (n > 0)
    write(stream, std::string_view(text, static_cast<std::size_t>(n) < sizeof text ? n : sizeof text - 1),
          TextKind::program);
}

void Console::out_printf(const char* pattern, ...) {
  std::va_list args;
  va_start(args, pattern);
  writef(*output_, pattern, args);
  va_end(args);
}

void Console::err_printf(const char* pattern, ...) {
  std::va_list args;
  va_start(args, pattern);
  writef(standard_error_, pattern, args);
  va_end(args);
}

void Console::send_output_to_error() {
  flush();
  output_ = &standard_error_;
}

void Console::flush() {
  if (output_ == &standard_output_) drain(standard_output_);
  drain(standard_error_);
  current_ = nullptr;
}

void Console::pause() {
  flush();
  bool got_no_line_end = !platform::pause_waits(in_, standard_error_.file) || std::getc(in_) == EOF;
  if (got_no_line_end && standard_error_.sink.is_terminal() && !error_line_ended_) {
    write(standard_error_, "\n", TextKind::program);
    flush();
  }
}

}  // namespace wavcsv
