// The byte order mark: only a UTF-16 mark decodes, and one reader takes input after input as its own reader would.
#include <gtest/gtest.h>

#include <string>

#include "exchange_text.h"
#include "fixtures.h"
#include "formats/csv_text.h"
#include "loop_forms.h"
#include "support.h"
#include "testing/memory_source.h"

namespace {

using testing_support::Input;
using testing_support::rest_of;
using wavcsv::BlockReader;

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

}  // namespace
