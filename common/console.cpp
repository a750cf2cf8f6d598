/*
 * Collects console text in one buffer per stream and hands it on in the order it was written. Each
 * way of adding text goes through switch_to, which drains the stream being left, so only current_
 * can hold unsent text.
 */
#include "console.h"

#include <cstdarg>
#include <cstring>

namespace common {
Console::Console(std::FILE* in, std::FILE* out, std::FILE* err)
    : in_(in),
      standard_output_{out, std::unique_ptr<char[]>(new char[block_size]), nullptr, nullptr},
      standard_error_{err, std::unique_ptr<char[]>(new char[block_size]), nullptr, nullptr} {
  for (Stream* s : {&standard_output_, &standard_error_}) {
    s->next = s->buffer.get();
    s->limit = s->buffer.get() + block_size;
  }
}

// The streams are flushed but not closed, so they must outlive this object.
Console::~Console() { flush(); }

void Console::drain(Stream& stream) {
  std::size_t n = static_cast<std::size_t>(stream.next - stream.buffer.get());
  if (n > 0) std::fwrite(stream.buffer.get(), 1, n, stream.file);
  std::fflush(stream.file);
  stream.next = stream.buffer.get();
}

void Console::switch_to(Stream& stream) {
  if (current_ != &stream) {
    if (current_ != nullptr) drain(*current_);
    current_ = &stream;
  }
}

void Console::write(Stream& stream, std::string_view text) {
  switch_to(stream);
  while (!text.empty()) {
    std::size_t free = static_cast<std::size_t>(stream.limit - stream.next);
    // Text longer than the free room goes in pieces: with 10 bytes free, 25 bytes are split into
    // 10, a drain, and 15.
    if (free == 0) {
      drain(stream);
      continue;
    }
    std::size_t part = text.size() < free ? text.size() : free;
    std::memcpy(stream.next, text.data(), part);
    stream.next += part;
    text.remove_prefix(part);
  }
}

char* Console::err_room(std::size_t n) {
  switch_to(standard_error_);
  // A drain frees exactly one block, hence the limit on n. Bytes put at the returned place count
  // only once err_commit has moved next past them.
  if (static_cast<std::size_t>(standard_error_.limit - standard_error_.next) < n) drain(standard_error_);
  return standard_error_.next;
}

void Console::writef(Stream& stream, const char* format, std::va_list args) {
  char text[1024];
  int n = std::vsnprintf(text, sizeof text, format, args);
  // vsnprintf returns the untruncated length, so a 1500-byte result is cut to the 1023 bytes that
  // fit before the terminator. A negative result writes nothing.
  if (n > 0) write(stream, std::string_view(text, static_cast<std::size_t>(n) < sizeof text ? n : sizeof text - 1));
}

void Console::outf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  writef(standard_output_, format, args);
  va_end(args);
}

void Console::errf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  writef(standard_error_, format, args);
  va_end(args);
}

void Console::flush() {
  drain(standard_output_);
  drain(standard_error_);
  current_ = nullptr;
}

void Console::pause() {
  flush();
  std::getc(in_);
}

}  // namespace common
