// Windows' text mode on every platform: the filter alone, in reads of every size and across blocks, and the
// exchange file's text read through it, its encoding chosen from the text that mode gives.
#include "text/text_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange_text.h"
#include "formats/csv_text.h"
#include "loop_forms.h"
#include "platform/loop_form.h"
#include "streams/byte_io.h"
#include "support.h"
#include "testing/memory_source.h"

namespace {

using namespace std::string_literals;
using testing_support::MemorySource;
using testing_support::rest_of;
using wavcsv::BlockReader;
using wavcsv::FileForm;

struct FilterRow {
  std::string bytes;
  std::string text;  // what text mode reads of them
};

// clang-format off
const FilterRow filter_rows[] = {
    {"1\r\n2\r\n", "1\n2\n"},
    {"\r\n\r\n", "\n\n"},
    {"a\rb", "a\rb"},            // a CR before another byte stays
    {"a\r", "a\r"},              // and at the end
    {"\r", "\r"},
    {"a\r\r\n", "a\r\n"},        // only the CR right before the LF goes
    {"\n\r", "\n\r"},
    {"ab\x1A" "cd\n", "ab"},     // 0x1A ends the text
    {"\x1A" "1\n", ""},
    {"a\r\x1A\n", "a\r"},        // the CR before it stays; the LF after it is not read
    {"a\x1A\r\n", "a"},
    {"1\0\r\0\n"s, "1\0\r\0\n"s},  // a zero is a byte as any other
    {"", ""},
    // Long enough to be taken eight bytes at a time: pairs at every place of a word, four of them in one, a pair
    // whose LF is the first byte of the next word, a CR CR LF across two words, a 0x1A after whole words.
    {"\r\n\r\n\r\n\r\n\r\n\r\n", "\n\n\n\n\n\n"},
    {"1\r\n-2\r\n33\r\n-444\r\n5555\r\n", "1\n-2\n33\n-444\n5555\n"},
    {"1234567\r\n89", "1234567\n89"},
    {"123456\r\r\n789", "123456\r\n789"},
    {"\r\r\r\r\r\r\r\r\r\r\n", "\r\r\r\r\r\r\r\r\r\n"},
    {"\n\r\n\r\n\r\r\n\r\n\r", "\n\n\n\r\n\n\r"},
    {"12345678\r\n12345678\x1A\r\n", "12345678\n12345678"},
    // Long enough for sixteen bytes at a time: pairs in both halves, one whose LF is the byte after the sixteen.
    {"-32768\r\n1\r\n\r\n22\r\r\n\r\n-1\r\n\r\n12345\r\n123456789012345\r\n6\r",
     "-32768\n1\n\n22\r\n\n-1\n\n12345\n123456789012345\n6\r"},
};
// clang-format on

// All that `filter` gives, in reads of `size` bytes: every read full but the last, none past its room.
std::string read_in_reads_of(wavcsv::TextModeFilter& filter, std::size_t size) {
  std::string got;
  std::vector<std::uint8_t> room(size + 1);
  for (;;) {
    room[size] = 0xAA;
    std::size_t n = filter.read(room.data(), size);
    EXPECT_EQ(room[size], 0xAA) << "a byte written past the room";
    got.append(reinterpret_cast<const char*>(room.data()), n);
    if (n < size) return got;
  }
}

// Each test in each form of the filter's loop.
using TextModeFilterForm = testing_support::InLoopForm;

// Reads of every size from one byte up give the same text.
TEST_P(TextModeFilterForm, ReadsCrLfAsLfAndEndsAtCtrlZInReadsOfEverySize) {
  for (const FilterRow& row : filter_rows) {
    for (std::size_t size = 1; size <= row.bytes.size() + 1; ++size) {
      MemorySource source(row.bytes);
      BlockReader below;
      below.attach(source);
      wavcsv::TextModeFilter filter(form());
      filter.start(below);
      EXPECT_EQ(read_in_reads_of(filter, size), row.text)
          << "reads of " << size << " bytes of " << testing::PrintToString(row.bytes);
    }
  }
}

// One filter, input after input, in reads of three bytes: nothing of an input that ended at 0x1A, or after a CR
// at the end of a read, stays for the next.
TEST_P(TextModeFilterForm, ServesOneInputAfterAnother) {
  wavcsv::TextModeFilter filter(form());
  BlockReader below;
  for (int round = 0; round < 2; ++round) {
    for (const FilterRow& row : filter_rows) {
      MemorySource source(row.bytes);
      below.attach(source);
      filter.start(below);
      EXPECT_EQ(read_in_reads_of(filter, 3), row.text) << testing::PrintToString(row.bytes);
    }
  }
}

// Through a block reader, as the exchange file's text reads it: CR LF pairs cut by the end of the filter's first
// read (its room a block, the CR the last byte of the bytes it read), and a 0x1A two blocks on.
TEST_P(TextModeFilterForm, ReadsTextOfSeveralBlocks) {
  const std::size_t block = BlockReader::block_size;
  for (std::size_t cr_at : {block - 1, block - 2, block}) {
    std::string bytes(cr_at, '7');
    bytes += "\r\n";
    std::string text = std::string(cr_at, '7') + "\n";
    for (int i = 0; i < 400000; ++i) {
      bytes += "-12\r\n";
      text += "-12\n";
    }
    bytes += "5\x1A\x36\r\n";  // 5, 0x1A, 6
    text += "5";
    MemorySource source(bytes);
    BlockReader below;
    below.attach(source);
    wavcsv::TextModeFilter filter(form());
    filter.start(below);
    BlockReader reader;
    reader.attach(filter);
    std::string got = rest_of(reader);
    ASSERT_EQ(got.size(), text.size()) << "a CR at " << cr_at;
    EXPECT_TRUE(got == text) << "a CR at " << cr_at;
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, TextModeFilterForm, ::testing::ValuesIn(testing_support::loop_forms),
                         testing_support::loop_form_name);

struct TextRow {
  const char* what;
  std::string bytes;
  std::string text_mode;   // the text a file in text mode gives
  std::string bytes_form;  // and the text of the same bytes as they stand
};

const std::string a = "\xE3\x81\x82";  // あ in UTF-8
const std::string sjis_a = "\x82\xA0";

// The 13 header lines of a file without a mark, each "1,あ" and CR LF, after `blank` empty lines.
std::string utf8_header_after(std::size_t blank) {
  std::string s;
  for (std::size_t i = 0; i < blank; ++i) s += "\r\n";
  for (int i = 0; i < 13; ++i) s += "1," + a + "\r\n";
  return s;
}

std::string sjis_header_after(std::size_t blank) {
  std::string s(blank, '\n');
  for (int i = 0; i < 13; ++i) s += "1," + sjis_a + "\n";
  return s;
}

// clang-format off
const TextRow text_rows[] = {
    {"Shift_JIS", "1\r\n2\r\n", "1\n2\n", "1\r\n2\r\n"},
    {"Shift_JIS ending at 0x1A", "1\n\x1A" "2\n", "1\n", "1\n\x1A" "2\n"},
    {"UTF-8 after its mark", "\xEF\xBB\xBF" + a + "\r\n\x1A" "2\n", sjis_a + "\n", sjis_a + "\r\n\x1A" "2\n"},
    {"UTF-8 without a mark", utf8_header_after(0) + "0\r\n", sjis_header_after(0) + "0\n",
     testing_support::sjis(utf8_header_after(0) + "0\r\n")},
    // The header lines are the file's text up to 0x1A, UTF-8; the bytes after it are none.
    {"UTF-8 chosen from the text before 0x1A", "1," + a + "\r\n\x1A\x80\n", "1," + sjis_a + "\n",
     "1," + a + "\r\n\x1A\x80\n"},
    // The 13 lines end in the first block of the text, but after the file's first block of bytes.
    {"UTF-8 chosen from the first block of the text", utf8_header_after(530000) + "0\r\n",
     sjis_header_after(530000) + "0\n", utf8_header_after(530000) + "0\r\n"},
    // After a UTF-16 mark the bytes stand: 1A in 会 (U+4F1A), 0D 0A across U+0D30 and the line end.
    {"UTF-16 low byte first", "\xFF\xFE" "1\0\r\0\n\0\x1A\x4F\x30\x0D\n\0"s,
     "1\r\n" + testing_support::sjis("会") + "?\n", "1\r\n" + testing_support::sjis("会") + "?\n"},
    {"UTF-16 high byte first", "\xFE\xFF\0" "1\0\r\0\n\x4F\x1A\x0D\x30\0\n"s,
     "1\r\n" + testing_support::sjis("会") + "?\n", "1\r\n" + testing_support::sjis("会") + "?\n"},
};
// clang-format on

// The exchange file's text, one CsvText for all the files: in text mode, and of the same bytes as they stand.
TEST(CsvTextInTextMode, ChoosesTheEncodingFromTheTextThatModeGives) {
  wavcsv::CsvText text(wavcsv::platform::fastest_loop_form());
  for (const TextRow& row : text_rows) {
    for (FileForm form : {FileForm::text_mode, FileForm::bytes}) {
      MemorySource source(row.bytes);
      BlockReader input;
      input.attach(source);
      std::string got = rest_of(text.open(input, form));
      const std::string& expected = form == FileForm::text_mode ? row.text_mode : row.bytes_form;
      EXPECT_EQ(got.size(), expected.size()) << row.what << (form == FileForm::text_mode ? ", text mode" : "");
      EXPECT_TRUE(got == expected) << row.what << (form == FileForm::text_mode ? ", text mode" : "");
    }
  }
}

}  // namespace
