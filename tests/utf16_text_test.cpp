// UTF-16 exchange files in each form of the loops: decoded by the rules across pieces and blocks, in reads of any
// size, pairs cut by the pieces, and the AVX2 packing of ASCII runs alone.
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
#include "text/utf16_decoder.h"

namespace {

using testing_support::Input;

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
// The AVX2 packing of ASCII units, alone: 128 units at a time and then 32, up to the 32 that hold a unit with any
// one of the bits above ASCII set (0x80 to 0x8000) in any of 300 places (the last 12 never packed); their low bytes
// in order, also written over the units themselves.
TEST(Utf16Runs, Avx2PacksWhole32UnitsUpToTheFirstBeyondAscii) {
  if (!testing_support::runs_avx2()) GTEST_SKIP() << "this processor does not run the AVX2 form";
  std::vector<std::uint16_t> ascii(300);
  for (std::size_t i = 0; i < ascii.size(); ++i) ascii[i] = static_cast<std::uint16_t>((i * 37 + 11) % 0x80);
  ascii[5] = 0x7F;
  for (bool big_endian : {false, true}) {
    for (unsigned bit = 7; bit <= 16; ++bit) {  // 16: none beyond ASCII
      for (std::size_t at = 0; at < ascii.size(); ++at) {
        std::vector<std::uint16_t> units = ascii;
        if (bit < 16) units[at] = static_cast<std::uint16_t>(units[at] | 1u << bit);
        // Units of ASCII after the 300, which must not be packed.
        auto bytes_of = [&units, big_endian] { return utf16_bytes(units, big_endian) + std::string(64, '\0'); };
        std::string bytes = bytes_of();
        const std::size_t expected = std::min<std::size_t>(bit < 16 ? at / 32 * 32 : 288, 288);
        for (bool in_place : {false, true}) {
          std::string out(300, '\xAA');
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

}  // namespace
