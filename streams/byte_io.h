// Block-buffered input from a byte source and output to a C stream.
//
// The sample loops work directly on the buffers: a reader exposes the bytes it holds, a writer hands out room
// for a whole block of lines at once, so the loops carry no per-byte I/O branch. Write errors are sticky and
// surface at the next flush or at close, where the caller checks them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "streams/byte_source.h"

namespace wavcsv {

// The copy loop of every buffered writer: puts `n` bytes at `next` in a block that ends at `limit`, calling
// `hand_on` (which empties the block and moves `next` back to its start) whenever the block is full.
template <typename HandOn>
void copy_into_block(char*& next, const char* limit, const char* data, std::size_t n, HandOn&& hand_on) {
  while (n > 0) {
    std::size_t free = static_cast<std::size_t>(limit - next);
    if (free == 0) {
      hand_on();
      continue;
    }
    std::size_t part = n < free ? n : free;
    std::memcpy(next, data, part);
    next += part;
    data += part;
    n -= part;
  }
}

// A large buffer that starts on a page boundary: the kernel copies file data into and out of such a buffer
// several times faster than into one that starts a few bytes into a page.
class PageBuffer {
 public:
  static constexpr std::size_t page = 4096;
  explicit PageBuffer(std::size_t size)
      : raw_(new std::uint8_t[size + page]),
        data_(raw_.get() + (page - reinterpret_cast<std::uintptr_t>(raw_.get()) % page) % page) {}
  std::uint8_t* get() const { return data_; }

 private:
  std::unique_ptr<std::uint8_t[]> raw_;
  std::uint8_t* data_;
};

// Reads a byte source block by block and hands out the bytes it holds; what they mean is up to the caller. A block
// reader is a byte source itself, for a reader above it (a decoder, or the reader of a text).
class BlockReader final : public ByteSource {
 public:
  static constexpr std::size_t block_size = std::size_t{1} << 20;
  // The most bytes the reader holds at once: two blocks, for a caller that keeps the last block of the input
  // back while it works on the bytes before it.
  static constexpr std::size_t reach = 2 * block_size;

  BlockReader();
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // Reads `source` from where it stands, which must outlive the reading; the reading starts anew.
  void attach(ByteSource& source);

  const std::uint8_t* pos() const { return pos_; }
  const std::uint8_t* end() const { return end_; }
  std::size_t available() const { return static_cast<std::size_t>(end_ - pos_); }
  void advance_to(const std::uint8_t* p) { pos_ = p; }

  // Keeps the unread bytes and reads more behind them, until at least `wanted` bytes (at most `reach`) are
  // available or the input has ended: fewer only then. Returns the number of bytes available. A read asks the
  // source for the room up to a block, or up to `wanted` when that is more.
  std::size_t fill(std::size_t wanted) { return fill(wanted, block_size); }
  // The next `n` bytes (n at most a block), fewer only at the end of the input, still to be handed out. The source
  // is asked for no more than they lack, so that a look at the start of a pipe waits for no more than it sees.
  std::span<const std::uint8_t> peek(std::size_t n) {
    std::size_t held = std::min(fill(n, n), n);
    return {pos_, held};
  }
  // Reads one byte, refilling as needed; -1 at the end of the input.
  int get() {
    if (pos_ == end_ && fill(1) == 0) return -1;
    return *pos_++;
  }
  int peek() {
    if (pos_ == end_ && fill(1) == 0) return -1;
    return *pos_;
  }

  // As a byte source: the bytes it holds first, then those of its source, straight into the room at `out`.
  std::size_t read(std::uint8_t* out, std::size_t n) override;

 private:
  // As fill(wanted), reading into the room up to `block` bytes, or up to `wanted` when that is more.
  std::size_t fill(std::size_t wanted, std::size_t block);

  ByteSource* source_ = nullptr;
  PageBuffer buffer_;
  const std::uint8_t* pos_;
  const std::uint8_t* end_;
  bool exhausted_ = false;
};

class BlockWriter {
 public:
  static constexpr std::size_t block_size = std::size_t{1} << 20;

  BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;
  ~BlockWriter() { close(); }

  // Writes the stream that fopen has just opened, and closes it.
  void attach(std::FILE* file) { attach_open(file, true); }
  // Writes a stream that was open before (standard output): its first byte lands where its file stands now, and
  // write_at counts from there. The writer closes it unless `closes` is false (it then flushes it at close).
  void attach_open(std::FILE* file, bool closes);

  // Room for at least `n` bytes (n at most a block), flushing first when the buffer cannot take them.
  char* room(std::size_t n) {
    if (static_cast<std::size_t>(limit_ - next_) < n) flush_buffer();
    return next_;
  }
  // Marks the bytes up to `end` (inside the room just handed out) as written.
  void commit(char* end) { next_ = end; }
  void write(const char* data, std::size_t n) {
    copy_into_block(next_, limit_, data, n, [this] { flush_buffer(); });
  }

  // Hands the buffered bytes to the stream and flushes it; false once any write has failed.
  bool flush();
  // True when the stream is a file that can be positioned (a regular file; not a pipe, a device or a file that
  // takes every write at its end).
  bool can_write_at() const;
  // Asks for room for `bytes` more in a regular file, ahead of the writes, where they are reserve_from or more: a
  // smaller file gains nothing by it (and a file system in memory would zero its pages for nothing).
  static constexpr std::uint64_t reserve_from = std::uint64_t{16} << 20;
  void reserve(std::uint64_t bytes);
  // After the buffered bytes, writes `n` bytes over those at `offset` (from the first byte written) of such a
  // file and goes back to its end; false once that or any earlier write has failed.
  bool write_at(std::uint64_t offset, const void* data, std::size_t n);
  // Flushes and closes the stream (or only flushes it, see attach_open); false if that or any earlier write
  // failed. Safe to call twice.
  bool close();
  bool failed() const { return failed_; }

 private:
  void flush_buffer();

  std::FILE* file_ = nullptr;
  bool closes_ = true;
  std::optional<std::uint64_t> origin_;  // where the first byte written lies in the file; none: it cannot be sought
  PageBuffer buffer_;
  char* next_;
  char* limit_;
  bool failed_ = false;
  bool reserved_ = false;  // room was asked for past the end, to be given back at close
};

}  // namespace wavcsv
