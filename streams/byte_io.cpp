// Reading blocks from a byte source, writing blocks to a C stream.
#include "streams/byte_io.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/platform.h"

namespace wavcsv {

// Moves bytes between a source or C stream and callers that work on raw pointers into the buffers.
// In the reader, unread bytes lie from pos_ to end_; fill tops them up, read drains them before
// asking the source, and exhausted_ stops further requests until the next attach. In the writer,
// bytes gather below next_ until flush_buffer hands them on, and failed_ keeps the first failure
// for flush, write_at and close to report.
BlockReader::BlockReader() : buffer_(reach), pos_(buffer_.get()), end_(buffer_.get()) {}

void BlockReader::attach(ByteSource& source) {
  source_ = &source;
  pos_ = buffer_.get();
  end_ = buffer_.get();
  exhausted_ = false;
}

std::size_t BlockReader::fill(std::size_t wanted, std::size_t block) {
  std::size_t have = available();
  if (wanted > reach) wanted = reach;
  if (have >= wanted || exhausted_ || source_ == nullptr) return have;
  std::uint8_t* base = buffer_.get();
  // Moving the unread bytes to the front makes `wanted` fit behind them; pointers taken from pos()
  // earlier no longer hold.
  if (pos_ != base) {
    std::memmove(base, pos_, have);
    pos_ = base;
    end_ = base + have;
  }
  // On an empty reader, peek(12) makes this 12 and fill(1) a whole block. It is at least `wanted`,
  // so the loop never requests 0 bytes and a 0 answer means the end.
  const std::size_t room = wanted > block ? wanted : block;
  while (have < wanted && !exhausted_) {
    std::size_t got = source_->read(base + have, room - have);
    have += got;
    if (got == 0) exhausted_ = true;
  }
  end_ = base + have;
  return have;
}

std::size_t BlockReader::read(std::uint8_t* out, std::size_t n) {
  std::size_t held = std::min(n, available());
  std::memcpy(out, pos_, held);
  pos_ += held;
  if (held == n || exhausted_ || source_ == nullptr) return held;
  std::size_t got = source_->read(out + held, n - held);
  if (got < n - held) exhausted_ = true;
  return held + got;
}

BlockWriter::BlockWriter()
    : buffer_(block_size),
      next_(reinterpret_cast<char*>(buffer_.get())),
      limit_(reinterpret_cast<char*>(buffer_.get()) + block_size) {}

void BlockWriter::flush_buffer() {
  char* start = reinterpret_cast<char*>(buffer_.get());
  std::size_t n = static_cast<std::size_t>(next_ - start);
  if (n > 0 && file_ != nullptr && !failed_ && std::fwrite(start, 1, n, file_) != n) failed_ = true;
  // Reset even after a failure, dropping the bytes, so that room() and write() still find space.
  next_ = start;
}

bool BlockWriter::flush() {
  flush_buffer();
  if (file_ != nullptr && !failed_ && std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

void BlockWriter::attach_open(std::FILE* file, bool closes) {
  file_ = file;
  closes_ = closes;
  origin_ = platform::write_origin(file);
}

void BlockWriter::reserve(std::uint64_t bytes) {
  if (file_ == nullptr || bytes < reserve_from) return;
  platform::reserve_room(file_, bytes);
  reserved_ = true;
}

bool BlockWriter::can_write_at() const { return file_ != nullptr && origin_.has_value(); }

bool BlockWriter::write_at(std::uint64_t offset, const void* data, std::size_t n) {
  // The buffered bytes must reach the file before the position leaves its end.
  if (!flush() || file_ == nullptr || !origin_) return false;
  std::uint64_t at = *origin_ + offset;
  if (at > static_cast<std::uint64_t>(LONG_MAX) || std::fseek(file_, static_cast<long>(at), SEEK_SET) != 0 ||
      std::fwrite(data, 1, n, file_) != n || std::fseek(file_, 0, SEEK_END) != 0)
    failed_ = true;
  return !failed_;
}

bool BlockWriter::close() {
  if (file_ == nullptr) return !failed_;
  flush();
  // Needs the stream still open, with its last bytes already flushed.
  if (reserved_) platform::release_room(file_);
  reserved_ = false;
  if (closes_ && std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace wavcsv
