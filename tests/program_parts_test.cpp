// The pieces of the programs that earn a test of their own: the header records, the sample counter, the tables
// of how each run ends (every ending of both programs, with its code and its texts) and the check of the
// header displays' formats.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <set>

#include "../dremlo/texts.h"
#include "../vastik/counter.h"
#include "../vastik/texts.h"
#include "expected_texts.h"
#include "formats/field_format.h"
#include "formats/wav_header.h"
#include "support.h"

namespace {

using testing_support::sjis;

TEST(HeaderRecords, FieldsSitLittleEndianAtTheirOffsets) {
  wavcsv::HeaderBytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
  wavcsv::HeaderSet h = wavcsv::parse_header(bytes);
  EXPECT_EQ(h.riff_header.riff, 0x04030201u);
  EXPECT_EQ(h.format_chunk.format, 0x1615u);
  EXPECT_EQ(h.format_chunk.channels, 0x1817u);
  EXPECT_EQ(h.format_chunk.blockalign, 0x2221u);
  EXPECT_EQ(h.format_chunk.bitswidth, 0x2423u);
  EXPECT_EQ(h.data_chunk.size, 0x2C2B2A29u);
  EXPECT_EQ(wavcsv::serialize_header(h), bytes);
  EXPECT_EQ(wavcsv::sample_count(h), 0x2C2B2A29u / 2);
  EXPECT_TRUE(wavcsv::has_odd_tail(h));
}

TEST(HeaderRecords, SixteenBitFieldsKeepTheLowBits) {
  wavcsv::HeaderSet h{};
  wavcsv::set_field_value(h, wavcsv::HeaderField::format_channels, 40000);
  wavcsv::set_field_value(h, wavcsv::HeaderField::format_bitswidth, 0xFFFFFFFF);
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

// "%7u\r" of each number from `first` on, `count` of them, made by the C library.
std::string printf_counters(std::uint32_t first, std::uint32_t count) {
  std::string texts;
  char text[32];
  for (std::uint32_t i = 0; i < count; ++i)
    texts += std::string(text, std::snprintf(text, sizeof text, "%7u\r", first + i));
  return texts;
}

// Stretches of numbers where the counter's text changes most: a digit more (9 to 10, 9999999 to 10000000, ...),
// carries into the hundreds and beyond, new digits in front of the last seven (19999999 to 20000000), and the
// largest count a WAV file can announce (2147483647) with the number of the sample after it.
struct CounterStretch {
  const char* what;
  std::uint32_t first;
  std::uint32_t count;
};

void PrintTo(const CounterStretch& c, std::ostream* os) { *os << c.what; }

const CounterStretch counter_stretches[] = {
    {"from_one_past_a_thousand", 1, 1234},
    {"past_ten_thousand", 9871, 260},
    {"seven_to_eight_digits", 9998765, 2345},
    {"new_digits_in_front_of_the_last_seven", 19999876, 250},
    {"through_a_million_of_eight_digits", 29999999, 1000002},
    {"eight_to_nine_digits", 99998765, 2345},
    {"nine_to_ten_digits", 999998765, 2345},
    {"the_largest_count_and_one_more", 2147481000, 2649},
};

class CounterOverAStretch : public ::testing::TestWithParam<CounterStretch> {};

// The texts of a stretch made a block at a time (blocks of several sizes, as the samples come in), and one at
// a time, are the C library's.
TEST_P(CounterOverAStretch, WritesThePrintfTexts) {
  const CounterStretch& c = GetParam();
  const std::string want = printf_counters(c.first, c.count);
  constexpr std::uint32_t blocks[] = {1, 2, 9, 10, 11, 99, 100, 101, 999, 1000, 4096};
  vastik::Counter in_blocks;
  in_blocks.skip(c.first - 1);
  std::string got(std::size_t{c.count} * vastik::Counter::stride, '\0');
  char* end = got.data();
  for (std::uint32_t done = 0, i = 0; done < c.count; ++i) {
    std::uint32_t n = std::min(blocks[i % std::size(blocks)], c.count - done);
    end = in_blocks.put(end, n);
    done += n;
  }
  got.resize(static_cast<std::size_t>(end - got.data()));
  EXPECT_TRUE(got == want) << "the texts differ from byte "
                           << std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin();
  EXPECT_EQ(in_blocks.number(), c.first + c.count - 1);

  vastik::Counter one_by_one;
  one_by_one.skip(c.first - 1);
  got.clear();
  char text[vastik::Counter::stride];
  for (std::uint32_t i = 0; i < c.count; ++i) got.append(text, one_by_one.put(text));
  EXPECT_TRUE(got == want) << "the texts differ from byte "
                           << std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin();
}

// A counter moved on by n without its texts stands where n single steps take it: its text, the next one and
// its number are the same.
TEST_P(CounterOverAStretch, SkippingIsCountingOneByOne) {
  const CounterStretch& c = GetParam();
  vastik::Counter stepped;
  stepped.skip(c.first - 1);
  char text[vastik::Counter::stride];
  for (std::uint32_t n = 1; n <= c.count; ++n) {
    stepped.put(text);
    if (n % 97 != 0 && n > 30 && n + 30 < c.count) continue;
    vastik::Counter skipped;
    skipped.skip(c.first - 1);
    skipped.skip(n);
    ASSERT_EQ(skipped.number(), stepped.number()) << n;
    char a[vastik::Counter::stride];
    char b[vastik::Counter::stride];
    ASSERT_EQ(std::string(a, skipped.put_current(a)), std::string(b, stepped.put_current(b))) << n;
    ASSERT_EQ(std::string(a, skipped.put_current(a)), printf_counters(c.first - 1 + n, 1)) << n;
    vastik::Counter next = skipped;
    ASSERT_EQ(std::string(a, next.put(a)), printf_counters(c.first + n, 1)) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Stretches, CounterOverAStretch, ::testing::ValuesIn(counter_stretches),
                         [](const auto& p) { return std::string(p.param.what); });

// Who sees the counter on standard error: nobody on the null device; on a terminal the texts it draws; every
// text on a pipe, a file, a memory stream and a character device that is not the null device.
TEST(ProgressSight, FollowsWhatStandardErrorIs) {
  using Sight = wavcsv::Console::ProgressSight;
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_TRUE(grantpt(terminal) == 0 && unlockpt(terminal) == 0);
  char* memory = nullptr;
  std::size_t memory_size = 0;
  struct Row {
    const char* what;
    std::FILE* err;
    Sight sight;
  };
  const Row rows[] = {
      {"/dev/null", std::fopen("/dev/null", "w"), Sight::none},
      {"/dev/zero", std::fopen("/dev/zero", "w"), Sight::every_text},
      {"/dev/full", std::fopen("/dev/full", "w"), Sight::every_text},
      {"a terminal", fdopen(open(ptsname(terminal), O_WRONLY | O_NOCTTY), "w"), Sight::when_drawn},
      {"a pipe", fdopen(pipe_ends[1], "w"), Sight::every_text},
      {"a file", std::tmpfile(), Sight::every_text},
      {"a memory stream", open_memstream(&memory, &memory_size), Sight::every_text},
  };
  std::FILE* in = std::fopen("/dev/null", "r");
  std::FILE* out = std::fopen("/dev/null", "w");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_NE(row.err, nullptr);
    {
      wavcsv::Console console(in, out, row.err);
      EXPECT_EQ(console.progress_sight(), row.sight);
    }
    std::fclose(row.err);
  }
  std::fclose(in);
  std::fclose(out);
  close(pipe_ends[0]);
  close(terminal);
  free(memory);
}

struct Expected {
  const wavcsv::Ending* ending;
  int code;
  std::string err;  // UTF-8, "in.x" and "out.x" standing for the names
};

std::string ending_text(const wavcsv::Ending& ending, wavcsv::Mode mode) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* err = open_memstream(&text, &size);
  std::FILE* out = fopen("/dev/null", "w");
  std::FILE* in = fopen("/dev/null", "r");
  int code = 0;
  {
    wavcsv::Console console(in, out, err);
    wavcsv::Session session;
    session.mode = mode;
    std::snprintf(session.input_name.bytes, sizeof session.input_name.bytes, "in.x");
    std::snprintf(session.output_name.bytes, sizeof session.output_name.bytes, "out.x");
    code = wavcsv::end_run(ending, ending, console, session);
  }
  std::fclose(err);
  std::fclose(out);
  std::fclose(in);
  std::string result = std::to_string(code) + ":" + std::string(text, size);
  free(text);
  return result;
}

// The number of endings a table of them (a struct of nothing but endings) holds.
template <typename Endings>
constexpr std::size_t ending_count() {
  static_assert(sizeof(Endings) % sizeof(wavcsv::Ending) == 0);
  return sizeof(Endings) / sizeof(wavcsv::Ending);
}

// Walks every ending of a program, the shared ones and its own, against the table of what the user sees. The
// table lists each ending once, so that a new ending needs its row here.
template <typename OwnEndings, std::size_t N>
void expect_endings(const Expected (&table)[N], std::initializer_list<wavcsv::Mode> modes) {
  static_assert(N == ending_count<wavcsv::SharedEndings>() + ending_count<OwnEndings>());
  std::set<const wavcsv::Ending*> walked;
  for (std::size_t i = 0; i < N; ++i) {
    ASSERT_TRUE(walked.insert(table[i].ending).second) << "row " << i << " repeats an ending";
    for (wavcsv::Mode mode : modes) {
      EXPECT_EQ(ending_text(*table[i].ending, mode), std::to_string(table[i].code) + ":" + sjis(table[i].err))
          << "row " << i;
    }
  }
}

TEST(Endings, EveryVastikEndingHasItsCodeAndTexts) {
  namespace e = expected;
  const wavcsv::SharedEndings& shared = vastik::program.endings;
  const vastik::Endings& own = vastik::endings;
  const Expected table[] = {
      {&shared.done, 0, e::press_enter},
      {&shared.answered, 0, ""},
      {&shared.answer_not_written, 20, e::answer_not_written},
      {&shared.wrong_arguments, 10, e::wrong_arguments(e::vastik::usage)},
      {&shared.input_open_failed, 11, e::open_failed("in.x")},
      {&shared.output_open_failed, 12, e::open_failed("out.x")},
      {&shared.same_file, 12, e::same_file("out.x")},
      {&own.early_end_low, 13, e::vastik::early_end(1)},
      {&own.early_end_high, 13, e::vastik::early_end(2)},
      {&own.early_end_tail_low, 13, e::vastik::early_end(5)},
      {&own.early_end_tail_high, 13, e::vastik::early_end(6)},
      {&own.not_riff, 14, e::vastik::not_wav},
      {&own.not_wave, 15, e::vastik::not_wav},
      {&own.not_fmt, 16, e::vastik::not_wav},
      {&own.not_16_bit, 17, e::vastik::not_16_bit},
      {&shared.input_name_too_long, 18, e::vastik::in_too_long + e::press_enter},
      {&shared.output_name_too_long, 19, e::vastik::out_too_long + e::press_enter},
      {&shared.write_failed, 20, e::write_failed("out.x")},
  };
  expect_endings<vastik::Endings>(table, {wavcsv::Mode::interactive});
  // Argument mode: a successful run ends without a word and without waiting.
  EXPECT_EQ(ending_text(shared.done, wavcsv::Mode::arguments), "0:");
}

TEST(Endings, EveryDremloEndingHasItsCodeAndTexts) {
  namespace e = expected;
  const wavcsv::SharedEndings& shared = dremlo::program.endings;
  const dremlo::Endings& own = dremlo::endings;
  const Expected table[] = {
      {&shared.done, 0, e::press_enter},
      {&shared.answered, 0, ""},
      {&shared.answer_not_written, 20, e::answer_not_written},
      {&shared.wrong_arguments, 10, e::wrong_arguments(e::dremlo::usage)},
      {&shared.input_open_failed, 11, e::open_failed("in.x")},
      {&shared.output_open_failed, 12, e::open_failed("out.x")},
      {&shared.same_file, 12, e::same_file("out.x")},
      {&own.early_end, 13, e::dremlo::early_end},
      {&shared.input_name_too_long, 14, e::dremlo::in_too_long + e::press_enter},
      {&shared.output_name_too_long, 15, e::dremlo::out_too_long + e::press_enter},
      {&shared.write_failed, 20, e::write_failed("out.x")},
  };
  expect_endings<dremlo::Endings>(table, {wavcsv::Mode::interactive, wavcsv::Mode::arguments});
}

// The check that keeps a header display's format and its arguments together: a table whose format does not
// take what its field's kind passes does not compile.
struct FormatCase {
  std::string_view format;
  std::string_view conversions;
  bool taken;
};
constexpr FormatCase format_cases[] = {
    {"\tFormatChunk.size=[%08X](%d)byte\n", "Xd", true},
    {"FormatChunk.format=%hd\t| %s\n", "hds", true},
    {"[%c%c%c%c]\t%s\n", "ccccs", true},
    {"100%% sure, %-+ #5.2d", "d", true},
    {"no conversion", "", true},
    {"FormatChunk.blockalign=%hd\t%s\n", "ccccs", false},  // a 16-bit display given a code's arguments
    {"[%c%c%c%c]\t%s\n", "hds", false},
    {"%d", "hd", false},
    {"%hd", "d", false},
    {"%d%d", "d", false},  // one conversion too many
    {"%d", "dd", false},   // one too few
    {"%*d", "d", false},   // the width takes an argument of its own
    {"ends in %", "", false},
    {"ends in %h", "h", false},
};
constexpr bool format_cases_hold() {
  for (const FormatCase& c : format_cases)
    if (wavcsv::takes_conversions(c.format, c.conversions) != c.taken) return false;
  return true;
}
static_assert(format_cases_hold());

}  // namespace
