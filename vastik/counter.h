// The running sample number as "%7d\r", kept as text and counted up in place: no printf per sample.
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
  // put_short()).
  static constexpr std::size_t columns = 7;
  static constexpr std::uint32_t first_long = 10000000;

  // Writes the current number at `out` and moves to the next one; `stride` bytes must be writable there.
  char* put(char* out) {
    std::memcpy(out, text_, stride);
    char* end = out + length_;
    count_up(text_, length_);
    return end;
  }

  // Writes the `n` numbers from the current one on, each in 8 bytes at `out`, and moves past them; the last of
  // them must be below first_long. Returns the end of what it wrote.
  //
  // Below 10,000,000 the text "%7d\r" is exactly eight bytes, one word, which stays in a register: each counter
  // is one 8-byte store and counting up is one add (a carry only every tenth number), with no branch on the
  // number of digits; a whole ten from 0 to 9 is ten copies of the word, each then with its last digit.
  char* put_short(char* out, std::uint32_t n) {
    std::uint64_t w = word();
    unsigned digit = last_digit();
    const std::uint64_t step = last_digit_step();
    std::uint32_t k = 0;
    auto put_one = [&] {
      std::memcpy(out, &w, 8);
      out += 8;
      if (++digit != 10) {
        w += step;
      } else {
        w = carried(w);
        digit = 0;
      }
    };
    for (; k < n && digit != 0; ++k) put_one();
    for (; k + 10 <= n; k += 10) {
      for (unsigned j = 0; j < 10; ++j) std::memcpy(out + 8 * j, &w, 8);
      for (unsigned j = 1; j < 10; ++j) out[8 * j + 6] = static_cast<char>('0' + j);
      out += 80;
      w = next_decade(w);
    }
    for (; k < n; ++k) put_one();
    set_word(w);
    return out;
  }

 private:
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
  // The word of the number ten on from `w`, whose last digit is 0: the tens digit goes up by one, unless it is a
  // 9 and carries.
  static std::uint64_t next_decade(std::uint64_t w) {
    char text[8];
    std::memcpy(text, &w, 8);
    if (text[5] >= '0' && text[5] <= '8') {
      // Adding this raises the tens digit by one, whatever the byte order of the machine.
      const char step[8] = {0, 0, 0, 0, 0, 1, 0, 0};
      std::uint64_t tens;
      std::memcpy(&tens, step, 8);
      return w + tens;
    }
    return carried(w + 9 * last_digit_step());
  }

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
