// The exchange-file reading rules: the header-line reader, and the fast sample scanner checked against a plain
// byte-by-byte reading of the same rules, across block boundaries.
#include "csv_reader.h"

#include "reference_rules.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <random>
#include <string>

namespace {

using common::BlockReader;
using common::CsvReader;

// A reader over bytes held in memory.
class Input {
 public:
  // With `marked`, the reader takes a byte order mark first, as dremlo does.
  explicit Input(std::string bytes, bool marked = false) : bytes_(std::move(bytes)) {
    file_ = fmemopen(bytes_.data(), bytes_.size(), "r");
    reader_.attach(bytes_.empty() ? fopen("/dev/null", "r") : file_);
    if (marked) csv_.take_byte_order_mark();
  }
  CsvReader& csv() { return csv_; }
  // The bytes not read yet.
  std::string rest() {
    std::string r;
    for (int c; (c = reader_.get()) != -1;) r.push_back(static_cast<char>(c));
    return r;
  }

 private:
  std::string bytes_;
  std::FILE* file_ = nullptr;
  BlockReader reader_;
  CsvReader csv_{reader_};
};

TEST(HeaderLine, ReadsByTheRules) {
  struct Row {
    const char* input;
    bool read;
    std::uint32_t value;
    std::string comment;
    std::string rest;
  } rows[] = {
      {"16,abc\nNEXT", true, 16, "abc", "NEXT"},
      {"16\nNEXT", true, 16, "", "NEXT"},                 // no comma: empty comment
      {"16,a,b,c\nNEXT", true, 16, "a", "NEXT"},          // text ends at the next comma
      {"\n\n  \t16,x\nNEXT", true, 16, "x", "NEXT"},      // white space and empty lines first
      {"16 ,x\nNEXT", true, 16, " ", "NEXT"},             // comma not right after the number
      {"16,x\r\nNEXT", true, 16, "x", "NEXT"},            // CR before the line end is dropped
      {"16,x\r\r\nNEXT", true, 16, "x\r", "NEXT"},        // only the one right before it
      {"16,\rx\nNEXT", true, 16, "\rx", "NEXT"},
      {"-1,x\n", true, 0xFFFFFFFF, "x", ""},
      {"+7,x\n", true, 7, "x", ""},
      {"4294967296,x\n", true, 0, "x", ""},               // modulo 2^32
      {"4294967297,x\n", true, 1, "x", ""},
      {"-4294967297,x\n", true, 0xFFFFFFFF, "x", ""},
      {"abc,def\nNEXT", true, 0, "abc", "NEXT"},          // no number: 0, the text starts at "abc"
      {"-x\nNEXT", true, 0, "-x", "NEXT"},                // a sign without digits is text
      {",x\nNEXT", true, 0, "", "NEXT"},
      {"12", true, 12, "", ""},                           // the input ends after the number
      {"12,abc", true, 12, "abc", ""},
      {"", false, 0, "", ""},
      {" \n\t\r\n", false, 0, "", ""},
      // A spreadsheet's quotes around a number: the one before it, and then one right after its digits.
      {"\"16\",\"abc\"\nNEXT", true, 16, "\"abc\"", "NEXT"},  // every field quoted
      {"\"16,abc\"\nNEXT", true, 16, "abc\"", "NEXT"},          // the whole line one quoted field
      {"\"-5\",x\n", true, 0xFFFFFFFB, "x", ""},
      {"\"+5\"x\nNEXT", true, 5, "x", "NEXT"},
      {"  \"16\"\nNEXT", true, 16, "", "NEXT"},
      {"\"16\nNEXT", true, 16, "", "NEXT"},                    // no closing quote
      {"\"16\"\",x\nNEXT", true, 16, "\"", "NEXT"},           // only one closing quote
      {"16\",x\nNEXT", true, 16, "\"", "NEXT"},                // a closing quote needs an opening one
      {"\"\"16,x\nNEXT", true, 0, "\"\"16", "NEXT"},           // no number right after the quote: text
      {"\" 16,x\nNEXT", true, 0, "\" 16", "NEXT"},
      {"\"abc\",x\nNEXT", true, 0, "\"abc\"", "NEXT"},
      {"\"-\",x\nNEXT", true, 0, "\"-\"", "NEXT"},
      {"\"", true, 0, "\"", ""},
  };
  for (const Row& row : rows) {
    Input in(row.input);
    std::uint32_t value = 12345;
    common::CommentText comment;
    EXPECT_EQ(common::read_header_line(in.csv(), value, comment), row.read) << row.input;
    if (!row.read) continue;
    EXPECT_EQ(value, row.value) << row.input;
    EXPECT_EQ(std::string(comment.text, comment.length), row.comment) << row.input;
    EXPECT_EQ(std::string(comment.text), row.comment) << row.input;
    EXPECT_EQ(in.rest(), row.rest) << row.input;
  }
}

TEST(HeaderLine, CommentKeepsItsFirst255Bytes) {
  for (std::size_t n : {254u, 255u, 256u, 1000u}) {
    for (const char* end : {"\n", "\r\n", ",more\n"}) {
      Input in("1," + std::string(n, 'c') + end + "NEXT");
      std::uint32_t value = 0;
      common::CommentText comment;
      ASSERT_TRUE(common::read_header_line(in.csv(), value, comment));
      EXPECT_EQ(std::string(comment.text), std::string(n < 255 ? n : 255, 'c')) << n << end;
      EXPECT_EQ(in.rest(), "NEXT");
    }
  }
}

// The rules for sample lines, read one byte after the other, until `count` or the end of the input.
std::vector<int> reference_samples(const std::string& s, std::size_t count) {
  wavcsv_reference::RuleReader reader(s);
  std::vector<int> out;
  for (std::uint16_t sample = 0; out.size() < count && reader.sample_line(sample);) out.push_back(sample);
  return out;
}

std::vector<int> scanned_samples(const std::string& s, std::uint32_t count) {
  Input in(s);
  std::vector<std::uint8_t> bytes(2 * std::size_t{count});
  std::uint32_t got = in.csv().read_samples(bytes.data(), count);
  std::vector<int> out;
  for (std::uint32_t k = 0; k < got; ++k) out.push_back(bytes[2 * k] | bytes[2 * k + 1] << 8);
  return out;
}

TEST(SampleScanner, AgreesWithTheRulesOnOddLines) {
  const char* lines[] = {
      "0\n", "-1104\n", "32767\n", "65535\n", "-32768\n", "1234567\n", "12345678\n", "123456789012\n",
      "+5\n", "-\n", "+\n", "-x\n", "x\n", "\n", "  7\n", "\t-8\r\n", "9\r\n", "10,11\n", "12 13\n",
      "0000000000000042\n", "-0\n", "4294967295\n", "4294967296\n", "99999999999999999999\n", "5", "--5\n",
      "\"-5\"\n", "\"12\",\"x\"\n", "\"12\n", "\"\"12\n", "\" 12\"\n", "\"x\"\n", "\"\n", "\"-\"\n", "\"+3\"\"\n",
  };
  for (const char* line : lines) {
    std::string text = std::string(line) + "77\n";
    EXPECT_EQ(scanned_samples(text, 2), reference_samples(text, 2)) << line;
    // The same line where the fast path has room to look at it.
    std::string padded = text + std::string(64, '\n');
    EXPECT_EQ(scanned_samples(padded, 2), reference_samples(padded, 2)) << line;
  }
}

TEST(SampleScanner, AgreesWithTheRulesOnRandomTextAcrossBlocks) {
  std::mt19937 random(7);
  const std::string pieces[] = {"-", "+", "0", "1", "9", "12345", "-32768", "\n", "\n", "\n", "\r\n", " ", ",",
                                "x", "\t", "9999999999", "7\n", "-3\n"};
  for (int round = 0; round < 4; ++round) {
    std::string text;
    std::size_t size = round == 0 ? (std::size_t{3} << 20) : 5000;  // the first spans several blocks
    while (text.size() < size) text += pieces[random() % std::size(pieces)];
    std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 10;
    auto count = static_cast<std::uint32_t>(lines);
    EXPECT_EQ(scanned_samples(text, count), reference_samples(text, count)) << "round " << round;
  }
}

TEST(SampleScanner, StopsWhereTheInputEnds) {
  EXPECT_EQ(scanned_samples("1\n2\n", 5), (std::vector<int>{1, 2}));
  EXPECT_EQ(scanned_samples("1\n2\n   \n\n", 5), (std::vector<int>{1, 2}));
  EXPECT_EQ(scanned_samples("1\n2", 5), (std::vector<int>{1, 2}));
  EXPECT_EQ(scanned_samples("", 1), (std::vector<int>{}));
}

}  // namespace
