// Where a reader's bytes come from: a file, memory, or a decoder that reads another source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

namespace wavcsv {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Like fread: up to `n` bytes at `out`, fewer only at the end of the source.
  virtual std::size_t read(std::uint8_t* out, std::size_t n) = 0;
  // Hands out the rest, after the `consumed` bytes read so far, exactly as it stands: a text-mode stream (on
  // Windows) stops taking CR LF pairs and the 0x1A byte as text. Any other source does so already.
  virtual void read_rest_as_bytes(std::size_t consumed) { static_cast<void>(consumed); }
};

// A C stream, closed by its owner. Its first bytes may be looked at before anything is read: a pipe, which
// cannot be read twice, hands them out again as its first ones.
class FileSource final : public ByteSource {
 public:
  static constexpr std::size_t look_capacity = 16;

  explicit FileSource(std::FILE* file = nullptr) : file_(file) {}
  std::size_t read(std::uint8_t* out, std::size_t n) override {
    if (ahead_next_ == ahead_end_) return std::fread(out, 1, n, file_);
    return read_after_look(out, n);
  }
  void read_rest_as_bytes(std::size_t consumed) override;
  std::FILE* file() const { return file_; }
  // Before anything is read: up to `n` (at most look_capacity) of the stream's first bytes as they are, fewer
  // when the stream is shorter. They are still the first bytes that read() hands out.
  std::span<const std::uint8_t> look_at_start(std::size_t n);

 private:
  std::size_t read_after_look(std::uint8_t* out, std::size_t n);

  std::FILE* file_;
  std::uint8_t looked_[look_capacity] = {};
  std::size_t looked_size_ = 0;
  // Of the bytes looked at, those read() still hands out before the stream's own (none when the stream went
  // back to its start to read them again).
  std::size_t ahead_next_ = 0;
  std::size_t ahead_end_ = 0;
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
