// The pieces of the programs that earn a test of their own: the header records, the sample counter, the tables
// of how each run ends (every ending of both programs, with its code and its texts) and the check of the
// patterns against their arguments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dremlo/dremlo.h"
#include "dremlo/texts.h"
#include "formats/wav_header.h"
#include "run/ending.h"
#include "streams/byte_io.h"
#include "support.h"
#include "testing/expected_texts.h"
#include "testing/memory_source.h"
#include "text/pattern.h"
#include "vastik/counter.h"
#include "vastik/texts.h"
#include "vastik/vastik.h"

namespace {

using testing_support::sjis;

TEST(HeaderRecords, FieldsSitLittleEndianAtTheirOffsets) {
  wavcsv::HeaderBytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
  wavcsv::WavHeader h = wavcsv::parse_header(bytes);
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

// Only the low 16 bits stay: a value above 0xFFFF is not held at 0xFFFF (the last two rows).
TEST(HeaderRecords, SixteenBitFieldsKeepTheLowBits) {
  struct Row {
    wavcsv::HeaderField field;
    std::uint16_t wavcsv::FormatChunk::*member;
    std::uint32_t value;
    std::uint16_t kept;
  };
  const Row rows[] = {
      {wavcsv::HeaderField::format_channels, &wavcsv::FormatChunk::channels, 40000, 40000},  // no bit to drop
      {wavcsv::HeaderField::format_bitswidth, &wavcsv::FormatChunk::bitswidth, 0xFFFFFFFF, 0xFFFF},
      {wavcsv::HeaderField::format_format, &wavcsv::FormatChunk::format, 0x12345678, 0x5678},
      {wavcsv::HeaderField::format_blockalign, &wavcsv::FormatChunk::blockalign, 70000, 4464},  // 0x11170
  };
  for (const Row& row : rows) {
    wavcsv::WavHeader h{};
    wavcsv::set_field_value(h, row.field, row.value);
    EXPECT_EQ(h.format_chunk.*row.member, row.kept) << row.value;
  }
}

// Where the samples of a stream end: the bytes held are the input from a sample's start to its end.
struct ClosingCase {
  const char* name;
  std::string held;
  std::size_t at;  // where the closing chunks start; held.size() when there are none
  std::vector<std::pair<std::string, std::uint32_t>> chunks;  // each closing chunk: its id and its size field
};

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

class StreamClosing : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(StreamClosing, StartsAtTheFirstChunksThatEndAtTheEnd) {
  const ClosingCase& c = GetParam();
  std::span<const std::uint8_t> held(reinterpret_cast<const std::uint8_t*>(c.held.data()), c.held.size());
  const wavcsv::StreamClosing closing = wavcsv::closing_chunks(held);
  EXPECT_EQ(closing.at, c.at);
  std::vector<std::pair<std::string, std::uint32_t>> chunks;
  for (const wavcsv::ChunkHead& chunk : closing.chunks)
    chunks.emplace_back(std::string(wavcsv::code_chars(chunk.id).data(), 4), chunk.size);
  EXPECT_EQ(chunks, c.chunks);
  if (!closing.chunks.empty()) {
    EXPECT_EQ(closing.chunks.front().at, c.at);
  }
}

using std::string_literals::operator""s;
const ClosingCase closing_cases[] = {
    // clang-format off
    {"nothing_held", "", 0, {}},
    {"samples_alone", "\x01\x02\x03\x04", 4, {}},
    {"empty_chunk", "abcd" "JUNK\0\0\0\0"s, 4, {{"JUNK", 0}}},
    {"chunk_alone", "LIST\4\0\0\0INFO"s, 0, {{"LIST", 4}}},
    {"odd_size_and_its_pad_byte", "ab" "id3 \3\0\0\0xyz\0"s, 2, {{"id3 ", 3}}},
    {"odd_size_without_its_pad_byte", "ab" "id3 \3\0\0\0xyz"s, 13, {}},
    {"two_chunks", "ab" "LIST\4\0\0\0INFO" "JUNK\0\0\0\0"s, 2, {{"LIST", 4}, {"JUNK", 0}}},
    {"second_chunk_past_the_end", "ab" "LIST\4\0\0\0INFO" "JUNK\2\0\0\0"s, 22, {}},
    {"chunk_past_the_end", "ab" "LIST\6\0\0\0INFO"s, 14, {}},
    {"at_an_odd_offset", "abc" "JUNK\0\0\0\0"s, 11, {}},
    {"chunk_inside_samples_ends_at_a_later_one", "LIST\2\0\0\0ab" "JUNK\0\0\0\0"s, 0,
     {{"LIST", 2}, {"JUNK", 0}}},
    // The JUNK chunk that ends at the end too is the LIST chunk's body, no chunk of its own.
    {"chunk_inside_a_closing_one", "ab" "LIST\x0C\0\0\0" "JUNK\4\0\0\0abcd"s, 2, {{"LIST", 12}}},
    {"blank_and_tilde_in_an_id", "ab \x7E\x20~\0\0\0\0"s, 2, {{" ~ ~", 0}}},
    {"byte_below_blank_in_an_id", "abJUN\x1F\0\0\0\0"s, 10, {}},
    {"byte_above_tilde_in_an_id", "ab\x7FUNK\0\0\0\0"s, 10, {}},
    {"byte_with_its_high_bit_in_an_id", "abJ\xC1NK\0\0\0\0"s, 10, {}},
    {"size_near_4_gib", "ab" "JUNK\xFF\xFF\xFF\xFF"s, 10, {}},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Tails, StreamClosing, ::testing::ValuesIn(closing_cases),
                         [](const auto& p) { return std::string(p.param.name); });

// What lies before the samples, as the walk over the first block finds it, and where the reader is left.
struct WalkCase {
  const char* name;
  std::string file;
  std::string shown;           // the header to show and write, its 44 bytes; "": the file's first 44 as they stand
  std::uint32_t format_bytes;  // the format chunk's bytes skipped
  std::vector<std::pair<std::string, std::uint32_t>> chunks;  // each chunk skipped: its id and its size field
  std::uint64_t data_at;  // where the data chunk's head is; its id and size are those of `shown`
  bool held;              // the input holds that head whole
  bool stream;
  int next;  // the byte the reader hands out next: the first sample's low byte; -1 for none
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class WavWalk : public ::testing::TestWithParam<WalkCase> {};

std::uint32_t le32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<std::uint8_t>(bytes.at(at + i));
  return v;
}

TEST_P(WavWalk, FindsWhatLiesBeforeTheSamples) {
  const WalkCase& c = GetParam();
  testing_support::MemorySource source(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size());
  wavcsv::BlockReader reader;
  reader.attach(source);
  const wavcsv::WavStart start = wavcsv::read_to_samples(reader);
  wavcsv::HeaderBytes shown = wavcsv::serialize_header(start.header);
  const std::string expected_shown = c.shown.empty() ? c.file.substr(0, 44) : c.shown;
  EXPECT_EQ(std::string(shown.begin(), shown.end()), expected_shown);
  EXPECT_EQ(start.format_bytes_skipped, c.format_bytes);
  std::vector<std::pair<std::string, std::uint32_t>> chunks;
  for (const wavcsv::ChunkHead& chunk : start.chunks_skipped)
    chunks.emplace_back(std::string(wavcsv::code_chars(chunk.id).data(), 4), chunk.size);
  EXPECT_EQ(chunks, c.chunks);
  EXPECT_EQ(start.data.at, c.data_at);
  EXPECT_EQ(start.data.id, le32_at(expected_shown, 36));
  EXPECT_EQ(start.data.size, le32_at(expected_shown, 40));
  EXPECT_EQ(start.data_head_held, c.held);
  EXPECT_EQ(start.is_stream(), c.stream);
  EXPECT_EQ(reader.get(), c.next);
}

using testing_support::chunked_wav;
using testing_support::make_wav;
using testing_support::riff_chunk;
using testing_support::wav_header;

const std::string one_sample = testing_support::sample_bytes({0x1234});
const std::string ffmpeg_list = riff_chunk("LIST", "INFOISFT\x0E\0\0\0Lavf59.27.100\0"s);
// The extensible format chunk's bytes past 16: cbSize 22, 16 valid bits, the mask of four channels, then the
// sub-format GUID, PCM's when its first byte is 1 (3 is the float format's).
std::string extensible_extra(char first_guid_byte) {
  return "\x16\0\x10\0\x33\0\0\0"s + first_guid_byte + "\0\0\0\0\0\x10\0\x80\0\0\xAA\0\x38\x9B\x71"s;
}
const std::string four_samples = testing_support::sample_bytes({0x0201, 3, 4, 5});
// A LIST body that puts the data chunk's head at 1,048,568 (its 8 bytes end the first MiB), or 2 bytes later.
const std::string list_inside = riff_chunk("LIST", std::string(1048524, '\0'));
const std::string list_beyond = riff_chunk("LIST", std::string(1048526, '\0'));

const WalkCase walk_cases[] = {
    // clang-format off
    {"canonical", make_wav({}, one_sample), "", 0, {}, 36, true, false, 0x34},
    {"ffmpeg_list", chunked_wav({}, "", ffmpeg_list, one_sample),
     wav_header({}, 2), 0, {{"LIST", 26}}, 70, true, false, 0x34},
    {"format_18_junk_and_list",
     chunked_wav({}, "\0\0"s, riff_chunk("JUNK", std::string(28, '\0')) + ffmpeg_list, one_sample),
     wav_header({}, 2), 2, {{"JUNK", 28}, {"LIST", 26}}, 108, true, false, 0x34},
    {"odd_format_chunk_and_its_pad_byte", chunked_wav({}, "\x07", ffmpeg_list, one_sample),
     wav_header({}, 2), 1, {{"LIST", 26}}, 72, true, false, 0x34},
    {"odd_chunk_and_its_pad_byte",
     chunked_wav({}, "", riff_chunk("ID3 ", "\x01\x02\x03\x04\x05") + ffmpeg_list, one_sample),
     wav_header({}, 2), 0, {{"ID3 ", 5}, {"LIST", 26}}, 84, true, false, 0x34},
    {"extensible_pcm_is_format_1",
     chunked_wav({.format = 0xFFFE, .channels = 4}, extensible_extra(1), "", four_samples),
     wav_header({.channels = 4}, 8), 24, {}, 60, true, false, 0x01},
    {"extensible_float_keeps_its_format",
     chunked_wav({.format = 0xFFFE, .channels = 4}, extensible_extra(3), "", four_samples),
     wav_header({.format = 0xFFFE, .channels = 4}, 8), 24, {}, 60, true, false, 0x01},
    {"data_head_just_inside_the_reach", chunked_wav({}, "", list_inside, one_sample),
     wav_header({}, 2), 0, {{"LIST", 1048524}}, 1048568, true, false, 0x34},
    {"stream_after_list",
     chunked_wav({.riff_size = 0xFFFFFFFF, .data_size = 0xFFFFFFFF}, "", ffmpeg_list, one_sample),
     wav_header({.riff_size = 0xFFFFFFDD, .data_size = 0xFFFFFFFF}, 2), 0, {{"LIST", 26}}, 70, true, true, 0x34},
    {"stream_as_it_stands", make_wav({.data_size = 0x7FFF0000}, one_sample), "", 0, {}, 36, true, true, 0x34},
    {"header_alone_of_a_stream", make_wav({.data_size = 0xFFFFFFFF}, ""), "", 0, {}, 36, true, true, -1},
    // As the first 44 bytes stand: the samples follow them.
    {"data_head_past_the_reach", chunked_wav({}, "", list_beyond, one_sample), "", 0, {}, 36, true, false, 0},
    {"chunk_head_cut_by_the_end", make_wav({.data = "LIST", .data_size = 4}, "abcddata\x02"),
     "", 0, {}, 36, true, false, 'a'},
    {"chunk_running_past_the_end", make_wav({.data = "LIST", .data_size = 1000}, "abcd"),
     "", 0, {}, 36, true, false, 'a'},
    {"stream_size_of_a_list_chunk", make_wav({.data = "LIST", .data_size = 0xFFFFFFFF}, "abcd"),
     "", 0, {}, 36, true, false, 'a'},
    {"rifx_is_not_walked", chunked_wav({.riff = "RIFX"}, "", ffmpeg_list, one_sample),
     "", 0, {}, 36, true, false, 'I'},
    {"avi_is_not_walked", chunked_wav({.type = "AVI "}, "", ffmpeg_list, one_sample),
     "", 0, {}, 36, true, false, 'I'},
    // A format chunk of 18 bytes whose last two and the next chunk's id make bytes 36 to 39 "data".
    {"data_at_36_is_not_walked",
     chunked_wav({}, "da", riff_chunk(std::string("ta\0\0", 4), "abcd") + ffmpeg_list, one_sample),
     "", 0, {}, 36, true, false, 0},
    {"no_format_chunk_is_not_walked", chunked_wav({.id = "fmt_"}, "", ffmpeg_list, one_sample),
     "", 0, {}, 36, true, false, 'I'},
    // Bytes 42 and 43 are missing and read as 0xFF: the size is a placeholder, but the head is cut.
    {"cut_inside_the_data_size", make_wav({.data_size = 0x7FFF0000}, "").substr(0, 42),
     make_wav({.data_size = 0x7FFF0000}, "").substr(0, 42) + "\xFF\xFF", 0, {}, 36, false, false, -1},
    {"empty", "", std::string(44, '\xFF'), 0, {}, 36, false, false, -1},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Files, WavWalk, ::testing::ValuesIn(walk_cases),
                         [](const auto& p) { return std::string(p.param.name); });

// A stretch of numbers the counter goes through: every `every`-th of them from `first` to `last` is compared with
// the C library's "%7u\r", and its texts from `written_from` on with `written`, the bytes written out.
struct CounterStretch {
  const char* name;
  std::uint32_t first;
  std::uint32_t last;
  std::uint32_t every;
  std::uint32_t written_from;
  std::string_view written;
};

void PrintTo(const CounterStretch& s, std::ostream* os) { *os << s.name; }

// The counter's texts of the stretch's numbers that it compares, one string each. As vastik writes them: by
// put(out, n) in blocks of the `blocks` sizes in turn; or with no sizes, one number at a time, by put(out, 1) of
// each number compared after a skip() of those before it.
std::vector<std::string> counter_texts(const CounterStretch& s, std::span<const std::uint32_t> blocks) {
  vastik::Counter counter;
  char one[vastik::Counter::stride];
  counter.skip(s.first - 1);
  std::vector<std::string> texts;
  auto keep = [&](std::uint32_t n, const char* text, std::size_t size) {
    if ((n - s.first) % s.every == 0) texts.emplace_back(text, size);
  };
  std::uint32_t n = s.first;
  std::vector<char> block(vastik::Counter::stride * std::size_t{4096});
  for (std::size_t call = 0; !blocks.empty() && n <= s.last; ++call) {
    std::uint32_t k = std::min(blocks[call % blocks.size()], s.last + 1 - n);
    const char* end = counter.put(block.data(), k);
    const char* text = block.data();
    for (std::uint32_t j = 0; j < k; ++j) {
      const char* cr = std::find(text, end, '\r');
      if (cr == end) {
        ADD_FAILURE() << "the text of " << n + j << " has no carriage return";
        return texts;
      }
      keep(n + j, text, static_cast<std::size_t>(cr + 1 - text));
      text = cr + 1;
    }
    EXPECT_EQ(text, end) << "after the block from " << n;
    n += k;
  }
  for (; n <= s.last; n += s.every) {
    counter.skip(n - 1 - counter.number());
    keep(n, one, static_cast<std::size_t>(counter.put(one, 1) - one));
  }
  return texts;
}

// What the C library writes for each number the stretch compares, one string each.
std::vector<std::string> printf_texts(const CounterStretch& s) {
  std::vector<std::string> texts;
  for (std::uint64_t n = s.first; n <= s.last; n += s.every) {
    char text[32];
    int length = std::snprintf(text, sizeof text, "%7u\r", static_cast<unsigned>(n));
    texts.emplace_back(text, static_cast<std::size_t>(length));
  }
  return texts;
}

// The stretch's texts from its number `written_from` on, joined, as many bytes as `written` holds.
std::string written_part(const CounterStretch& s, const std::vector<std::string>& texts) {
  std::string joined;
  for (std::size_t i = (s.written_from - s.first) / s.every; i < texts.size() && joined.size() < s.written.size(); ++i)
    joined += texts[i];
  return joined.substr(0, s.written.size());
}

class SampleCounter : public ::testing::TestWithParam<CounterStretch> {};

// Block sizes that start a block at every place in a ten: single numbers, part of a ten, whole tens and more;
// and vastik's block.
constexpr std::uint32_t mixed_blocks[] = {1, 2, 9, 10, 11, 37, 100, 4096};
constexpr std::uint32_t vastik_blocks[] = {4096};

TEST_P(SampleCounter, WritesEachNumberAsPrintfDoes) {
  const CounterStretch& s = GetParam();
  const std::vector<std::string> want = printf_texts(s);
  // {}: one number at a time
  const std::vector<std::span<const std::uint32_t>> ways = {{}, mixed_blocks, vastik_blocks};
  for (std::span<const std::uint32_t> blocks : ways) {
    const std::string way = blocks.empty() ? "one by one" : "put in blocks of " + std::to_string(blocks[0]) + "...";
    const std::vector<std::string> got = counter_texts(s, blocks);
    EXPECT_EQ(written_part(s, got), s.written) << way;
    ASSERT_EQ(got.size(), want.size()) << way;
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i], want[i]) << way << ", number " << s.first + i * std::uint64_t{s.every};
    }
  }
}

// Where the number grows by a digit, up to nine digits (2^31 - 1 has ten), the texts written out.
const CounterStretch counter_stretches[] = {
    // clang-format off
    {"nine_to_ten", 8, 11, 1, 8, "      8\r      9\r     10\r     11\r"},
    {"99_to_100", 98, 101, 1, 98, "     98\r     99\r    100\r    101\r"},
    {"one_to_1999", 1, 1999, 1, 998, "    998\r    999\r   1000\r   1001\r"},
    {"9999_to_10000", 9998, 10002, 1, 9998, "   9998\r   9999\r  10000\r  10001\r  10002\r"},
    {"99999_to_100000", 99998, 100002, 1, 99998, "  99998\r  99999\r 100000\r 100001\r 100002\r"},
    {"999999_to_1000000", 999991, 1000009, 1, 999998, " 999998\r 999999\r1000000\r1000001\r"},
    {"9999999_to_10000000", 9999991, 10000100, 1, 9999998, "9999998\r9999999\r10000000\r10000001\r"},
    {"99999999_to_100000000", 99999998, 100000002, 1, 99999998, "99999998\r99999999\r100000000\r100000001\r"},
    {"every_1000003rd_to_100000002", 1000003, 100000002, 1000003, 9000027, "9000027\r10000030\r11000033\r"},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Stretches, SampleCounter, ::testing::ValuesIn(counter_stretches),
                         [](const auto& p) { return std::string(p.param.name); });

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
struct CounterRun {
  const char* what;
  std::uint32_t first;
  std::uint32_t count;
};

void PrintTo(const CounterRun& c, std::ostream* os) { *os << c.what; }

const CounterRun counter_runs[] = {
    {"from_one_past_a_thousand", 1, 1234},
    {"past_ten_thousand", 9871, 260},
    {"seven_to_eight_digits", 9998765, 2345},
    {"new_digits_in_front_of_the_last_seven", 19999876, 250},
    {"through_a_million_of_eight_digits", 29999999, 1000002},
    {"eight_to_nine_digits", 99998765, 2345},
    {"nine_to_ten_digits", 999998765, 2345},
    {"the_largest_count_and_one_more", 2147481000, 2649},
};

class CounterOverAStretch : public ::testing::TestWithParam<CounterRun> {};

// The texts of a stretch made a block at a time (blocks of several sizes, as the samples come in), and one at
// a time, are the C library's.
TEST_P(CounterOverAStretch, WritesThePrintfTexts) {
  const CounterRun& c = GetParam();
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
  for (std::uint32_t i = 0; i < c.count; ++i) got.append(text, one_by_one.put(text, 1));
  EXPECT_TRUE(got == want) << "the texts differ from byte "
                           << std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin();
}

// A counter moved on by n without its texts stands where n single steps take it: its text, the next one and
// its number are the same.
TEST_P(CounterOverAStretch, SkippingIsCountingOneByOne) {
  const CounterRun& c = GetParam();
  vastik::Counter stepped;
  stepped.skip(c.first - 1);
  char text[vastik::Counter::stride];
  for (std::uint32_t n = 1; n <= c.count; ++n) {
    stepped.put(text, 1);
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
    ASSERT_EQ(std::string(a, next.put(a, 1)), printf_counters(c.first + n, 1)) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Stretches, CounterOverAStretch, ::testing::ValuesIn(counter_runs),
                         [](const auto& p) { return std::string(p.param.what); });

// A stream's placeholder announces a billion samples or more, which a test cannot hold; the most samples a
// stream is read to is a number the conversion takes, a few here.
using ConvertUpTo = const wavcsv::Ending& (*)(wavcsv::Console&, wavcsv::Session&, std::uint32_t);

struct Converted {
  int code;
  std::string err;     // the whole of standard error
  std::string output;  // the whole output file
};

// A run in process from where both files are open: `input` read from memory (a file of `form`), the output a
// scratch file, the conversion with a stream read to at most `limit` samples, then the ending in argument mode.
Converted convert_in_process(ConvertUpTo convert, const wavcsv::Ending& write_failed, const std::string& input,
                             std::uint32_t limit, wavcsv::FileForm form = wavcsv::FileForm::bytes) {
  testing_support::ScratchFolder folder;
  const std::string out_path = (folder / "out").string();
  char* err_bytes = nullptr;
  std::size_t err_size = 0;
  std::FILE* in = std::fopen("/dev/null", "r");
  std::FILE* out = std::fopen("/dev/null", "w");
  std::FILE* err = open_memstream(&err_bytes, &err_size);
  Converted c{};
  {
    wavcsv::Console console(in, out, err);
    wavcsv::Session session;
    testing_support::MemorySource source(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    session.input.attach(source);
    session.input_form = form;
    session.output.attach(std::fopen(out_path.c_str(), "wb"));
    c.code = wavcsv::end_run(convert(console, session, limit), write_failed, console, session);
  }
  std::fclose(in);
  std::fclose(out);
  std::fclose(err);
  c.err.assign(err_bytes, err_size);
  free(err_bytes);
  c.output = testing_support::read_file(out_path);
  return c;
}

// vastik on a stream read to `limit` samples: what follows its 13 header lines, each sample's line, and the
// counters on standard error.
struct VastikLimitCase {
  const char* name;
  std::uint32_t placeholder;  // DataChunk.size
  std::uint32_t samples;      // in the input, the numbers 1, 2, ... (a few past 32767 go round)
  std::uint32_t limit;
  std::uint32_t lines;     // sample lines written: the first `lines` numbers
  std::uint32_t counters;  // counter texts after the head: "%7u\r" of 1 to `counters`
  int code;
  int early_end;  // the number of the early end's message; 0 for none
};

void PrintTo(const VastikLimitCase& c, std::ostream* os) { *os << c.name; }

class VastikStreamLimit : public ::testing::TestWithParam<VastikLimitCase> {};

// The sample lines 1, 2, ... of the first `n` numbers (as 16-bit samples), with LF line ends.
std::string number_lines(std::uint32_t n) {
  std::string lines;
  for (std::uint32_t i = 1; i <= n; ++i) lines += std::to_string(static_cast<std::int16_t>(i)) + "\n";
  return lines;
}

std::vector<int> numbers(std::uint32_t n) {
  std::vector<int> all;
  for (std::uint32_t i = 1; i <= n; ++i) all.push_back(static_cast<int>(i));
  return all;
}

TEST_P(VastikStreamLimit, ReadsToTheEndOfTheInputOrToTheLimit) {
  const VastikLimitCase& c = GetParam();
  const std::string wav = testing_support::make_wav({.riff_size = 0xFFFFFFFF, .data_size = c.placeholder},
                                                    testing_support::sample_bytes(numbers(c.samples)));
  const Converted got =
      convert_in_process(vastik::convert_with_stream_limit, vastik::ending(vastik::End::write_failed), wav, c.limit);
  EXPECT_EQ(got.code, c.code);
  std::size_t header_end = 0;
  for (int line = 0; line < 13; ++line) header_end = got.output.find('\n', header_end) + 1;
  EXPECT_TRUE(got.output.substr(header_end) == number_lines(c.lines))
      << "sample lines: "
      << std::count(got.output.begin() + static_cast<std::ptrdiff_t>(header_end), got.output.end(), '\n');
  std::string err = "       /" + std::to_string(c.placeholder / 2) + "\r" + printf_counters(1, c.counters);
  if (c.early_end != 0) err += sjis(expected::vastik::early_end(c.early_end));
  EXPECT_TRUE(got.err == err) << "standard error: " << got.err.size() << " bytes, " << err.size() << " expected";
}

const VastikLimitCase vastik_limit_cases[] = {
    // clang-format off
    {"one_sample_past_the_limit", 0x7FFF0000, 5, 4, 4, 4, 0, 0},
    {"far_past_the_limit", 0x7FFFF000, 40, 4, 4, 4, 0, 0},
    // Across the reader's refills: 2.4 MB of samples, the limit in the second MiB and in the last.
    {"past_a_limit_behind_the_first_mib", 0x7FFF0000, 1200000, 700001, 700001, 700001, 0, 0},
    {"past_a_limit_in_the_last_mib", 0x7FFF0000, 1200000, 1199999, 1199999, 1199999, 0, 0},
    // An odd placeholder takes the tail after the limit, as a file of that size does: the next two bytes, with
    // no counter of their own.
    {"odd_placeholder_takes_its_tail_at_the_limit", 0xFFFFFFFF, 6, 4, 5, 4, 0, 0},
    {"odd_placeholder_whose_input_ends_at_the_limit", 0xFFFFFFFF, 4, 4, 4, 4, 13, 5},
    // The input ends exactly at the limit.
    {"ends_at_the_limit", 0x7FFF0000, 4, 4, 4, 4, 0, 0},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Limits, VastikStreamLimit, ::testing::ValuesIn(vastik_limit_cases),
                         [](const auto& p) { return std::string(p.param.name); });

// dremlo on a CSV file whose line 13 is a placeholder, read to `limit` sample lines: the WAV file it writes.
struct DremloLimitCase {
  const char* name;
  std::string line13;
  std::uint32_t lines;  // sample lines in the input: the numbers 1, 2, ...
  std::uint32_t limit;
  std::uint32_t samples;  // written: the first `samples` numbers
  int code;
};

void PrintTo(const DremloLimitCase& c, std::ostream* os) { *os << c.name; }

class DremloStreamLimit : public ::testing::TestWithParam<DremloLimitCase> {};

// A file holds its true sizes whatever ended its samples: 36 + data bytes and the data bytes.
TEST_P(DremloStreamLimit, ReadsToTheEndOfTheInputOrToTheLimit) {
  const DremloLimitCase& c = GetParam();
  const std::string csv =
      "1179011410,a\n-1,b\n1163280727,c\n544501094,d\n16,e\n1,f\n1,g\n44100,h\n88200,i\n"
      "2,j\n16,k\n1635017060,l\n" +
      c.line13 + ",m\n" + number_lines(c.lines);
  const Converted got =
      convert_in_process(dremlo::convert_with_stream_limit, dremlo::ending(dremlo::End::write_failed), csv, c.limit);
  EXPECT_EQ(got.code, c.code);
  const std::string want = testing_support::make_wav({}, testing_support::sample_bytes(numbers(c.samples)));
  EXPECT_TRUE(got.output == want) << "WAV file: " << got.output.size() << " bytes, " << want.size() << " expected";
}

const DremloLimitCase dremlo_limit_cases[] = {
    {"one_line_past_the_limit", "2147418112", 5, 4, 4, 0},
    {"far_past_the_limit", "2147479552", 40, 4, 4, 0},
    {"past_a_limit_behind_the_first_mib", "2147418112", 600000, 500001, 500001, 0},
    // An odd placeholder takes one more line after the limit, the tail.
    {"odd_placeholder_takes_its_tail_line", "-1", 6, 4, 5, 0},
    {"ends_at_the_limit", "2147418112", 4, 4, 4, 0},
};

INSTANTIATE_TEST_SUITE_P(Limits, DremloStreamLimit, ::testing::ValuesIn(dremlo_limit_cases),
                         [](const auto& p) { return std::string(p.param.name); });

// dremlo reads the input of a file in text mode (a disk file named on Windows) as that mode does: the CR of a CR
// LF goes, and 0x1A ends the file; a UTF-16 file's bytes stand. The header of four samples, then 1, 2, a 0x1A
// byte and 3, 4; as they stand the line of 0x1A has no number, and its sample is 0.
TEST(DremloTextMode, ReadsTheFileAsTextModeDoes) {
  const std::string header =
      "1179011410,a\r\n42,b\r\n1163280727,c\r\n544501094,d\r\n16,e\r\n1,f\r\n1,g\r\n44100,h\r\n88200,i\r\n"
      "2,j\r\n16,k\r\n1635017060,l\r\n8,m\r\n";
  const std::string samples = "1\r\n2\r\n" + std::string(1, '\x1A') + "3\r\n4\r\n";
  const std::string utf16 = testing_support::recode(header + samples, "UTF-8", "UTF-16LE");
  struct Row {
    const char* what;
    std::string csv;
    wavcsv::FileForm form;
    int code;
    std::vector<int> samples;
  } rows[] = {
      {"Shift_JIS in text mode", header + samples, wavcsv::FileForm::text_mode, 13, {1, 2}},
      {"UTF-8 after its mark in text mode", "\xEF\xBB\xBF" + header + samples, wavcsv::FileForm::text_mode, 13, {1, 2}},
      {"UTF-16 in text mode", "\xFF\xFE" + utf16, wavcsv::FileForm::text_mode, 0, {1, 2, 0, 4}},
      {"Shift_JIS as its bytes stand", header + samples, wavcsv::FileForm::bytes, 0, {1, 2, 0, 4}},
  };
  for (const Row& row : rows) {
    const Converted got =
        convert_in_process(dremlo::convert_with_stream_limit, dremlo::ending(dremlo::End::write_failed), row.csv,
                           wavcsv::stream_sample_limit, row.form);
    EXPECT_EQ(got.code, row.code) << row.what;
    const std::string want =
        testing_support::make_wav({.riff_size = 42, .data_size = 8}, testing_support::sample_bytes(row.samples));
    EXPECT_TRUE(got.output == want) << row.what << ": " << got.output.size() << " bytes, " << want.size()
                                    << " expected";
  }
}

// The true sizes of a stream's samples go over its placeholders only when RiffHeader.size, 36 + the data bytes,
// fits in 32 bits: not for 0x7FFFFFFF samples, the most a stream is read to.
TEST(StreamSizes, FitWhenRiffSizeFitsIn32Bits) {
  struct Row {
    std::uint64_t data_bytes;
    bool fits;
  };
  const Row rows[] = {
      {0, true},
      {0x7FFF0014, true},   // GStreamer's placeholder and 10 samples more
      {0xFFFFFFDB, true},   // 36 + it is 0xFFFFFFFF
      {0xFFFFFFDC, false},  // 36 + it is 2^32
      {0xFFFFFFFE, false},  // 0x7FFFFFFF samples
      {0x100000000, false},
  };
  for (const Row& row : rows) EXPECT_EQ(wavcsv::true_sizes_fit(row.data_bytes), row.fits) << row.data_bytes;
}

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

// What the user sees of an ending: its exit code, as the table of exit codes gives it, and its texts.
struct Expected {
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

// Walks every ending of a program's list, the shared ones and its own, against what the user sees of it; the
// program's front end finds the shared ones in the same table.
template <typename End>
void expect_endings(const wavcsv::Program& program, const wavcsv::Ending& (*ending)(End), Expected (*seen)(End),
                    std::initializer_list<wavcsv::Mode> modes) {
  EXPECT_EQ(program.endings.size(), wavcsv::every_end<End>().size());
  for (End end : wavcsv::every_end<End>()) {
    const std::size_t i = wavcsv::end_index(end);
    const Expected x = seen(end);
    for (wavcsv::Mode mode : modes) {
      EXPECT_EQ(ending_text(ending(end), mode), std::to_string(x.code) + ":" + sjis(x.err)) << "ending " << i;
    }
    if (i < wavcsv::shared_end_count) {
      EXPECT_EQ(&program.ending(static_cast<wavcsv::SharedEnd>(i)), &ending(end)) << "ending " << i;
    }
  }
}

// What the user sees of each of vastik's endings; a new ending needs its case here.
Expected seen_of_vastik(vastik::End end) {
  namespace e = expected;
  using enum vastik::End;
  switch (end) {
    case done: return {0, e::press_enter};
    case answered: return {0, ""};
    case answer_not_written: return {20, e::answer_not_written};
    case wrong_arguments: return {10, e::wrong_arguments(e::vastik::usage)};
    case input_open_failed: return {11, e::open_failed("in.x")};
    case output_open_failed: return {12, e::open_failed("out.x")};
    case same_file: return {12, e::same_file("out.x")};
    case early_end_low: return {13, e::vastik::early_end(1)};
    case early_end_high: return {13, e::vastik::early_end(2)};
    case early_end_tail_low: return {13, e::vastik::early_end(5)};
    case early_end_tail_high: return {13, e::vastik::early_end(6)};
    case not_riff: return {14, e::vastik::not_wav};
    case not_wave: return {15, e::vastik::not_wav};
    case not_fmt: return {16, e::vastik::not_wav};
    case not_16_bit: return {17, e::vastik::not_16_bit};
    case input_name_too_long: return {18, e::vastik::in_too_long + e::press_enter};
    case output_name_too_long: return {19, e::vastik::out_too_long + e::press_enter};
    case write_failed: return {20, e::write_failed("out.x")};
  }
  return {-1, "no ending"};
}

// What the user sees of each of dremlo's endings; a new ending needs its case here.
Expected seen_of_dremlo(dremlo::End end) {
  namespace e = expected;
  using enum dremlo::End;
  switch (end) {
    case done: return {0, e::press_enter};
    case answered: return {0, ""};
    case answer_not_written: return {20, e::answer_not_written};
    case wrong_arguments: return {10, e::wrong_arguments(e::dremlo::usage)};
    case input_open_failed: return {11, e::open_failed("in.x")};
    case output_open_failed: return {12, e::open_failed("out.x")};
    case same_file: return {12, e::same_file("out.x")};
    case early_end: return {13, e::dremlo::early_end};
    case wav_input: return {21, e::dremlo::wav_not_csv("in.x")};
    case input_name_too_long: return {14, e::dremlo::in_too_long + e::press_enter};
    case output_name_too_long: return {15, e::dremlo::out_too_long + e::press_enter};
    case write_failed: return {20, e::write_failed("out.x")};
  }
  return {-1, "no ending"};
}

TEST(Endings, EveryVastikEndingHasItsCodeAndTexts) {
  expect_endings(vastik::program, vastik::ending, seen_of_vastik, {wavcsv::Mode::interactive});
  // Argument mode: a successful run ends without a word and without waiting.
  EXPECT_EQ(ending_text(vastik::ending(vastik::End::done), wavcsv::Mode::arguments), "0:");
}

TEST(Endings, EveryDremloEndingHasItsCodeAndTexts) {
  expect_endings(dremlo::program, dremlo::ending, seen_of_dremlo, {wavcsv::Mode::interactive, wavcsv::Mode::arguments});
}

// The check that keeps a pattern and its arguments together: a table whose pattern does not take what its
// field's kind passes does not compile.
struct PatternCase {
  std::string_view text;
  bool (*takes)(std::string_view text);  // takes_arguments of the arguments passed
  bool taken;
};
using wavcsv::takes_arguments;
constexpr PatternCase pattern_cases[] = {
    {"\tFormatChunk.size=[%08X](%d)byte\n", takes_arguments<unsigned, int>, true},
    {"FormatChunk.format=%hd\t| %s\n", takes_arguments<std::int16_t, const char*>, true},
    {"[%c%c%c%c]\t%s\n", takes_arguments<char, char, char, char, const char*>, true},
    {"100%% sure, %-+ #5.2d", takes_arguments<int>, true},
    {"no conversion", takes_arguments<>, true},
    {"%i %x %o %u %hi", takes_arguments<int, unsigned, unsigned, unsigned, std::int16_t>, true},
    // a 16-bit display given a code's arguments
    {"FormatChunk.blockalign=%hd\t%s\n", takes_arguments<char, char, char, char, const char*>, false},
    {"[%c%c%c%c]\t%s\n", takes_arguments<std::int16_t, const char*>, false},
    {"%d", takes_arguments<std::int16_t>, false},
    {"%hd", takes_arguments<int>, false},
    {"[%04X]", takes_arguments<int>, false},  // a signed number for an unsigned conversion
    {"(%d)", takes_arguments<unsigned>, false},
    {"%c", takes_arguments<const char*>, false},
    {"%s", takes_arguments<char>, false},
    {"%d%d", takes_arguments<int>, false},     // one conversion too many
    {"%d", takes_arguments<int, int>, false},  // one too few
    {"%*d", takes_arguments<int>, false},      // the width takes an argument of its own
    {"%*d", takes_arguments<int, int>, false},
    {"ends in %", takes_arguments<>, false},
    {"ends in %h", takes_arguments<std::int16_t>, false},
};
constexpr bool pattern_cases_hold() {
  for (const PatternCase& c : pattern_cases)
    if (c.takes(c.text) != c.taken) return false;
  return true;
}
static_assert(pattern_cases_hold());

// A call that passes other arguments than its pattern takes does not compile: put_pattern and the console's
// outf and errf take exactly the pattern's types, for a text any pointer to chars.
template <typename P, typename... Given>
concept puts = requires(std::span<char> out, const P& pattern, Given... given) {
  wavcsv::put_pattern(out, pattern, given...);
};
template <typename P, typename... Given>
concept shows = requires(wavcsv::Console& console, const P& pattern, Given... given) {
  console.outf(pattern, given...);
  console.errf(pattern, given...);
};
using NumberDisplay = wavcsv::Pattern<unsigned, int>;
using CodeText = wavcsv::Pattern<char, const char*>;
static_assert(puts<NumberDisplay, unsigned, int> && shows<NumberDisplay, unsigned, int>);
static_assert(!puts<NumberDisplay, int, int> && !shows<NumberDisplay, int, int>);  // a signed value for %X
static_assert(!puts<NumberDisplay, unsigned> && !shows<NumberDisplay, unsigned>);  // one too few
static_assert(!puts<NumberDisplay, unsigned, int, int> && !shows<NumberDisplay, unsigned, int, int>);
static_assert(puts<CodeText, char, char*> && shows<CodeText, char, const char*>);
static_assert(!puts<CodeText, int, const char*> && !shows<CodeText, int, const char*>);  // an int for %c
static_assert(!puts<CodeText, char, std::string_view> && !shows<CodeText, char, std::string_view>);

}  // namespace
