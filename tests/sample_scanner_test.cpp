// The fast sample scanner's steps alone, over every byte and every number they take.
#include "formats/sample_scanner.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

namespace scanner = wavcsv::scanner;

// The digit values of the eight bytes at `bytes`.
std::uint64_t values_of(const std::array<std::uint8_t, 8>& bytes) {
  return scanner::digit_values(wavcsv::load_le64(bytes.data()));
}

// After a first byte that is a digit or the minus, every byte value in each of the seven places after it: the
// number ends at the first byte that is no digit, and never after the seventh byte.
TEST(FastLine, NumberEndsAtTheFirstByteAfterTheFirstThatIsNoDigit) {
  for (std::uint8_t first : {'0', '1', '5', '9', '-'}) {
    for (std::size_t at = 1; at < 8; ++at) {
      for (int b = 0; b < 256; ++b) {
        std::array<std::uint8_t, 8> bytes;
        bytes.fill('7');
        bytes[0] = first;
        bytes[at] = static_cast<std::uint8_t>(b);
        std::size_t expected = b >= '0' && b <= '9' ? 7 : at;
        ASSERT_EQ(scanner::number_length(values_of(bytes)), expected)
            << "first " << first << ", byte " << b << " at " << at;
      }
    }
  }
}

// Every number of one to seven digits, leading zeros too, and after a minus of up to six: its low 16 bits.
TEST(FastLine, ValueOfDigitsHoldsTheLow16BitsOfEveryNumber) {
  const scanner::FastLineTables& t = scanner::fast_line_tables;
  for (bool minus : {false, true}) {
    for (std::size_t length = minus ? 2 : 1; length < 8; ++length) {
      std::array<std::uint8_t, 8> bytes;
      bytes.fill('\n');
      std::size_t first_digit = minus ? 1 : 0;
      if (minus) bytes[0] = '-';
      for (std::size_t i = first_digit; i < length; ++i) bytes[i] = '0';
      std::uint32_t limit = 1;
      for (std::size_t i = first_digit; i < length; ++i) limit *= 10;
      for (std::uint32_t number = 0; number < limit; ++number) {
        std::uint64_t value = scanner::value_of_digits(values_of(bytes) & t.keep[bytes[0]], length);
        std::uint32_t sample = scanner::with_sign(value, t.sign[bytes[0]]);
        std::uint32_t expected = minus ? 0u - number : number;
        ASSERT_EQ(sample & 0xFFFF, expected & 0xFFFF) << number << (minus ? " after a minus" : "");
        // The next number: the last digit counts up, and a 9 turns the one before it.
        for (std::size_t i = length; i-- > first_digit && ++bytes[i] > '9';) bytes[i] = '0';
      }
    }
  }
}

}  // namespace
