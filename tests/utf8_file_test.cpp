// UTF-8 exchange files: U+FEFF dropped, a file without a mark chosen by its header lines, the decoder across
// blocks and in reads of any size.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "exchange_text.h"
#include "fixtures.h"
#include "loop_forms.h"
#include "support.h"
#include "testing/memory_source.h"
#include "testing/reference_rules.h"
#include "text/utf8_decoder.h"

namespace {

using testing_support::Input;
using wavcsv::BlockReader;

TEST(Utf8File, DropsUFeffWhereverItStands) {
  const std::string feff = "\xEF\xBB\xBF";
  struct Row {
    std::string input;  // after the mark
    std::uint32_t value;
    std::string comment;
  } rows[] = {
      // clang-format off
      {feff + "16,x\n", 16, "x"},                               // a doubled mark, before the number
      {"1" + feff + "6,x\n", 16, "x"},                          // inside the number
      {"16" + feff + ",x\n", 16, "x"},                          // between the number and its comma
      {"-" + feff + "1,x\n", 0xFFFFFFFF, "x"},                  // between the sign and the digits
      {"\"" + feff + "16" + feff + "\",x\n", 16, "x"},          // inside the quotes
      {" " + feff + "\n" + feff + "\r\n16,x\n", 16, "x"},        // lines of white space and U+FEFF before the line
      // clang-format on
  };
  for (const Row& row : rows) {
    Input in(feff + row.input + "NEXT", true);
    std::uint32_t value = 0;
    wavcsv::CommentText comment;
    ASSERT_TRUE(wavcsv::read_header_line(in.csv(), value, comment)) << row.input;
    EXPECT_EQ(value, row.value) << row.input;
    EXPECT_EQ(std::string(comment.text, comment.length), row.comment) << row.input;
    EXPECT_EQ(in.rest(), "NEXT") << row.input;
  }
  struct SampleRow {
    std::string input;  // after the mark
    std::vector<int> samples;
  } sample_rows[] = {
      {"1" + feff + "2\n" + feff + "-3\n4" + feff + "\n5" + feff + ",6\n", {12, -3, 4, 5}},
      {"1\n2\n" + feff + "3\n4\n", {1, 2, 3, 4}},  // two marked files joined
  };
  for (const SampleRow& row : sample_rows) {
    for (std::size_t padding : {0, 64}) {  // the general way, and the fast path with room to look at the lines
      Input in(feff + row.input + std::string(padding, '\n'), true);
      std::vector<std::uint8_t> bytes(2 * row.samples.size() + 2);
      std::uint32_t got = in.csv().read_samples(bytes.data(), static_cast<std::uint32_t>(row.samples.size() + 1));
      std::vector<int> samples;
      for (std::uint32_t k = 0; k < got; ++k)
        samples.push_back(static_cast<std::int16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8));
      EXPECT_EQ(samples, row.samples) << row.input << " padded with " << padding;
    }
  }
}

constexpr std::size_t first_block = BlockReader::block_size;

// `n` header lines "1,<comment>".
std::string header_lines(std::size_t n, const std::string& comment) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += "1," + comment + "\n";
  return s;
}

// Twelve short header lines, then a 13th filled with `x` up to its line end at byte `end` of the file, and a
// sample line; the UTF-8 あ starts the 13th line's comment.
std::string thirteenth_line_ending_at(std::size_t end) {
  std::string lines = header_lines(12, "x") + "1,\xE3\x81\x82";
  return lines + std::string(end - lines.size(), 'x') + "\n0\n";
}

// A file without a mark is read as UTF-8 when its 13 header lines are well-formed UTF-8 and hold a character
// beyond ASCII; else byte for byte. The reference reading decides the same for each file.
TEST(Utf8File, WithoutAMarkIsChosenByItsHeaderLines) {
  const std::string a = "\xE3\x81\x82";  // あ
  const std::string sjis_a = "\x82\xA0";
  struct Row {
    const char* what;
    std::string file;
    bool utf8;
  } rows[] = {
      // clang-format off
      {"UTF-8 comments", header_lines(13, a) + "0\n", true},
      {"the 13th line alone beyond ASCII", header_lines(12, "x") + "1," + a + "\n0\n", true},
      {"lines of white space are not header lines",
       "\n \n" + header_lines(6, "x") + "\t\r\n" + header_lines(6, "x") + "\n1," + a + "\n0\n", true},
      {"U+FEFF alone is a character beyond ASCII", "11\xEF\xBB\xBF" "79011410,x\n" + header_lines(12, "x"), true},
      {"a file that ends inside the header lines", header_lines(5, a), true},
      {"the 13 lines end where the first block does", thirteenth_line_ending_at(first_block - 1), true},
      {"only a sample line beyond ASCII", header_lines(13, "x") + "0," + a + "\n", false},
      {"ASCII only", header_lines(13, "x") + "0\n", false},
      {"the 13th line in Shift_JIS", header_lines(12, a) + "1," + sjis_a + "\n0," + a + "\n", false},
      {"a line of U+FEFF alone is no header line",
       header_lines(12, a) + "\xEF\xBB\xBF\n1," + sjis_a + "\n0," + a + "\n", false},
      {"a sequence cut by the end of the file", header_lines(5, a) + "1,\xE3\x81", false},
      {"a byte that starts no sequence", header_lines(12, a) + "1,\x80\n0\n", false},
      {"vastik's file", testing_support::sjis(testing_support::mono3_csv), false},
      {"the 13 lines end after the first block", thirteenth_line_ending_at(first_block), false},
      // clang-format on
  };
  for (const Row& row : rows) {
    EXPECT_EQ(wavcsv_reference::header_reads_as_utf8(row.file), row.utf8) << row.what;
    Input in(row.file, true);
    std::string expected = row.utf8 ? wavcsv_reference::shift_jis_of_utf8(row.file) : row.file;
    std::string got = in.rest();
    EXPECT_EQ(got.size(), expected.size()) << row.what;
    EXPECT_TRUE(got == expected) << row.what;
  }
}

// Random UTF-8 text of `size` bytes or a little more: characters of one to four bytes, U+FEFF, and bytes that
// start no well-formed sequence, among sample lines.
std::string random_utf8(std::mt19937& random, std::size_t size) {
  const std::string pieces[] = {"7",
                                "\n",
                                "-12\r\n",
                                "\xE3\x81\x82",
                                "\xEF\xBD\xB1",
                                "\xC3\xA9",
                                "\xF0\x9F\x98\x80",
                                "\xEF\xBB\xBF",
                                "\x80",
                                "\xE3\x81"
                                "x",
                                "\xC0\xAF",
                                "\xED\xA0\x80",
                                "\xF4\x90\x80\x80",
                                "\xE4\xBC\x9A",
                                ",note\n"};
  std::string text;
  while (text.size() < size) text += pieces[random() % std::size(pieces)];
  return text;
}

// A UTF-8 file, with its mark or chosen by its header lines, reads as its Shift_JIS text across the reader's
// blocks and the decoder's reads; characters cut by the first block's end and by the decoder's first read.
TEST(Utf8File, DecodesAsTheRulesSayAcrossBlocks) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string header = header_lines(13, "\xE3\x81\x82");
  std::mt19937 random(15);
  for (const std::string& body : {random_utf8(random, 3 * first_block), random_utf8(random, 5000)}) {
    for (bool marked : {true, false}) {
      std::string text = header + body;
      Input in((marked ? mark : "") + text, true);
      std::string expected = wavcsv_reference::shift_jis_of_utf8(text);
      std::string got = in.rest();
      ASSERT_EQ(got.size(), expected.size()) << body.size() << (marked ? " marked" : "");
      ASSERT_TRUE(got == expected) << body.size() << (marked ? " marked" : "");
    }
  }
  // A character that starts up to three bytes before the end of the first block or of the decoder's first read
  // (three bytes later in a marked file), or right there.
  for (bool marked : {true, false}) {
    for (std::size_t at = first_block - 3; at <= first_block + 3; ++at) {
      for (const std::string special : {"\xE3\x81\x82", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF"}) {
        std::string ones(at - header.size() - (marked ? mark.size() : 0), '1');
        Input in((marked ? mark : "") + header + ones + special + "22\n", true);
        std::string expected =
            wavcsv_reference::shift_jis_of_utf8(header) + ones + wavcsv_reference::shift_jis_of_utf8(special) + "22\n";
        std::string got = in.rest();
        ASSERT_EQ(got.size(), expected.size()) << at << (marked ? " marked" : "");
        ASSERT_TRUE(got == expected) << at << (marked ? " marked" : "");
      }
    }
  }
}

// Reads of a few bytes at a time go through the decoder's own page; they give the same text as large reads, and
// write no byte past the room they ask for.
TEST(Utf8File, DecoderGivesTheSameTextInReadsOfAnySize) {
  std::mt19937 random(16);
  std::string text = random_utf8(random, 40000);
  std::string expected = wavcsv_reference::shift_jis_of_utf8(text);
  testing_support::MemorySource memory(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  wavcsv::Utf8Decoder decoder;
  decoder.start(memory);
  std::string got;
  std::vector<std::uint8_t> out(10000);
  for (std::size_t k = 0;; ++k) {
    std::size_t n = k % 10 == 9 ? 5000 : 1 + k % 9;
    out[n] = 0xAA;  // no byte is written past the room asked for
    std::size_t read = decoder.read(out.data(), n);
    ASSERT_LE(read, n);
    ASSERT_EQ(out[n], 0xAA) << "read " << k;
    got.append(reinterpret_cast<const char*>(out.data()), read);
    if (read < n) break;
  }
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);
}

}  // namespace
