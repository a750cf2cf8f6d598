// The block reader's look ahead: the bytes it hands out next, read from the source no further than they reach.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "streams/byte_io.h"
#include "testing/memory_source.h"

namespace {

// Bytes in memory that keep the size of every read asked of them.
class CountedSource final : public wavcsv::ByteSource {
 public:
  explicit CountedSource(std::string_view bytes) : memory_(bytes) {}
  std::size_t read(std::uint8_t* out, std::size_t n) override {
    asked.push_back(n);
    return memory_.read(out, n);
  }
  std::vector<std::size_t> asked;

 private:
  testing_support::MemorySource memory_;
};

std::string text_of(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

const std::string letters = "abcdefghijklmnopqrstuvwxyz";

// A look at the start of a pipe waits for no more bytes than it looks at: the source is asked for those alone.
TEST(BlockReaderPeek, AsksTheSourceForTheBytesItLacksAlone) {
  CountedSource source(letters);
  wavcsv::BlockReader reader;
  reader.attach(source);
  EXPECT_EQ(text_of(reader.peek(12)), "abcdefghijkl");
  EXPECT_EQ(source.asked, std::vector<std::size_t>{12});
  EXPECT_EQ(text_of(reader.peek(4)), "abcd");  // held already
  EXPECT_EQ(source.asked, std::vector<std::size_t>{12});
  // After two bytes handed out, the ten held move to the front of the block and four more are read behind them.
  reader.get();
  reader.get();
  EXPECT_EQ(text_of(reader.peek(14)), "cdefghijklmnop");
  EXPECT_EQ(source.asked, (std::vector<std::size_t>{12, 4}));
  // A fill reads on from there, into the room of a block.
  EXPECT_EQ(reader.fill(wavcsv::BlockReader::block_size), letters.size() - 2);
  EXPECT_EQ(source.asked.at(2), wavcsv::BlockReader::block_size - 14);
  EXPECT_EQ(reader.get(), 'c');
}

TEST(BlockReaderPeek, GivesFewerBytesOnlyAtTheEndOfTheInput) {
  testing_support::MemorySource source(std::string_view("RIFF"));
  wavcsv::BlockReader reader;
  reader.attach(source);
  EXPECT_EQ(text_of(reader.peek(12)), "RIFF");
  EXPECT_EQ(text_of(reader.peek(12)), "RIFF");
  EXPECT_EQ(reader.get(), 'R');
}

}  // namespace
