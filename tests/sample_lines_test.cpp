// The exchange-file reader's sample lines in each form of the loops, checked against a plain byte-by-byte reading
// of the same rules, across block boundaries.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "exchange_text.h"
#include "fixtures.h"
#include "formats/csv_reader.h"
#include "loop_forms.h"
#include "support.h"
#include "testing/reference_rules.h"

namespace {

using testing_support::Input;
using testing_support::LoopForm;
using wavcsv::BlockReader;

std::vector<int> scanned_samples(const std::string& s, std::uint32_t count, LoopForm form);

// The sample scanner's cases run in each form of its loops.
class SampleScanner : public testing_support::InLoopForm {
 protected:
  // The samples as the scanner reads them in the test's form.
  std::vector<int> scanned_samples(const std::string& s, std::uint32_t count) const {
    return ::scanned_samples(s, count, form());
  }
};
INSTANTIATE_TEST_SUITE_P(Forms, SampleScanner, ::testing::ValuesIn(testing_support::loop_forms),
                         testing_support::loop_form_name);

// The rules for sample lines, read one byte after the other, until `count` or the end of the input.
std::vector<int> reference_samples(const std::string& s, std::size_t count) {
  wavcsv_reference::RuleReader reader(s, false);
  std::vector<int> out;
  for (std::uint16_t sample = 0; out.size() < count && reader.sample_line(sample);) out.push_back(sample);
  return out;
}

std::vector<int> scanned_samples(const std::string& s, std::uint32_t count, LoopForm form) {
  Input in(s, false, form);
  std::vector<std::uint8_t> bytes(2 * std::size_t{count});
  std::uint32_t got = in.csv().read_samples(bytes.data(), count);
  std::vector<int> out;
  for (std::uint32_t k = 0; k < got; ++k) out.push_back(bytes[2 * k] | bytes[2 * k + 1] << 8);
  return out;
}

TEST_P(SampleScanner, AgreesWithTheRulesOnOddLines) {
  const char* lines[] = {
      // clang-format off
      "0\n", "-1104\n", "32767\n", "65535\n", "-32768\n", "1234567\n", "12345678\n", "123456789012\n",
      "+5\n", "-\n", "+\n", "-x\n", "x\n", "\n", "  7\n", "\t-8\r\n", "9\r\n", "10,11\n", "12 13\n",
      "0000000000000042\n", "-0\n", "4294967295\n", "4294967296\n", "99999999999999999999\n", "5", "--5\n",
      "\"-5\"\n", "\"12\",\"x\"\n", "\"12\n", "\"\"12\n", "\" 12\"\n", "\"x\"\n", "\"\n", "\"-\"\n", "\"+3\"\"\n",
      // CR LF lines, a CR that no LF follows, a line of a lone CR, quotes and commas after the number
      "0\r\n", "-1104\r\n", "-32768\r\n", "1234567\r\n", "-123456\r\n", "12345678\r\n", "-1234567\r\n",
      "-\r\n", "\r\n", "-0\r\n", "5\r", "5\r\r\n", "\r", "\r5\n", "12\r34\n", "12\r34\r\n", "12\n\r34\r\n",
      "12\r\r", "\"12\"\r\n", "\"-5\",\"x\"\r\n", "12,x\r\n", "12,\r\n", "12\",\r\n", "\"12\r\n", "+5\r\n",
  };
  // clang-format on
  for (const char* line : lines) {
    // After the line, one that ends as LF and one that ends as CR LF.
    for (const char* next : {"77\n", "77\r\n"}) {
      std::string text = std::string(line) + next;
      EXPECT_EQ(scanned_samples(text, 2), reference_samples(text, 2)) << line;
      // The same line where the fast path has room to look at it.
      std::string padded = text + std::string(64, '\n');
      EXPECT_EQ(scanned_samples(padded, 2), reference_samples(padded, 2)) << line;
    }
  }
}

// The fast path looks at eight bytes of a line at once. Each byte next to the digit range ('/', ':', and the
// bytes with the high bit set, '0' and '9' among them with it) ends the number in every one of those places.
TEST_P(SampleScanner, BytesBesideTheDigitsEndTheNumberInEveryPlace) {
  const unsigned char beside[] = {'/', ':', 0x80, 0xB0, 0xB9, 0xFF, 0x7F, 0x00};
  for (const std::string line : {"1234567\n", "-123456\n", "12\n", "1234567\r\n", "-123456\r\n", "12\r\n"}) {
    for (std::size_t at = 0; at < line.size(); ++at) {
      for (unsigned char b : beside) {
        std::string text = line;
        text[at] = static_cast<char>(b);
        text += "77\n" + std::string(64, '\n');
        EXPECT_EQ(scanned_samples(text, 2), reference_samples(text, 2))
            << line.substr(0, line.size() - 1) << " with byte " << static_cast<unsigned>(b) << " at " << at;
      }
    }
  }
}

// Runs of fast lines, long enough for the windows of the AVX2 way, with one byte put in or changed in each of
// their first 140 places: a sign, a quote, a comma after the number, a CR without its LF, an LF that makes an
// empty line or a long number, and others. The lines around it read as the rules say, in LF and CR LF runs.
TEST_P(SampleScanner, AgreesWithTheRulesWithAByteChangedInEveryPlaceOfAWindow) {
  const std::string numbers[] = {"-32768", "7", "12345", "-1", "1234567", "0", "-123456", "42", "-9", "65535"};
  const char bytes[] = {'+', '-', ' ', '\r', '\n', 'x', '"', ',', '7', '\0', '\x80', '\t'};
  for (const std::string end : {"\n", "\r\n"}) {
    std::string run;
    for (std::size_t i = 0; run.size() < 1200; ++i) run += numbers[i % std::size(numbers)] + end;
    for (std::size_t at = 0; at < 140; ++at) {
      for (char b : bytes) {
        for (bool insert : {false, true}) {
          std::string text = run;
          if (insert) {
            text.insert(at, 1, b);
          } else {
            text[at] = b;
          }
          auto count = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n') + 2);
          ASSERT_EQ(scanned_samples(text, count), reference_samples(text, count))
              << (insert ? "put in " : "changed to ") << static_cast<int>(b) << " at " << at
              << (end == "\n" ? ", LF" : ", CR LF");
        }
      }
    }
  }
}

TEST_P(SampleScanner, AgreesWithTheRulesOnRandomTextAcrossBlocks) {
  std::mt19937 random(7);
  const std::string pieces[] = {"-",  "+",    "0", "1", "9", "12345", "-32768",     "\n",  "\n",
                                "\n", "\r\n", " ", ",", "x", "\t",    "9999999999", "7\n", "-3\n"};
  for (int round = 0; round < 4; ++round) {
    std::string text;
    std::size_t size = round == 0 ? (std::size_t{3} << 20) : 5000;  // the first spans several blocks
    while (text.size() < size) text += pieces[random() % std::size(pieces)];
    std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 10;
    auto count = static_cast<std::uint32_t>(lines);
    EXPECT_EQ(scanned_samples(text, count), reference_samples(text, count)) << "round " << round;
  }
}

// Runs of sample lines that end as LF and runs that end as CR LF, across several blocks, read by one reader in
// calls of odd sizes: the scanner goes from one line end to the other at any line, block edge and call edge.
// And blocks of the longest line the fast path takes, which must not read it past the bytes the reader holds.
TEST_P(SampleScanner, TakesRunsOfLfAndCrLfLinesAcrossBlocksAndCalls) {
  std::mt19937 random(5);
  const std::string numbers[] = {"0",      "7",     "-1",     "12",      "-345",   "32767",
                                 "-32768", "65535", "123456", "-123456", "1234567"};
  std::string runs;
  while (runs.size() < (std::size_t{3} << 20)) {
    const char* end = random() % 2 ? "\r\n" : "\n";
    for (auto run = random() % 40; run > 0; --run) runs += numbers[random() % std::size(numbers)] + end;
    if (random() % 8 == 0) runs += random() % 2 ? "\r" : " ";  // a line the fast path leaves to the general way
  }
  std::string longest;
  for (int k = 0; k < 300000; ++k) longest += k % 2 ? "-123456\r\n" : "1234567\r\n";
  // Stretches of short lines and of long ones: where the scanner reads two stretches at once, the one of long
  // lines comes to its end first.
  std::string stretches;
  while (stretches.size() < (std::size_t{3} << 20)) {
    for (int k = 0; k < 6000; ++k) stretches += "1\n";
    for (int k = 0; k < 1500; ++k) stretches += "-32768\n";
  }
  for (const std::string& text : {runs, longest, stretches}) {
    auto count = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n'));
    std::vector<int> expected = reference_samples(text, count + 1);
    Input in(text, false, form());
    std::vector<int> got;
    const std::uint32_t sizes[] = {1, 2, 3, 5, 8, 13, 4097, 65535};
    for (std::size_t call = 0; got.size() < expected.size(); ++call) {
      std::uint32_t n = sizes[call % std::size(sizes)];
      std::vector<std::uint8_t> bytes(2 * std::size_t{n});
      std::uint32_t read = in.csv().read_samples(bytes.data(), n);
      for (std::uint32_t k = 0; k < read; ++k) got.push_back(bytes[2 * k] | bytes[2 * k + 1] << 8);
      if (read < n) break;
    }
    ASSERT_EQ(got.size(), expected.size()) << text.size();
    EXPECT_TRUE(got == expected) << text.size();
  }
}

TEST_P(SampleScanner, StopsWhereTheInputEnds) {
  EXPECT_EQ(scanned_samples("1\n2\n", 5), (std::vector<int>{1, 2}));
  EXPECT_EQ(scanned_samples("1\n2\n   \n\n", 5), (std::vector<int>{1, 2}));
  EXPECT_EQ(scanned_samples("1\n2", 5), (std::vector<int>{1, 2}));
  EXPECT_EQ(scanned_samples("", 1), (std::vector<int>{}));
}

// The scanner reads only the bytes the input holds, also where the input ends inside a line. It looks at a line
// from where the line starts, eight bytes at once and the ninth for a CR LF after seven digits, so it may do so
// only while nine bytes of the input are left there. A line it takes that way is nine bytes at the most
// ("1234567\r\n"), so n such lines need 9 * n bytes from the start of the first; the scanner asks for `margin`
// bytes more than that (8 today). Any margin from 0 on keeps every look inside the input, a last line at the very
// end of it included: with 7 no byte beyond the data is read. A scanner that looks past the end sees what an
// earlier block left in the buffer there: here the input ends shortly after a refill, and the bytes behind its end
// are those of the file's start ("12\n" and "1234567\n" lines), so such a scanner reads samples that the input
// does not hold.
TEST_P(SampleScanner, ALastLineAtTheVeryEndOfTheInputIsReadAsItStands) {
  constexpr std::size_t long_lines = BlockReader::block_size / 8;
  std::string all_long;  // "1234567\n" lines
  for (std::size_t i = 0; i < long_lines + 2; ++i) all_long += "1234567\n";
  for (std::size_t k = 0; k < 8; ++k) {  // first "12\n" lines: the end in every place of an 8-byte word
    for (std::size_t m = long_lines - 1; m <= long_lines + 2; ++m) {
      std::string text;
      for (std::size_t i = 0; i < k; ++i) text += "12\n";
      text += all_long.substr(0, 8 * m);
      std::vector<std::uint8_t> expected(2 * (k + m), 0);
      for (std::size_t i = 0; i < k; ++i) expected[2 * i] = 12;
      for (std::size_t i = k; i < k + m; ++i) {  // 1234567 & 0xFFFF
        expected[2 * i] = 0x87;
        expected[2 * i + 1] = 0xD6;
      }
      for (const std::string last : {"5", "-1234", "1234567"}) {
        auto value = static_cast<std::uint16_t>(std::stoi(last));
        std::vector<std::uint8_t> wanted = expected;
        wanted.insert(wanted.end(), {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)});
        Input in(text + last, false, form());
        auto count = static_cast<std::uint32_t>(wanted.size() / 2 + 3);
        std::vector<std::uint8_t> got(2 * std::size_t{count});
        got.resize(2 * std::size_t{in.csv().read_samples(got.data(), count)});
        ASSERT_TRUE(got == wanted) << k << " short lines, " << m << " long ones, then " << last << ": "
                                   << got.size() / 2 << " samples read, " << wanted.size() / 2 << " there";
      }
    }
  }
}

}  // namespace
