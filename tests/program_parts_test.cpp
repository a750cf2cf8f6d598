// The pieces of the programs that earn a test of their own: the header records, the sample counter, and the
// table of how each run ends (every outcome of both programs, with its code and its texts).
#include <gtest/gtest.h>
#include <stdio.h>

#include <random>

#include "../dremlo/texts.h"
#include "../vastik/counter.h"
#include "../vastik/texts.h"
#include "expected_texts.h"
#include "support.h"
#include "wav_header.h"

namespace {

using testing_support::sjis;

TEST(HeaderRecords, FieldsSitLittleEndianAtTheirOffsets) {
  common::HeaderBytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
  common::HeaderSet h = common::parse_header(bytes);
  EXPECT_EQ(h.riff_header.riff, 0x04030201u);
  EXPECT_EQ(h.format_chunk.format, 0x1615u);
  EXPECT_EQ(h.format_chunk.channels, 0x1817u);
  EXPECT_EQ(h.format_chunk.blockalign, 0x2221u);
  EXPECT_EQ(h.format_chunk.bitswidth, 0x2423u);
  EXPECT_EQ(h.data_chunk.size, 0x2C2B2A29u);
  EXPECT_EQ(common::serialize_header(h), bytes);
  EXPECT_EQ(common::sample_count(h), 0x2C2B2A29u / 2);
  EXPECT_TRUE(common::has_odd_tail(h));
}

TEST(HeaderRecords, SixteenBitFieldsKeepTheLowBits) {
  common::HeaderSet h{};
  common::set_field_value(h, common::Field::format_channels, 40000);
  common::set_field_value(h, common::Field::format_bitswidth, 0xFFFFFFFF);
  EXPECT_EQ(h.format_chunk.channels, 40000u);
  EXPECT_EQ(h.format_chunk.bitswidth, 0xFFFFu);
}

TEST(SampleCounter, WritesEveryNumberAsSevenColumnsAndACarriageReturn) {
  vastik::Counter counter;
  char out[vastik::Counter::stride];
  for (unsigned i = 1; i <= 10000100; ++i) {
    std::string got(out, counter.put(out));
    if (i < 2000 || (i > 999990 && i < 1000010) || i > 9999990) {
      char want[32];
      std::snprintf(want, sizeof want, "%7u\r", i);
      ASSERT_EQ(got, want);
    }
  }
}

struct Expected {
  int code;
  std::string err;  // UTF-8, "in.x" and "out.x" standing for the names
};

std::string ending_text(const common::Ending& ending, common::Mode mode) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* err = open_memstream(&text, &size);
  std::FILE* out = fopen("/dev/null", "w");
  std::FILE* in = fopen("/dev/null", "r");
  int code = 0;
  {
    common::Console console(in, out, err);
    common::Session session;
    session.mode = mode;
    std::snprintf(session.indsn, sizeof session.indsn, "in.x");
    std::snprintf(session.otdsn, sizeof session.otdsn, "out.x");
    code = common::end_run(ending, ending, console, session);
  }
  std::fclose(err);
  std::fclose(out);
  std::fclose(in);
  std::string result = std::to_string(code) + ":" + std::string(text, size);
  free(text);
  return result;
}

// Walks every outcome of a program, in the order of its enum, against the table of what the user sees.
template <typename Outcome, std::size_t N>
void expect_endings(const Expected (&table)[N], const common::Ending& (*ending)(Outcome),
                    std::initializer_list<common::Mode> modes) {
  for (std::size_t i = 0; i < N; ++i) {
    for (common::Mode mode : modes) {
      EXPECT_EQ(ending_text(ending(static_cast<Outcome>(i)), mode),
                std::to_string(table[i].code) + ":" + sjis(table[i].err))
          << "outcome " << i;
    }
  }
}

TEST(Endings, EveryVastikOutcomeHasItsCodeAndTexts) {
  namespace e = expected;
  const Expected table[] = {
      {0, e::press_enter},
      {10, e::wrong_arguments(e::vastik::usage)},
      {11, e::open_failed("in.x")},
      {12, e::open_failed("out.x")},
      {12, e::same_file("out.x")},
      {13, e::vastik::early_end(1)},
      {13, e::vastik::early_end(2)},
      {13, e::vastik::early_end(5)},
      {13, e::vastik::early_end(6)},
      {14, e::vastik::not_wav},
      {15, e::vastik::not_wav},
      {16, e::vastik::not_wav},
      {17, e::vastik::not_16_bit},
      {18, e::vastik::in_too_long + e::press_enter},
      {19, e::vastik::out_too_long + e::press_enter},
      {20, e::write_failed("out.x")},
  };
  static_assert(std::size(table) == vastik::outcome_count);
  expect_endings(table, vastik::ending, {common::Mode::interactive});
  // Argument mode: a successful run ends without a word and without waiting.
  EXPECT_EQ(ending_text(vastik::ending(vastik::Outcome::done), common::Mode::arguments), "0:");
}

TEST(Endings, EveryDremloOutcomeHasItsCodeAndTexts) {
  namespace e = expected;
  const Expected table[] = {
      {0, e::press_enter},
      {10, e::wrong_arguments(e::dremlo::usage)},
      {11, e::open_failed("in.x")},
      {12, e::open_failed("out.x")},
      {12, e::same_file("out.x")},
      {13, e::dremlo::early_end},
      {14, e::dremlo::in_too_long + e::press_enter},
      {15, e::dremlo::out_too_long + e::press_enter},
      {20, e::write_failed("out.x")},
  };
  static_assert(std::size(table) == dremlo::outcome_count);
  expect_endings(table, dremlo::ending, {common::Mode::interactive, common::Mode::arguments});
}

}  // namespace
