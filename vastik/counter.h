// The running sample number as "%7d\r", kept as text and counted up in place: no formatting per sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vastik {

class Counter {
 public:
  // Bytes that one put() may touch; it advances by the length of the text only.
  static constexpr std::size_t stride = 16;
  // The columns of the text ("%7d"); below first_long the text is these columns and a CR: one 64-bit word (see
  // word()).
  static constexpr std::size_t columns = 7;
  static constexpr std::uint32_t first_long = 10000000;

  // Writes the current number at `out` and moves to the next one; `stride` bytes must be writable there.
  char* put(char* out) {
    std::memcpy(out, text_, stride);
    char* end = out + length_;
    count_up(text_, length_);
    return end;
  }

  // The text as one word while the number is below first_long; storing the word writes the text.
  std::uint64_t word() const {
    std::uint64_t w;
    std::memcpy(&w, text_, 8);
    return w;
  }
  void set_word(std::uint64_t w) { std::memcpy(text_, &w, 8); }
  unsigned last_digit() const { return static_cast<unsigned>(text_[length_ - 2] - '0'); }
  // Adding this to the word raises its last digit by one, whatever the byte order of the machine.
  static std::uint64_t last_digit_step() {
    char step[8] = {0, 0, 0, 0, 0, 0, 1, 0};
    std::uint64_t w;
    std::memcpy(&w, step, 8);
    return w;
  }
  // The word of the next number after one that ends in 9.
  static std::uint64_t carried(std::uint64_t w) {
    char text[stride + 1] = {};
    std::memcpy(text, &w, 8);
    std::size_t length = 8;
    count_up(text, length);
    std::memcpy(&w, text, 8);
    return w;
  }

 private:
  static void count_up(char* text, std::size_t& length) {
    std::size_t i = length - 2;
    for (;;) {
      if (text[i] != '9') {
        text[i] = text[i] == ' ' ? '1' : static_cast<char>(text[i] + 1);
        return;
      }
      text[i] = '0';
      if (i == 0) break;
      --i;
    }
    // Every column was a 9: the number grows by a digit.
    std::memmove(text + 1, text, length);
    text[0] = '1';
    ++length;
  }

  char text_[stride + 1] = {' ', ' ', ' ', ' ', ' ', ' ', '1', '\r'};
  std::size_t length_ = 8;
};

}  // namespace vastik
