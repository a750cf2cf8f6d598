// The header-line reader: a header line's number, its comment text and the rest of its line, by the rules.
#include <gtest/gtest.h>

#include <string>

#include "exchange_text.h"
#include "fixtures.h"
#include "formats/csv_reader.h"
#include "loop_forms.h"
#include "support.h"

namespace {

using testing_support::Input;

TEST(HeaderLine, ReadsByTheRules) {
  struct Row {
    const char* input;
    bool read;
    std::uint32_t value;
    std::string comment;
    std::string rest;
  } rows[] = {
      // clang-format off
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
  // clang-format on
  for (const Row& row : rows) {
    Input in(row.input);
    std::uint32_t value = 12345;
    wavcsv::CommentText comment;
    EXPECT_EQ(wavcsv::read_header_line(in.csv(), value, comment), row.read) << row.input;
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
      wavcsv::CommentText comment;
      ASSERT_TRUE(wavcsv::read_header_line(in.csv(), value, comment));
      EXPECT_EQ(std::string(comment.text), std::string(n < 255 ? n : 255, 'c')) << n << end;
      EXPECT_EQ(in.rest(), "NEXT");
    }
  }
}

TEST(HeaderLine, Utf8CommentsBecomeShiftJis) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string a = "\xE3\x81\x82";  // あ
  struct Row {
    std::string input;
    std::string comment;  // Shift_JIS
  } rows[] = {
      // clang-format off
      {"16,\xE3\x81\x82\xE3\x81\x84\n", testing_support::sjis("あい")},
      {"16,\xEF\xBD\xB1x\n", "\xB1x"},                            // a half-width katakana is one byte
      {"16,caf\xC3\xA9 \xF0\x9F\x98\x80\n", "caf? ?"},           // é and an emoji have no Shift_JIS form
      {"16,a\x80" "b\xC3\n", "a?b?"},                              // a stray and a cut sequence
      {"16,\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\n", std::string(9, '?')},  // overlong, surrogate, past U+10FFFF
      {"16,x\xEF\xBB\xBFy\n", "xy"},                               // U+FEFF is dropped
      {"16,x\r\xEF\xBB\xBF\r\n", "x\r"},                         // and the CR before the line end with it
      {"16,x\r\xEF\xBB\xBF\n", "x"},
      {"16," + a + "," + a + "\n", testing_support::sjis("あ")},
  };
  // clang-format on
  for (const Row& row : rows) {
    Input in(mark + row.input + "NEXT", true);
    std::uint32_t value = 0;
    wavcsv::CommentText comment;
    ASSERT_TRUE(wavcsv::read_header_line(in.csv(), value, comment)) << row.input;
    EXPECT_EQ(value, 16u) << row.input;
    EXPECT_EQ(std::string(comment.text, comment.length), row.comment) << row.input;
    EXPECT_EQ(in.rest(), "NEXT") << row.input;
  }
  // The 255-byte limit counts Shift_JIS bytes: 127 characters and the first byte of the 128th.
  std::string long_text;
  for (int i = 0; i < 200; ++i) long_text += a;
  Input in(mark + "16," + long_text + "\nNEXT", true);
  std::uint32_t value = 0;
  wavcsv::CommentText comment;
  ASSERT_TRUE(wavcsv::read_header_line(in.csv(), value, comment));
  std::string sjis_a = testing_support::sjis("あ");
  std::string expected;
  for (int i = 0; i < 128; ++i) expected += sjis_a;
  EXPECT_EQ(std::string(comment.text, comment.length), expected.substr(0, 255));
  EXPECT_EQ(in.rest(), "NEXT");
}

// In a UTF-8 file U+FEFF is dropped wherever it stands, as in a UTF-16 file: a mark written twice, the mark of a
// second file joined to the first, a zero-width no-break space inside a number, all read as if they were not there.

}  // namespace
