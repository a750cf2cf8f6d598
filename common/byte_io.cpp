#include "byte_io.h"

#include <cstring>

namespace common {

BlockReader::BlockReader()
    : buffer_(block_size + slack), pos_(buffer_.get()), end_(buffer_.get()) {}

void BlockReader::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  exhausted_ = true;
}

std::size_t BlockReader::fill(std::size_t wanted) {
  std::size_t have = available();
  if (wanted > block_size) wanted = block_size;
  if (have >= wanted || exhausted_ || file_ == nullptr) return have;
  std::uint8_t* base = buffer_.get();
  if (pos_ != base) {
    std::memmove(base, pos_, have);
    pos_ = base;
    end_ = base + have;
  }
  while (have < wanted && !exhausted_) {
    std::size_t got = std::fread(base + have, 1, block_size - have, file_);
    have += got;
    if (got == 0) exhausted_ = true;
  }
  end_ = base + have;
  std::memset(base + have, 0, slack);
  return have;
}

BlockWriter::BlockWriter()
    : buffer_(block_size),
      next_(reinterpret_cast<char*>(buffer_.get())),
      limit_(reinterpret_cast<char*>(buffer_.get()) + block_size) {}

void BlockWriter::flush_buffer() {
  char* start = reinterpret_cast<char*>(buffer_.get());
  std::size_t n = static_cast<std::size_t>(next_ - start);
  if (n > 0 && file_ != nullptr && !failed_ && std::fwrite(start, 1, n, file_) != n) failed_ = true;
  next_ = start;
}

bool BlockWriter::flush() {
  flush_buffer();
  if (file_ != nullptr && !failed_ && std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

bool BlockWriter::close() {
  if (file_ == nullptr) return !failed_;
  flush();
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace common
