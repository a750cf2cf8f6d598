// The running sample number as "%7d\r" texts, made a block at a time with word stores: no formatting per sample.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vastik {

// The number of the last sample counted (0 before the first) and its text.
class Counter {
 public:
  // Bytes that one text may take in a buffer: put() touches this many, and advances by the text's length only.
  static constexpr std::size_t stride = 16;
  // The columns of the text ("%7d").
  static constexpr std::size_t columns = 7;

  // Writes the texts of the next `n` numbers at `out`, one after the other, and moves to the last of them;
  // `stride` bytes a number must be writable there. Returns the end of what it wrote.
  //
  // The numbers from one multiple of 10,000,000 to the next share the digits in front of their last seven, and
  // those last seven columns and the CR are one 64-bit word: each text is one store of the word (below
  // 10,000,000, where the text is the word alone) or two (the leading digits, then the word over their end).
  // A whole ten is ten copies of the word, each then with its last digit, and the word of the next ten is one
  // add: the tens digit up by one, or the hundreds up and the tens back to 0.
  char* put(char* out, std::uint32_t n) {
    while (n > 0) {
      std::uint32_t first = number_ + 1;
      std::uint32_t run = std::min(n, ten_million - first % ten_million);
      std::uint32_t leading = first / ten_million;  // the digits in front of the last seven
      if (leading == 0)
        out = put_run<0>(out, first, run);
      else if (leading < 10)
        out = put_run<1>(out, first, run);
      else if (leading < 100)
        out = put_run<2>(out, first, run);
      else
        out = put_run<3>(out, first, run);
      number_ += run;
      n -= run;
    }
    length_ = format(number_, text_);
    return out;
  }

  // Moves `n` numbers on without writing their texts.
  void skip(std::uint32_t n) {
    number_ += n;
    length_ = format(number_, text_);
  }

  // Writes the text of the current number at `out` and stays there; `stride` bytes must be writable there.
  // Returns the end of the text.
  char* put_current(char* out) const {
    std::memcpy(out, text_, stride);
    return out + length_;
  }

  std::uint32_t number() const { return number_; }

 private:
  static constexpr std::uint32_t ten_million = 10000000;

  // "%7d\r" of `number` at `text`; returns its length.
  static std::size_t format(std::uint32_t number, char* text) {
    char digits[10];
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    std::size_t width = std::max(count, columns);
    std::memset(text, ' ', width - count);
    for (std::size_t i = 0; i < count; ++i) text[width - 1 - i] = digits[i];
    text[width] = '\r';
    return width + 1;
  }

  static std::uint64_t word_at(const char* bytes) {
    std::uint64_t w;
    std::memcpy(&w, bytes, 8);
    return w;
  }
  // Adding this to a word raises its byte `at` by one, whatever the byte order of the machine.
  static std::uint64_t one_at(std::size_t at) {
    char bytes[8] = {};
    bytes[at] = 1;
    return word_at(bytes);
  }

  // The words of a text with `lead_digits` digits in front of its last seven columns: its first eight bytes, and its
  // last eight (those columns and the CR).
  template <unsigned lead_digits>
  struct Words {
    explicit Words(std::uint32_t number) {
      char text[stride];
      format(number, text);
      first = word_at(text);
      last = word_at(text + lead_digits);
    }
    // Writes the text at `out`.
    void put(char* out) const {
      if constexpr (lead_digits > 0) std::memcpy(out, &first, 8);
      std::memcpy(out + lead_digits, &last, 8);
    }
    std::uint64_t first;
    std::uint64_t last;
  };

  // The texts of the `n` numbers from `first` on, all with `lead_digits` digits in front of their last seven columns.
  template <unsigned lead_digits>
  static char* put_run(char* out, std::uint32_t first, std::uint32_t n) {
    constexpr std::size_t length = lead_digits + columns + 1;
    // The last eight bytes of a text are its last seven columns and the CR.
    const std::uint64_t ones = one_at(6);
    const std::uint64_t tens = one_at(5);
    // Up to the first number that ends in 0.
    std::uint32_t head = std::min(n, (10 - first % 10) % 10);
    Words<lead_digits> w(first);
    for (std::uint32_t k = 0; k < head; ++k) {
      w.put(out);
      out += length;
      w.last += ones;
    }
    std::uint32_t at = first + head;  // the next number, one that ends in 0
    std::uint32_t decades = (n - head) / 10;
    if (decades > 0) {
      w = Words<lead_digits>(at);
      // The tens to come before the tens digit is a 9; then those before the hundreds digit is (below 100 the
      // hundreds column is a blank, and the word of the next ten is made anew).
      std::uint32_t tens_left = 9 - at / 10 % 10;
      std::uint32_t hundreds_left = lead_digits == 0 && at < 100 ? 0 : 9 - at / 100 % 10;
      for (;;) {
        std::uint32_t now = std::min(decades, tens_left + 1);
        for (std::uint32_t d = now; d > 0; --d) {
          for (unsigned j = 0; j < 10; ++j) w.put(out + length * j);
          for (unsigned j = 1; j < 10; ++j) out[length * j + length - 2] = static_cast<char>('0' + j);
          out += 10 * length;
          w.last += tens;
        }
        at += 10 * now;
        decades -= now;
        if (decades == 0) break;
        // The tens digit went past 9: it becomes a 0, and the hundreds digit goes up by one.
        if (hundreds_left != 0) {
          w.last += one_at(4) - 10 * tens;
          --hundreds_left;
        } else {
          w = Words<lead_digits>(at);
          hundreds_left = 9 - at / 100 % 10;
        }
        tens_left = 9;
      }
    }
    if (at != first + n) w = Words<lead_digits>(at);
    for (; at != first + n; ++at) {
      w.put(out);
      out += length;
      w.last += ones;
    }
    return out;
  }

  std::uint32_t number_ = 0;
  char text_[stride] = {' ', ' ', ' ', ' ', ' ', ' ', '0', '\r'};
  std::size_t length_ = 8;
};

}  // namespace vastik
