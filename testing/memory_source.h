// Bytes in memory as a byte source, for the tests and the fuzz targets that read an input from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "streams/byte_source.h"

namespace testing_support {

// Bytes in memory, which stay where they are while they are read.
class MemorySource final : public wavcsv::ByteSource {
 public:
  MemorySource(const std::uint8_t* data, std::size_t size) : next_(data), end_(data + size) {}
  explicit MemorySource(std::string_view bytes)
      : MemorySource(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) {}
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

}  // namespace testing_support
