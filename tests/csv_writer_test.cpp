// The exchange file's sample line table.
#include "formats/csv_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SampleLines, EveryValueHasItsDecimalLine) {
  for (int v = -32768; v <= 32767; ++v) {
    // The longest line, "-32768\n", takes 7 bytes.
    char line[8];
    // A negative v is passed as its 16-bit pattern: -1 as 65535.
    char* end = wavcsv::put_sample_line(line, static_cast<std::uint16_t>(v));
    ASSERT_EQ(std::string(line, end), std::to_string(v) + "\n");
  }
}

}  // namespace
