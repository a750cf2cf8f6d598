// The exchange-file reading rules: the encoding and the decoders, the header-line reader, and the fast sample
// scanner checked against a plain byte-by-byte reading of the same rules, across block boundaries.
#include "formats/csv_reader.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <random>
#include <string>
#include <vector>

#include "fixtures.h"
#include "formats/csv_text.h"
#include "loop_forms.h"
#include "support.h"
#include "testing/memory_source.h"
#include "testing/reference_rules.h"
#include "text/utf16_decoder.h"
#include "text/utf8_decoder.h"

namespace {

using testing_support::LoopForm;
using wavcsv::BlockReader;
using wavcsv::CsvReader;

// All that `reader` hands out from here on.
std::string rest_of(BlockReader& reader) {
  std::string r;
  while (reader.fill(1) > 0) {
    r.append(reinterpret_cast<const char*>(reader.pos()), reader.available());
    reader.advance_to(reader.end());
  }
  return r;
}

// A reader over bytes held in memory.
class Input {
 public:
  // With `chosen`, the encoding is chosen from the first block, as dremlo does; else the bytes are read as they
  // stand. The reader's loops take `form`.
  explicit Input(std::string bytes, bool chosen = false, LoopForm form = wavcsv::platform::fastest_loop_form())
      : bytes_(std::move(bytes)), csv_text_(form), text_(start(chosen)), csv_(text_, form) {}
  CsvReader& csv() { return csv_; }
  // The text not read yet.
  std::string rest() { return rest_of(text_); }

 private:
  BlockReader& start(bool chosen) {
    file_.take(bytes_.empty() ? fopen("/dev/null", "r") : fmemopen(bytes_.data(), bytes_.size(), "r"), true);
    reader_.attach(file_);
    return chosen ? csv_text_.open(reader_, wavcsv::FileForm::bytes) : reader_;
  }

  std::string bytes_;
  wavcsv::FileSource file_;
  BlockReader reader_;
  wavcsv::CsvText csv_text_;
  BlockReader& text_;
  CsvReader csv_;
};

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

TEST(ByteOrderMark, OnlyAUtf16MarkDecodes) {
  using namespace std::string_literals;
  struct Row {
    std::string file;
    std::string text;  // what the reader hands out
  } rows[] = {
      // clang-format off
      {"\xFF\xFE" "1\0\n\0"s, "1\n"},
      {"\xFE\xFF" "\0" "1\0\n"s, "1\n"},
      {"\xEF\xBB\xBF" "1\n", "1\n"},
      {"\xEF\xBB" "1\n", "\xEF\xBB" "1\n"},  // no mark: the bytes as they are
      {"\xEF\xBB", "\xEF\xBB"},
      {"\xFF", "\xFF"},
      {"\xFE\xFE" "1", "\xFE\xFE" "1"},
      {"1\xFF\xFE", "1\xFF\xFE"},
      {"\xFF\xFE", ""},
      {"\xFF\xFE" "1", "?"},                   // an odd last byte
  };
  // clang-format on
  for (const Row& row : rows) {
    Input in(row.file, true);
    EXPECT_EQ(in.rest(), row.text) << row.file;
  }
}

// UTF-16 text of `units`, low byte first or high byte first.
std::string utf16_bytes(const std::vector<std::uint16_t>& units, bool big_endian) {
  std::string s;
  s.reserve(2 * units.size());
  for (std::uint16_t u : units) {
    auto low = static_cast<char>(u & 0xFF);
    auto high = static_cast<char>(u >> 8);
    s.push_back(big_endian ? high : low);
    s.push_back(big_endian ? low : high);
  }
  return s;
}

// The UTF-16 cases run in each form of the decoder's loops.
class Utf16Text : public testing_support::InLoopForm {};
INSTANTIATE_TEST_SUITE_P(Forms, Utf16Text, ::testing::ValuesIn(testing_support::loop_forms),
                         testing_support::loop_form_name);

TEST_P(Utf16Text, FilesDecodeAsTheRulesSayAcrossPiecesAndBlocks) {
  // Characters that take one byte, two bytes, none and a `?`, pairs and lone surrogates, many of each.
  // clang-format off
  const std::vector<std::vector<std::uint16_t>> pieces = {
      {'7'}, {'\n'}, {'-', '1', '2', '\r', '\n'}, {0x3042}, {0x4F1A}, {0xFF71}, {0xE9}, {0xFEFF},
      {0xD83D, 0xDE00}, {0xD800}, {0xDC00}, {0xDBFF}, {0x0D30, '\n'}, {0x00A7}};
  // clang-format on
  std::mt19937 random(11);
  struct File {
    std::vector<std::uint16_t> units;
    bool odd_byte;
  };
  std::vector<File> files;
  for (int round = 0; round < 3; ++round) {
    File f{{}, round == 2};
    std::size_t size = round == 0 ? 800000 : 3000;  // the first spans several pieces
    while (f.units.size() < size) {
      const auto& piece = pieces[random() % pieces.size()];
      f.units.insert(f.units.end(), piece.begin(), piece.end());
    }
    files.push_back(f);
  }
  // A pair, a lone first surrogate, a character and U+FEFF one unit before, at or after the last unit of the
  // first piece (256 KiB) of a file that the first block holds whole; and of a longer file, where they stand there
  // too, at the end of the first block (1 MiB, 524287 units after the mark), where the decoder's reads take over,
  // and at the end of the decoder's first read.
  for (std::size_t before : {0, 1, 2}) {
    for (std::vector<std::uint16_t> special :
         {std::vector<std::uint16_t>{0xD83D, 0xDE00}, {0xDBFF, '7'}, {0x3042, 0x3044}, {0xFEFF}}) {
      for (std::size_t units : {131072 + 10, 655360 + 10}) {
        File f{std::vector<std::uint16_t>(units, '1'), false};
        for (std::size_t last : {131071, 524286, 655358}) {
          if (last + 2 < units)
            std::copy(special.begin(), special.end(), f.units.begin() + static_cast<std::ptrdiff_t>(last + 1 - before));
        }
        files.push_back(f);
      }
    }
  }
  // Whole pieces of double-byte characters, the decoder's text at its longest, two bytes a unit: in the first
  // block, which the decoder reads from the bytes the input holds (the second piece: the first is the 131072 units
  // before them); and after it, in four pieces that the decoder reads, straight into the reader's block and
  // through its own buffer.
  for (std::size_t before : {131072, 524287}) {
    File kanji{std::vector<std::uint16_t>(before, '1'), false};
    kanji.units.insert(kanji.units.end(), before == 131072 ? 131072 : 4 * 131072, 0x4F1A);
    kanji.units.insert(kanji.units.end(), 10, '2');
    files.push_back(kanji);
  }
  // A whole piece of U+FEFF after the first block: a read of the decoder that decodes to nothing.
  File dropped{std::vector<std::uint16_t>(524287, '1'), false};
  dropped.units.insert(dropped.units.end(), 131072, 0xFEFF);
  dropped.units.insert(dropped.units.end(), 10, '2');
  files.push_back(dropped);
  for (bool big_endian : {false, true}) {
    for (const File& f : files) {
      std::string bytes = utf16_bytes(f.units, big_endian) + (f.odd_byte ? "1" : "");
      std::string mark = big_endian ? "\xFE\xFF" : "\xFF\xFE";
      Input in(mark + bytes, true, form());
      std::string expected = wavcsv_reference::shift_jis_of_utf16(bytes, big_endian);
      std::string got = in.rest();
      ASSERT_EQ(got.size(), expected.size()) << f.units.size() << (big_endian ? " BE" : " LE");
      ASSERT_TRUE(got == expected) << f.units.size() << (big_endian ? " BE" : " LE");
    }
  }
}

// Random UTF-16 units: ASCII, double-byte characters, U+FEFF, pairs and lone surrogates, in runs of each.
std::vector<std::uint16_t> random_units(std::mt19937& random, std::size_t count) {
  // clang-format off
  const std::vector<std::vector<std::uint16_t>> pieces = {
      {'1', '2', '\n'}, {'-', '3', '\r', '\n'}, {0x3042}, {0x4F1A, 0x5834}, {0xFEFF}, {0xD83D, 0xDE00}, {0xD800},
      {0xDC00}, {0xE9}, {0x7F, 0x80}};
  // clang-format on
  std::vector<std::uint16_t> units;
  while (units.size() < count) {
    const auto& piece = pieces[random() % pieces.size()];
    for (auto run = random() % 60 + 1; run > 0; --run) units.insert(units.end(), piece.begin(), piece.end());
  }
  return units;
}

// Reads of every size, from a few bytes through the decoder's own buffer to reads decoded straight into their
// room and longer than a piece: the same text, and no byte written past the room asked for. Random text, and
// double-byte characters alone, the text at its longest (as many bytes as the file).
TEST_P(Utf16Text, DecoderGivesTheSameTextInReadsOfAnySize) {
  std::mt19937 random(17);
  const std::vector<std::uint16_t> kanji(700000, 0x4F1A);
  for (bool big_endian : {false, true}) {
    for (const std::vector<std::uint16_t>& units : {random_units(random, 1500000), kanji}) {
      std::string bytes = utf16_bytes(units, big_endian) + "1";
      std::string expected = wavcsv_reference::shift_jis_of_utf16(bytes, big_endian);
      testing_support::MemorySource memory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      wavcsv::Utf16Decoder decoder(form());
      decoder.start(memory, big_endian);
      const std::size_t sizes[] = {1, 2, 3, 7, 4095, 4096, 4097, 8191, 8193, 100001, 262144, 262145, 600000};
      std::vector<std::uint8_t> out(600001);
      std::string got;
      for (std::size_t k = 0;; ++k) {
        std::size_t n = sizes[k % std::size(sizes)];
        out[n] = 0xAA;
        std::size_t read = decoder.read(out.data(), n);
        ASSERT_LE(read, n);
        ASSERT_EQ(out[n], 0xAA) << "read " << k << " of " << n << " bytes";
        got.append(reinterpret_cast<const char*>(out.data()), read);
        if (read < n) break;
      }
      ASSERT_EQ(got.size(), expected.size()) << (big_endian ? "BE" : "LE");
      EXPECT_TRUE(got == expected) << (big_endian ? "BE" : "LE");
    }
  }
}

// A file of surrogate pairs only, after nothing or one unit: the decoder's pieces end in the middle of a pair, or
// between two, all through the file; each pair is one `?`.
TEST_P(Utf16Text, PairsCutByTheDecodersPiecesAreOneCharacterEach) {
  for (std::size_t before : {0, 1}) {
    std::vector<std::uint16_t> units(before, '7');
    for (std::size_t k = 0; k < 800000; ++k) units.insert(units.end(), {0xD83D, 0xDE00});
    units.insert(units.end(), {'\n', '8'});
    std::string bytes = utf16_bytes(units, false);
    Input in("\xFF\xFE" + bytes, true, form());
    std::string expected = std::string(before, '7') + std::string(800000, '?') + "\n8";
    std::string got = in.rest();
    ASSERT_EQ(got.size(), expected.size()) << before;
    EXPECT_TRUE(got == expected) << before;
  }
}

#if WAVCSV_AVX2_BUILT
// The AVX2 packing of ASCII units, alone: 32 units at a time up to the 32 that hold a unit with any one of the bits
// above ASCII set (0x80 to 0x8000) in any of 116 places (the last 20 never packed); their low bytes in order, also
// written over the units themselves.
TEST(Utf16Runs, Avx2PacksWhole32UnitsUpToTheFirstBeyondAscii) {
  if (!testing_support::runs_avx2()) GTEST_SKIP() << "this processor does not run the AVX2 form";
  std::vector<std::uint16_t> ascii(116);
  for (std::size_t i = 0; i < ascii.size(); ++i) ascii[i] = static_cast<std::uint16_t>((i * 37 + 11) % 0x80);
  ascii[5] = 0x7F;
  for (bool big_endian : {false, true}) {
    for (unsigned bit = 7; bit <= 16; ++bit) {  // 16: none beyond ASCII
      for (std::size_t at = 0; at < ascii.size(); ++at) {
        std::vector<std::uint16_t> units = ascii;
        if (bit < 16) units[at] = static_cast<std::uint16_t>(units[at] | 1u << bit);
        // Units of ASCII after the 116, which must not be packed.
        auto bytes_of = [&units, big_endian] { return utf16_bytes(units, big_endian) + std::string(64, '\0'); };
        std::string bytes = bytes_of();
        const std::size_t expected = std::min<std::size_t>(bit < 16 ? at / 32 * 32 : 96, 96);
        for (bool in_place : {false, true}) {
          std::string out(116, '\xAA');
          auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
          auto* to =
              in_place ? reinterpret_cast<std::uint8_t*>(bytes.data()) : reinterpret_cast<std::uint8_t*>(out.data());
          std::size_t packed = big_endian ? wavcsv::pack_ascii_units_avx2<true>(in, units.size(), to)
                                          : wavcsv::pack_ascii_units_avx2<false>(in, units.size(), to);
          ASSERT_EQ(packed, expected) << "bit " << bit << " at " << at << (big_endian ? ", BE" : ", LE");
          for (std::size_t i = 0; i < packed; ++i)
            ASSERT_EQ(to[i], ascii[i]) << "unit " << i << ", bit " << bit << " at " << at;
          if (!in_place && packed < out.size()) {
            EXPECT_EQ(out[packed], '\xAA') << "a byte written past the units packed";
          }
          bytes = bytes_of();
        }
      }
    }
  }
}
#endif

// One block reader and one exchange-file reader over memory, input after input, as the in-memory fuzz targets
// read: each input gives what a reader of its own gives, whatever the inputs before it left in the decoders.
TEST(ByteOrderMark, OneReaderReadsInputAfterInputFromMemory) {
  using namespace std::string_literals;
  // clang-format off
  const std::string inputs[] = {
      "\xFF\xFE" "1\0\n\0" "=\xD8"s,    // UTF-16 ending in a first surrogate
      "\xFF\xFE" "2\0\n\0" "3"s,         // an odd last byte
      "\xFE\xFF" "\0" "4\0\n\x30\x42"s,  // high byte first
      "\xEF\xBB\xBF" "5\n\xE3\x81",      // UTF-8 cut at the end
      "\xEF\xBB\xBF" "6\n\xE3\x81\x82",
      "\xEF\xBB",                         // two bytes in the block that held a mark two inputs before
      "7\n\xE3\x81\x82\n",               // UTF-8 without a mark
      "8\n\xE3\x81",
      "\xEF\xBB" "9\n",                   // the bytes as they are
      "",
      "\xFF\xFE" "1\0"s,
  };
  // clang-format on
  BlockReader block;
  wavcsv::CsvText text(wavcsv::platform::fastest_loop_form());
  for (int round = 0; round < 2; ++round) {
    for (const std::string& bytes : inputs) {
      testing_support::MemorySource memory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      block.attach(memory);
      std::string got = rest_of(text.open(block, wavcsv::FileForm::bytes));
      EXPECT_EQ(got, Input(bytes, true).rest()) << bytes;
    }
  }
}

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
