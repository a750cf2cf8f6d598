// The running sample number as "%7d\r", kept as text and counted up in place: no formatting per sample.
#pragma once

#include <cstddef>
#include <cstring>

namespace vastik {

class Counter {
 public:
  // Bytes that one put() may touch; it advances by length() only.
  static constexpr std::size_t stride = 16;

  Counter() { std::memcpy(text_, "      1\r", 8); }

  const char* text() const { return text_; }
  std::size_t length() const { return length_; }

  // Writes the current number at `out` and moves to the next one. `stride` bytes must be writable there.
  char* put(char* out) {
    std::memcpy(out, text_, stride);
    char* end = out + length_;
    char& last = text_[length_ - 2];
    if (last != '9') {
      ++last;
    } else {
      carry();
    }
    return end;
  }

 private:
  void carry() {
    std::size_t i = length_ - 2;
    for (;;) {
      if (text_[i] == '9') {
        text_[i] = '0';
        if (i == 0) break;
        --i;
        continue;
      }
      text_[i] = text_[i] == ' ' ? '1' : static_cast<char>(text_[i] + 1);
      return;
    }
    // Every column was a 9: the number grows by a digit.
    std::memmove(text_ + 1, text_, length_);
    text_[0] = '1';
    ++length_;
  }

  char text_[stride + 1] = {};
  std::size_t length_ = 8;
};

}  // namespace vastik
