// The fast sample scanner's steps alone, over every byte and every number they take, in both ways: one line after
// the other, and the AVX2 way of windows of 64 bytes and four lines at once.
#include "formats/sample_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "loop_forms.h"

#if WAVCSV_AVX2_BUILT
#include <cpuid.h>
#endif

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

// --- The AVX2 way: windows of 64 bytes ------------------------------------------------------------------------

// The masks of a window of 64 bytes, byte by byte.
scanner::WindowMasks masks_of(const std::string& window) {
  scanner::WindowMasks m{};
  for (std::size_t i = 0; i < 64; ++i) {
    std::uint64_t bit = std::uint64_t{1} << i;
    if (window[i] == '\n') m.lfs |= bit;
    if (window[i] == '\r') m.crs |= bit;
  }
  return m;
}

// A window starts at a line start, after an LF; its line ends are its LFs up to the first that ends another way or
// an empty line.
TEST(Window, LineEndsStopAtTheFirstOfAnotherFormOrAnEmptyLine) {
  struct Row {
    const char* text;
    bool crlf;
    std::uint64_t ends;
  } rows[] = {
      {"1\n-2\n", false, 0b10010},
      {"1\n\n2\n", false, 0b10},  // an empty line
      {"\n1\n", false, 0},        // an empty line first
      {"1\r\n2\r\n", false, 0b100100},
      {"1\r\n2\r\n", true, 0b100100},
      {"1\r\n2\n3\r\n", true, 0b100},   // an LF without its CR
      {"1\r\n\r\n2\r\n", true, 0b100},  // an empty line
      {"\r\n1\r\n", true, 0},           // an empty line first
      {"\n1\r\n", true, 0},
  };
  for (const Row& row : rows) {
    std::string window = row.text;
    window.resize(64, 'x');
    scanner::WindowMasks m = masks_of(window);
    EXPECT_EQ(row.crlf ? scanner::line_ends<true>(m) : scanner::line_ends<false>(m), row.ends)
        << (row.crlf ? "CR LF: " : "LF: ") << row.text;
  }
}

#if WAVCSV_AVX2_BUILT
// The AVX2 masks of a window are those of its bytes, for every byte value in every place, among digits and
// among other bytes.
TEST(Window, Avx2MasksMarkEveryByteInEveryPlace) {
  if (!testing_support::runs_avx2()) GTEST_SKIP() << "this processor does not run the AVX2 form";
  for (char background : {'5', 'x'}) {
    for (int b = 0; b < 256; ++b) {
      for (std::size_t at = 0; at < 64; ++at) {
        std::string window(64, background);
        window[at] = static_cast<char>(b);
        scanner::WindowMasks got = scanner::window_masks_avx2(reinterpret_cast<const std::uint8_t*>(window.data()));
        scanner::WindowMasks want = masks_of(window);
        ASSERT_EQ(got.lfs, want.lfs) << "byte " << b << " at " << at;
        ASSERT_EQ(got.crs, want.crs) << "byte " << b << " at " << at;
      }
    }
  }
}

// The lines the AVX2 way takes from a window at once: eight where they are all fast lines (the text below is
// followed by more of them, "7" and the line end, up to the window's 64 bytes), else those before the first that
// is not; four where the window ends only four to seven lines.
TEST(Window, Avx2TakesItsFirstLinesWhileEachIsAFastLine) {
  if (!testing_support::runs_avx2()) GTEST_SKIP() << "this processor does not run the AVX2 form";
  struct Row {
    std::string text;
    bool crlf;
    std::uint32_t taken;
  } rows[] = {
      // clang-format off
      {"1\n-2\n345\n-6789\n1234567\n-123456\n0\n-0\n", false, 8},
      {"1\n-\n2\n", false, 8},                   // a lone minus: the sample 0, as the rules read it
      {"1234567\n9999999999\n", false, 1},        // a long line
      {"12345678\n", false, 0},                  // eight digits
      {"-1234567\n", false, 0},                  // eight bytes with the minus
      {"1\n\n2\n", false, 0},                    // an empty line ends the lines: one left, fewer than four
      {"\n1\n", false, 0},
      {"1\n+2\n", false, 1},
      {"1\n2-3\n", false, 1},                    // a minus inside a line
      {"1\n--2\n", false, 1},
      {"1\n 2\n", false, 1},
      {"1\n2 \n", false, 1},
      {"1\n2\r\n", false, 1},                    // a CR LF line among LF lines
      {"1\n-2\n3\n-4\n5\n6\n7-\n", false, 6},       // the seventh line odd
      {"1\r\n-2\r\n1234567\r\n-123456\r\n-\r\n", true, 8},
      {"1\r\n2\n", true, 0},                     // an LF line among CR LF lines ends them
      {"1\r2\r\n", true, 0},                     // a CR without its LF
      {"1\r\r\n", true, 0},
      {"\r\n1\r\n", true, 0},                    // an empty line
      {"12345678\r\n", true, 0},
      {"-1234567\r\n", true, 0},
      {"1\r\n2-\r\n", true, 1},
      {"12x\n", true, 0},                        // no CR before the LF
      {"12-\n", true, 0},
      {"123\n", true, 0},
      {"1234567\n1234567\n1234567\n1234567\n1234567\n1234567\n1234567\n12345678", false, 4},  // seven LFs
      {"-12345\r\n-12345\r\n-12345\r\n-12345\r\n-12345\r\n-12345\r\n-12345\r\n1234567x", true, 4},
      {"123456\r\n123456\r\n123456\r\n123456\r\n12\n", true, 4},  // an LF without its CR in the second half
      {"1\n2\n3\n12345678901234567890123456789012345678901234567890123456789", false, 0},  // three LFs
      {std::string(64, '1'), false, 0},          // no LF
      // clang-format on
  };
  for (const Row& row : rows) {
    std::string window = row.text;
    while (window.size() < 64) window += row.crlf ? "7\r\n" : "7\n";
    window = (row.crlf ? "123456\r\n" : "1234567\n") + window.substr(0, 64);
    EXPECT_EQ(scanner::fast_lines_of_window_avx2(reinterpret_cast<const std::uint8_t*>(window.data()) + 8, row.crlf),
              row.taken)
        << (row.crlf ? "CR LF: " : "LF: ") << row.text;
  }
}

// Four fast lines in a row after eight bytes that end in an LF, as the AVX2 way sees them: the line ends of each
// (offsets from the first line's start) and the bytes.
struct FourLines {
  std::string bytes;  // eight bytes before the lines, then the lines
  std::uint64_t ends[4];
};

FourLines four_lines(const std::string& before, const std::string (&lines)[4], bool crlf) {
  FourLines f{before, {}};
  for (int k = 0; k < 4; ++k) {
    f.bytes += lines[k] + (crlf ? "\r\n" : "\n");
    f.ends[k] = f.bytes.size() - 1 - before.size();
  }
  f.bytes.resize(before.size() + 64, 'x');
  return f;
}

std::array<std::uint16_t, 4> four_samples(const FourLines& f, bool crlf) {
  std::uint8_t out[8];
  scanner::store_four_lines_avx2(reinterpret_cast<const std::uint8_t*>(f.bytes.data()) + 8, f.ends, crlf, out);
  std::array<std::uint16_t, 4> samples;
  for (int k = 0; k < 4; ++k) samples[k] = static_cast<std::uint16_t>(out[2 * k] | out[2 * k + 1] << 8);
  return samples;
}

// The low 16 bits of each number. A line's eight bytes hold the end of the line before it, a minus among them.
TEST(FourLines, Avx2SamplesAreTheLow16BitsOfEachNumber) {
  struct Row {
    std::string lines[4];
    std::array<std::uint16_t, 4> samples;
  } rows[] = {
      {{"0", "-0", "-", "7"}, {0, 0, 0, 7}},
      {{"1234567", "-123456", "32767", "-32768"}, {0xD687, 0x1DC0, 0x7FFF, 0x8000}},
      {{"65535", "65536", "9999999", "-999999"}, {0xFFFF, 0, 0x967F, 0xBDC1}},
      {{"0000001", "-000010", "-5", "3"}, {1, 0xFFF6, 0xFFFB, 3}},
      {{"1", "-2", "3", "-4"}, {1, 0xFFFE, 3, 0xFFFC}},
  };
  for (bool crlf : {false, true}) {
    for (const std::string before : {"-9\n-8\n-\n", "1234567\n"}) {
      for (const Row& row : rows) {
        if (!testing_support::runs_avx2()) GTEST_SKIP() << "this processor does not run the AVX2 form";
        EXPECT_EQ(four_samples(four_lines(before, row.lines, crlf), crlf), row.samples)
            << row.lines[0] << " " << row.lines[1] << " " << row.lines[2] << " " << row.lines[3]
            << (crlf ? " CR LF" : " LF");
      }
    }
  }
}

// Eight lines at once are the two fours of the rows above side by side, every row after every other, each line's
// eight bytes holding the end of the line before it.
TEST(EightLines, Avx2SamplesAreThoseOfTheirTwoFours) {
  if (!testing_support::runs_avx2()) GTEST_SKIP() << "this processor does not run the AVX2 form";
  const std::string fours[][4] = {
      {"0", "-0", "-", "7"},
      {"1234567", "-123456", "32767", "-32768"},
      {"65535", "65536", "9999999", "-999999"},
      {"0000001", "-000010", "-5", "3"},
      {"1", "-2", "3", "-4"},
  };
  for (bool crlf : {false, true}) {
    for (const auto& a : fours) {
      for (const auto& b : fours) {
        std::string bytes = "-9\n-8\n-\n";
        std::uint64_t ends[8];
        std::array<std::uint16_t, 8> expected{};
        for (int k = 0; k < 8; ++k) {
          const std::string& line = k < 4 ? a[k] : b[k - 4];
          bytes += line + (crlf ? "\r\n" : "\n");
          ends[k] = bytes.size() - 1 - 8;
          expected[k] = static_cast<std::uint16_t>(line == "-" ? 0 : std::stol(line));
        }
        bytes.resize(std::max<std::size_t>(bytes.size(), 8 + 64), 'x');
        std::uint8_t out[16];
        scanner::store_eight_lines_avx2(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 8, ends, crlf, out);
        std::array<std::uint16_t, 8> got;
        for (int k = 0; k < 8; ++k) got[k] = static_cast<std::uint16_t>(out[2 * k] | out[2 * k + 1] << 8);
        EXPECT_EQ(got, expected) << a[0] << " " << a[1] << " " << a[2] << " " << a[3] << " | " << b[0] << " " << b[1]
                                 << " " << b[2] << " " << b[3] << (crlf ? " CR LF" : " LF");
      }
    }
  }
}

// Every number of one to seven digits, leading zeros too, and after a minus of up to six: its low 16 bits. Four
// numbers in a row at a time, each lane holding the end of the number before it.
TEST(FourLines, Avx2SamplesHoldTheLow16BitsOfEveryNumber) {
  if (!testing_support::runs_avx2()) GTEST_SKIP() << "this processor does not run the AVX2 form";
  for (bool crlf : {false, true}) {
    for (bool minus : {false, true}) {
      for (std::size_t digits = 1; digits <= (minus ? 6u : 7u); ++digits) {
        std::string number = std::string(minus ? "-" : "") + std::string(digits, '0');
        const std::string lines[4] = {number, number, number, number};
        FourLines f = four_lines("7654321\n", lines, crlf);
        const std::size_t width = number.size() + (crlf ? 2 : 1);
        std::uint32_t limit = 1;
        for (std::size_t i = 0; i < digits; ++i) limit *= 10;
        for (std::uint32_t value = 0; value < limit; value += 4) {
          std::array<std::uint16_t, 4> expected{};
          for (std::size_t lane = 0; lane < 4; ++lane) {
            auto v = (value + lane) % limit;
            expected[lane] = static_cast<std::uint16_t>(minus ? 0u - v : v);
            std::copy(number.begin(), number.end(), f.bytes.begin() + static_cast<std::ptrdiff_t>(8 + lane * width));
            // The next number: the last digit counts up, and a 9 turns the one before it.
            for (std::size_t i = number.size(); i-- > (minus ? 1u : 0u) && ++number[i] > '9';) number[i] = '0';
          }
          ASSERT_EQ(four_samples(f, crlf), expected) << "from " << value << (crlf ? ", CR LF" : ", LF");
        }
      }
    }
  }
}

// The AVX2 way reads fast lines up to the first line of another form, wherever it stands among the windows: a
// line it does not take in each place of 100 lines; returns their number and stops at that line's start. Digits
// stand right before the first line, which the first lines' eight bytes would reach.
TEST(FastLines, Avx2StopsRightBeforeTheFirstLineOfAnotherForm) {
  if (!testing_support::runs_avx2()) GTEST_SKIP() << "this processor does not run the AVX2 form";
  const std::string numbers[] = {"-32768", "7", "12345", "-1", "1234567", "0", "-123456", "42", "-9"};
  for (bool crlf : {false, true}) {
    const std::string end = crlf ? "\r\n" : "\n";
    const std::string other_end = crlf ? "\n" : "\r\n";
    for (const std::string& odd :
         {std::string("+5"), std::string("12345678"), std::string("x"), std::string(), std::string(" 5"),
          std::string("5 "), std::string("\"5\""), std::string("5,"), "7" + other_end + "7"}) {
      for (std::size_t k = 0; k <= 100; ++k) {
        std::string text;
        std::vector<std::uint16_t> expected;
        std::size_t stop = 0;
        for (std::size_t i = 0; i < 100; ++i) {
          if (i == k) {
            stop = text.size();
            text += odd + end;
            continue;
          }
          const std::string& number = numbers[i % std::size(numbers)];
          if (i < k) expected.push_back(static_cast<std::uint16_t>(std::stoi(number)));
          text += number + end;
        }
        if (k == 100) stop = text.size();
        constexpr std::uint32_t n = 100;
        text.resize(std::max(text.size(), scanner::longest_fast_line * n), 'x');
        text = "99999999" + text;
        const auto* start = reinterpret_cast<const std::uint8_t*>(text.data()) + 8;
        const std::uint8_t* p = start;
        std::vector<std::uint8_t> out(2 * n);
        std::uint32_t got = crlf ? scanner::read_fast_lines_avx2<true>(p, out.data(), n)
                                 : scanner::read_fast_lines_avx2<false>(p, out.data(), n);
        ASSERT_EQ(got, expected.size()) << "the line " << odd << " at " << k << (crlf ? ", CR LF" : ", LF");
        EXPECT_EQ(static_cast<std::size_t>(p - start), stop) << "the line " << odd << " at " << k;
        for (std::uint32_t i = 0; i < got; ++i)
          ASSERT_EQ(out[2 * i] | out[2 * i + 1] << 8, expected[i]) << "line " << i << ", the odd one at " << k;
      }
    }
  }
}

// --- The form of the loops ------------------------------------------------------------------------------------

// Whether the processor has AVX2, BMI1, BMI2 and POPCNT and the system keeps the vector registers, read from its
// identification (CPUID) and the system's register mask (XGETBV) directly.
bool processor_runs_avx2() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  const bool popcnt = (c >> 23 & 1) != 0;
  if ((c >> 27 & 1) == 0 || (c >> 28 & 1) == 0) return false;  // OSXSAVE, AVX
  unsigned mask_low = 0, mask_high = 0;
  __asm__("xgetbv" : "=a"(mask_low), "=d"(mask_high) : "c"(0));
  if ((mask_low & 6) != 6) return false;  // the SSE and AVX registers kept by the system
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  return popcnt && (b >> 3 & 1) != 0 && (b >> 5 & 1) != 0 && (b >> 8 & 1) != 0;  // BMI1, AVX2, BMI2
}

// read_fast_lines goes the way of the form it is given. The two ways read the same lines and give the same
// samples; they differ in what they store beyond them, which here shows which one ran: the windows store eight
// samples at once, those of the lines after the first that is no fast line too, where the other way stores only
// the samples of the lines it reads.
TEST(LoopForm, FastLinesGoTheWayOfTheFormGiven) {
  if (!testing_support::runs_avx2()) GTEST_SKIP() << "this processor does not run the AVX2 form";
  using wavcsv::platform::LoopForm;
  std::string text = "1234567\n";
  for (int i = 0; i < 5; ++i) text += "1\n";
  for (int i = 0; i < 35; ++i) text += "x\n";
  text.resize(scanner::longest_fast_line * 41, 'x');
  for (LoopForm form : {LoopForm::portable, LoopForm::avx2, LoopForm::portable}) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    std::vector<std::uint8_t> out(2 * 41, 0xAA);
    bool crlf = false;
    std::uint32_t got = scanner::read_fast_lines(form, p, out.data(), 41, crlf);
    ASSERT_EQ(got, 6u);
    EXPECT_EQ(out[0] | out[1] << 8, 1234567 & 0xFFFF);
    for (std::uint32_t i = 1; i < got; ++i) ASSERT_EQ(out[2 * i] | out[2 * i + 1] << 8, 1) << "line " << i;
    const bool stored_beyond = std::any_of(out.begin() + 2 * got, out.end(), [](std::uint8_t b) { return b != 0xAA; });
    EXPECT_EQ(stored_beyond, form == LoopForm::avx2)
        << (form == LoopForm::avx2 ? "the windows stored no more than the lines" : "the portable way stored more");
  }
}

// The forms run here are the fastest first and the portable one last: avx2 and portable where the processor has
// what the AVX2 form takes, else the portable form alone.
TEST(LoopForm, TheFormsRunHereAreTheFastestFirstThePortableLast) {
  using wavcsv::platform::LoopForm;
  const std::vector<LoopForm> expected =
      processor_runs_avx2() ? std::vector{LoopForm::avx2, LoopForm::portable} : std::vector{LoopForm::portable};
  const auto forms = wavcsv::platform::loop_forms_run_here();
  EXPECT_EQ(std::vector<LoopForm>(forms.begin(), forms.end()), expected);
  EXPECT_EQ(wavcsv::platform::fastest_loop_form(), expected.front());
}
#else
TEST(LoopForm, OnlyThePortableFormIsBuilt) {
  using wavcsv::platform::LoopForm;
  const auto forms = wavcsv::platform::loop_forms_run_here();
  EXPECT_EQ(std::vector<LoopForm>(forms.begin(), forms.end()), std::vector{LoopForm::portable});
  EXPECT_EQ(wavcsv::platform::fastest_loop_form(), LoopForm::portable);
}
#endif

}  // namespace
