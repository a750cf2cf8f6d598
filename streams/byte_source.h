// Where a reader's bytes come from: a file, memory, another reader, or a decoder that reads one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace wavcsv {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Like fread: up to `n` bytes at `out`, fewer only at the end of the source.
  virtual std::size_t read(std::uint8_t* out, std::size_t n) = 0;
};

// A C stream, closed by its owner.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(std::FILE* file = nullptr) : file_(file) {}
  std::size_t read(std::uint8_t* out, std::size_t n) override { return std::fread(out, 1, n, file_); }
  std::FILE* file() const { return file_; }

 private:
  std::FILE* file_;
};

// Bytes in memory, which stay where they are while they are read.
class MemorySource final : public ByteSource {
 public:
  MemorySource(const std::uint8_t* data, std::size_t size) : next_(data), end_(data + size) {}
  std::size_t read(std::uint8_t* out, std::size_t n) override {
    std::size_t left = static_cast<std::size_t>(end_ - next_);
    if (n > left) n = left;
    if (n > 0) std::memcpy(out, next_, n);
    next_ += n;
    return n;
  }

 private:
  const std::uint8_t* next_;
  const std::uint8_t* end_;
};

}  // namespace wavcsv
