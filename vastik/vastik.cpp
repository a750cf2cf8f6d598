// vastik's conversion: the WAV header shown and written as 13 CSV lines, checked, then one line per sample.
#include "vastik/vastik.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "formats/csv_writer.h"
#include "streams/little_endian.h"
#include "vastik/counter.h"
#include "vastik/texts.h"

namespace vastik {
namespace {

using wavcsv::BlockReader;
using wavcsv::BlockWriter;
using wavcsv::Console;
using wavcsv::Ending;
using wavcsv::WavHeader;

// The line on standard output that names a chunk skipped: before the samples, or after those of a stream.
void show_skipped_chunk(const wavcsv::ChunkHead& chunk, Console& console) {
  auto c = wavcsv::code_chars(chunk.id);
  console.outf(skipped_chunk, c[0], c[1], c[2], c[3], static_cast<unsigned>(chunk.size));
}

// One line on standard output for each piece skipped on the way to the data chunk, in file order.
void show_skipped(const wavcsv::WavStart& start, Console& console) {
  if (start.format_bytes_skipped > 0) console.outf(skipped_format_bytes, start.format_bytes_skipped);
  for (const wavcsv::ChunkHead& chunk : start.chunks_skipped) show_skipped_chunk(chunk, console);
}

// The header on standard output, and as the 13 header lines of the CSV file.
void show_and_write_header(const WavHeader& header, Console& console, BlockWriter& csv) {
  console.out(header_title);
  for (const HeaderRow& row : header_rows) {
    std::uint32_t value = wavcsv::field_value(header, row.field);
    int number = wavcsv::header_line_number(wavcsv::field_info(row.field), value);
    auto chars = wavcsv::code_chars(value);
    // A 16-bit field shows its unsigned value; a 32-bit field's decimal is signed.
    row.display.write_with(wavcsv::ForEachKind{
        [&](const CodeDisplay& display) {
          console.outf(display, static_cast<unsigned>(value), chars[0], chars[1], chars[2], chars[3]);
        },
        [&](const NumberDisplay& display) { console.outf(display, static_cast<unsigned>(value), number); },
    });
    char line[256];
    int n = row.csv_line.write_with(
        [&](const auto& pattern) { return wavcsv::put_header_line(line, pattern, row.field, value); });
    csv.write(line, static_cast<std::size_t>(n));
  }
}

// The ending of a header that vastik does not convert; none for one it does.
const Ending* check_header(const WavHeader& header) {
  if (header.riff_header.riff != wavcsv::code_riff) return &ending(End::not_riff);
  if (header.riff_header.type != wavcsv::code_wave) return &ending(End::not_wave);
  if (header.format_chunk.id != wavcsv::code_fmt) return &ending(End::not_fmt);
  if (header.format_chunk.bitswidth != 16) return &ending(End::not_16_bit);
  return nullptr;
}

// Eight sample lines from `in`: the eight table entries are loaded before the first of their lines is stored,
// so that no store waits on the load just before it (where a line goes depends on the length of the line
// before it).
inline char* put_eight_sample_lines(char* l, const std::uint8_t* in) {
  std::uint64_t e[8];
  for (unsigned j = 0; j < 8; ++j) e[j] = wavcsv::sample_line_entry(wavcsv::load_le16(in + 2 * j));
  for (unsigned j = 0; j < 8; ++j) l = wavcsv::put_line_entry(l, e[j]);
  return l;
}

// Asks the processor to bring the bytes at `p` into its cache; what the program does stays the same.
inline void prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  static_cast<void>(p);
#endif
}

// `n` sample lines. The table is larger than a processor's nearer caches, and the samples of noise are all over
// it: the entries of the lines 32 on are fetched into the cache while these are written.
char* put_sample_lines(char* l, const std::uint8_t* in, std::uint32_t n) {
  constexpr std::ptrdiff_t ahead = 64;  // bytes of samples
  const std::uint8_t* const end = in + 2 * std::size_t{n};
  for (; end - in >= ahead + 16; in += 16) {
    for (unsigned j = 0; j < 8; ++j) prefetch(&wavcsv::sample_lines.entry[wavcsv::load_le16(in + ahead + 2 * j)]);
    l = put_eight_sample_lines(l, in);
  }
  for (; end - in >= 16; in += 16) l = put_eight_sample_lines(l, in);
  for (; in != end; in += 2) l = wavcsv::put_sample_line(l, wavcsv::load_le16(in));
  return l;
}

// The counter texts of the samples on standard error, made for whoever sees them: a pipe or a file gets every
// one; a terminal, which draws the latest one about ten times a second, gets that of the last sample of each
// block; the null device gets none.
class CounterTexts {
 public:
  explicit CounterTexts(Console& console) : console_(console), sight_(console.progress_sight()) {}

  // The counters of the next `n` samples (at most a block of the console's).
  void count(std::uint32_t n) {
    switch (sight_) {
      case Console::ProgressSight::every_text:
        console_.progress_commit(counter_.put(console_.progress_room(n * Counter::stride), n));
        break;
      case Console::ProgressSight::when_drawn:
        counter_.skip(n);
        console_.progress_commit(counter_.put_current(console_.progress_room(Counter::stride)));
        break;
      case Console::ProgressSight::none: break;
    }
  }

 private:
  Console& console_;
  const Console::ProgressSight sight_;
  Counter counter_;
};

// Samples, each a counter on standard error and a line in the CSV file, are converted in blocks of this many.
constexpr std::uint32_t block_samples = 4096;
static_assert(8 * block_samples <= BlockWriter::block_size && Counter::stride * block_samples <= Console::block_size);

// The `n` whole samples at the reader's position, which it holds, each after its counter; `done` samples came
// before them. The reader moves past them. The ending of a run that stops on the way; none when all are written.
const Ending* dump_held(std::uint32_t n, std::uint32_t& done, CounterTexts& counter, BlockReader& wav,
                        BlockWriter& csv) {
  for (std::uint32_t left = n; left > 0;) {
    std::uint32_t k = std::min(left, block_samples);
    const std::uint8_t* in = wav.pos();
    char* line = csv.room(k * 8);
    counter.count(k);
    csv.commit(put_sample_lines(line, in, k));
    wav.advance_to(in + 2 * std::size_t{k});
    done += k;
    left -= k;
    if (csv.failed()) return &ending(End::write_failed);
  }
  return nullptr;
}

// The early end inside the samples: the counter of the sample that cannot be read, and the ending of the byte
// missing (its low byte when the input holds no byte of it).
const Ending* early_end(std::size_t bytes_left, CounterTexts& counter) {
  counter.count(1);
  return bytes_left == 0 ? &ending(End::early_end_low) : &ending(End::early_end_high);
}

// One sample line per whole sample of the data, each after its counter on standard error. The ending of a run
// that stops on the way; none when every sample is written.
const Ending* dump_samples(std::uint32_t count, BlockReader& wav, BlockWriter& csv, Console& console) {
  CounterTexts counter(console);
  std::uint32_t done = 0;
  while (done < count) {
    std::size_t available = wav.fill(2);
    if (available < 2) return early_end(available, counter);
    std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(available / 2, count - done));
    if (const Ending* stopped = dump_held(n, done, counter, wav, csv)) return stopped;
  }
  return nullptr;
}

// How the samples of a stream came to their end.
struct StreamEnd {
  // False when `limit` samples are written: the end of a file's announced samples. True when the input ended
  // after a whole sample.
  bool at_input_end = false;
  // Then the chunks after that sample, in file order; none there may be.
  std::vector<wavcsv::ChunkHead> closing_chunks;
};

// The samples of a stream of unknown length (see WavStart::is_stream): as dump_samples, but read to the end of the
// input, which may come after any whole sample, or to `limit` samples; the placeholder counts for nothing. Whole
// chunks that end exactly at the input's end are no samples: the last closing_reach bytes of the input are held
// back until it ends, so that those chunks can be told from samples.
const Ending* dump_stream(std::uint32_t limit, BlockReader& wav, BlockWriter& csv, Console& console, StreamEnd& end) {
  static_assert(wavcsv::closing_reach + BlockReader::block_size <= BlockReader::reach);
  CounterTexts counter(console);
  std::uint32_t done = 0;
  end = StreamEnd{};
  while (done < limit) {
    std::size_t available = wav.fill(BlockReader::reach);
    bool ended = available < BlockReader::reach;
    wavcsv::StreamClosing closing;
    if (ended) closing = wavcsv::closing_chunks({wav.pos(), available});
    std::size_t data = ended ? closing.at : available - wavcsv::closing_reach;
    std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(data / 2, limit - done));
    if (const Ending* stopped = dump_held(n, done, counter, wav, csv)) return stopped;
    if (done == limit || !ended) continue;
    if (data % 2 != 0) return early_end(1, counter);
    end = {true, std::move(closing.chunks)};
    break;
  }
  return nullptr;
}

// The odd tail: the last data byte as the low byte, the byte after the data (the pad byte) as the high byte.
// The ending of a run that stops there; none when the tail is written.
const Ending* dump_tail(BlockReader& wav, BlockWriter& csv) {
  std::size_t available = wav.fill(2);
  if (available < 2) return available == 0 ? &ending(End::early_end_tail_low) : &ending(End::early_end_tail_high);
  const std::uint8_t* in = wav.pos();
  char* line = csv.room(8);
  csv.commit(wavcsv::put_sample_line(line, wavcsv::load_le16(in)));
  wav.advance_to(in + 2);
  return nullptr;
}

// The digits of `count` in decimal.
std::size_t decimal_digits(std::uint32_t count) {
  std::size_t digits = 1;
  for (; count >= 10; count /= 10) ++digits;
  return digits;
}

// "       /%d\r" before the first counter. On a terminal a count of more than seven digits widens the head and
// every counter to its own width, so that the numbers still cover the blanks: 10000000/10000000, not
// 1000000010000000. A stream's count is a placeholder, which a terminal is not shown: its head there is the
// counter of no sample yet, "      0", so that the screen ends with the number of samples read. A pipe or a file
// gets the texts as they are.
void show_counter_head(std::uint32_t count, bool stream, Console& console) {
  if (stream && console.error_is_terminal()) {
    console.progress_commit(Counter{}.put_current(console.progress_room(Counter::stride)));
    return;
  }
  std::size_t digits = decimal_digits(count);
  if (digits > Counter::columns && console.error_is_terminal()) {
    console.err(std::string_view("   ", digits - Counter::columns));
    console.align_progress(digits);
  }
  console.errf(counter_head, static_cast<int>(count));
}

}  // namespace

wavcsv::InputCheck check_input(wavcsv::BlockReader& input) {
  return {.opens_output = wavcsv::starts_as_riff_wave(input.peek(12))};
}

const Ending& convert(Console& console, wavcsv::Session& session) {
  return convert_with_stream_limit(console, session, wavcsv::stream_sample_limit);
}

const Ending& convert_with_stream_limit(Console& console, wavcsv::Session& session, std::uint32_t stream_limit) {
  const wavcsv::WavStart start = wavcsv::read_to_samples(session.input);
  show_skipped(start, console);
  const WavHeader& header = start.header;
  show_and_write_header(header, console, session.output);
  if (const Ending* refused = check_header(header)) return *refused;
  std::uint32_t count = wavcsv::sample_count(header);
  show_counter_head(count, start.is_stream(), console);
  // Room for the lines ahead, as many as the header announces and the input can hold (two bytes a line, seven
  // bytes at most a line), so that a header that announces more than the file holds reserves no more.
  if (!start.is_stream()) {
    std::uint64_t lines = std::min<std::uint64_t>(count, session.input_size / 2);
    if (lines > 0) session.output.reserve(lines * 7 + 1024);
  }
  StreamEnd end;
  const Ending* stopped = start.is_stream() ? dump_stream(stream_limit, session.input, session.output, console, end)
                                            : dump_samples(count, session.input, session.output, console);
  console.end_progress();
  if (stopped != nullptr) return *stopped;
  if (end.at_input_end) {
    // After the last sample of a stream, a line on standard output for each chunk that closes it.
    for (const wavcsv::ChunkHead& chunk : end.closing_chunks) show_skipped_chunk(chunk, console);
    return ending(End::done);
  }
  if (wavcsv::has_odd_tail(header)) {
    if (const Ending* cut = dump_tail(session.input, session.output)) return *cut;
  }
  return ending(End::done);
}

}  // namespace vastik
