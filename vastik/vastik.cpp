// vastik's conversion: the WAV header shown and written as 13 CSV lines, checked, then one line per sample.
#include "vastik.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>

#include "counter.h"
#include "formats/csv_writer.h"
#include "streams/little_endian.h"
#include "texts.h"

namespace vastik {
namespace {

using wavcsv::BlockReader;
using wavcsv::BlockWriter;
using wavcsv::Console;
using wavcsv::Ending;
using wavcsv::HeaderSet;

// The first 44 bytes; a byte beyond the end of the file reads as 0xFF. The reader stays at the start of the file.
HeaderSet read_header(BlockReader& wav) {
  wavcsv::HeaderBytes bytes;
  bytes.fill(0xFF);
  std::size_t n = std::min(wav.fill(wavcsv::header_bytes), wavcsv::header_bytes);
  std::memcpy(bytes.data(), wav.pos(), n);
  return wavcsv::parse_header(bytes);
}

// One line on standard output for each piece skipped on the way to the data chunk, in file order.
void show_skipped(const HeaderSet& header, std::span<const std::uint8_t> first, const wavcsv::ChunkHead& data,
                  Console& console) {
  if (header.format_chunk.size > 16) console.outf(skipped_format_bytes, header.format_chunk.size - 16);
  for (std::uint64_t at = wavcsv::first_chunk_at(header); at < data.at;) {
    wavcsv::ChunkHead chunk = *wavcsv::chunk_head_at(first, at);
    auto c = wavcsv::code_chars(chunk.id);
    console.outf(skipped_chunk, c[0], c[1], c[2], c[3], static_cast<unsigned>(chunk.size));
    at = wavcsv::next_chunk_at(chunk);
  }
}

// Moves the reader to the first sample and returns the header to show. A file whose data chunk lies behind
// other chunks or a longer format chunk has its samples in that chunk and is shown as the canonical file of
// the same audio, after a line for each piece skipped; any other file, and one whose data chunk head is not
// within the reader's first block, has its samples at offset 44 and its header as it stands.
HeaderSet go_to_samples(const HeaderSet& header, BlockReader& wav, Console& console) {
  if (wavcsv::walks_chunks(header)) {
    static_assert(wavcsv::data_head_reach <= BlockReader::block_size);
    std::size_t held = std::min(wav.fill(wavcsv::data_head_reach), wavcsv::data_head_reach);
    std::span<const std::uint8_t> first(wav.pos(), held);
    if (std::optional<wavcsv::ChunkHead> data = wavcsv::find_data_chunk(header, first)) {
      show_skipped(header, first, *data, console);
      wav.advance_to(wav.pos() + data->at + wavcsv::chunk_head_bytes);
      return wavcsv::canonical_header(header, first, *data);
    }
  }
  wav.advance_to(wav.pos() + std::min(wav.available(), wavcsv::header_bytes));
  return header;
}

// A code's bytes as its CSV comment holds them: a line end (LF, CR) or a Ctrl-Z (the end of a text file for a
// Windows reader) would break the file's lines, so each of those becomes a blank.
std::array<char, 4> comment_chars(std::array<char, 4> chars) {
  for (char& c : chars) {
    if (c == '\n' || c == '\r' || c == '\x1A') c = ' ';
  }
  return chars;
}

void show_and_write_header(const HeaderSet& header, Console& console, BlockWriter& csv) {
  console.out(header_title);
  for (const HeaderRow& row : header_rows) {
    const wavcsv::FieldInfo& field = wavcsv::field_info(row.field);
    std::uint32_t value = wavcsv::field_value(header, row.field);
    int number = wavcsv::header_line_number(field, value);
    auto chars = wavcsv::code_chars(value);
    // The arguments of display_conversions and csv_line_conversions. A 16-bit field shows its unsigned value;
    // a 32-bit field's decimal is signed.
    char line[256];
    int n;
    if (field.kind() == wavcsv::FieldKind::code) {
      console.outf(row.display, static_cast<unsigned>(value), chars[0], chars[1], chars[2], chars[3]);
      auto c = comment_chars(chars);
      n = std::snprintf(line, sizeof line, row.csv_line, number, c[0], c[1], c[2], c[3]);
    } else {
      console.outf(row.display, static_cast<unsigned>(value), number);
      n = std::snprintf(line, sizeof line, row.csv_line, number);
    }
    csv.write(line, static_cast<std::size_t>(n));
  }
}

// The ending of a header that vastik does not convert; none for one it does.
const Ending* check_header(const HeaderSet& header) {
  if (header.riff_header.riff != wavcsv::code_riff) return &endings.not_riff;
  if (header.riff_header.type != wavcsv::code_wave) return &endings.not_wave;
  if (header.format_chunk.id != wavcsv::code_fmt) return &endings.not_fmt;
  if (header.format_chunk.bitswidth != 16) return &endings.not_16_bit;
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
// one; a terminal, which draws the last one about ten times a second, gets a text only when its screen is due
// to be drawn and after the last sample; the null device gets none.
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
        if (console_.progress_due()) show_current();
        break;
      case Console::ProgressSight::none: break;
    }
  }

  // After the last counter: a terminal gets its text, unless it has been given it already.
  void finish() {
    if (sight_ == Console::ProgressSight::when_drawn && counter_.number() != shown_) show_current();
  }

 private:
  void show_current() {
    console_.progress_commit(counter_.put_current(console_.progress_room(Counter::stride)));
    shown_ = counter_.number();
  }

  Console& console_;
  const Console::ProgressSight sight_;
  Counter counter_;
  std::uint32_t shown_ = 0;  // the number of the last text given to a terminal
};

// One sample line per whole sample of the data, each after its counter on standard error. The ending of a run
// that stops on the way; none when every sample is written.
const Ending* dump_samples(std::uint32_t count, BlockReader& wav, BlockWriter& csv, Console& console) {
  constexpr std::uint32_t chunk = 4096;
  static_assert(8 * chunk <= BlockWriter::block_size && Counter::stride * chunk <= Console::block_size);
  CounterTexts counter(console);
  std::uint32_t done = 0;
  while (done < count) {
    std::size_t available = wav.fill(2);
    if (available < 2) {
      counter.count(1);  // the number of the sample that cannot be read
      counter.finish();
      return available == 0 ? &endings.early_end_low : &endings.early_end_high;
    }
    std::uint32_t n = std::min({static_cast<std::uint32_t>(available / 2), count - done, chunk});
    const std::uint8_t* in = wav.pos();
    char* line = csv.room(n * 8);
    counter.count(n);
    line = put_sample_lines(line, in, n);
    in += 2 * std::size_t{n};
    csv.commit(line);
    wav.advance_to(in);
    done += n;
    if (csv.failed()) {
      counter.finish();
      return &program.endings.write_failed;
    }
  }
  counter.finish();
  return nullptr;
}

// The odd tail: the last data byte as the low byte, the byte after the data (the pad byte) as the high byte.
// The ending of a run that stops there; none when the tail is written.
const Ending* dump_tail(BlockReader& wav, BlockWriter& csv) {
  std::size_t available = wav.fill(2);
  if (available < 2) return available == 0 ? &endings.early_end_tail_low : &endings.early_end_tail_high;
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
// 1000000010000000. A pipe or a file gets the texts as they are.
void show_counter_head(std::uint32_t count, Console& console) {
  std::size_t digits = decimal_digits(count);
  if (digits > Counter::columns && console.error_is_terminal()) {
    console.err(std::string_view("   ", digits - Counter::columns));
    console.align_progress(digits);
  }
  console.errf(counter_head, static_cast<int>(count));
}

}  // namespace

const Ending& convert(Console& console, wavcsv::Session& session) {
  HeaderSet header = go_to_samples(read_header(session.input), session.input, console);
  show_and_write_header(header, console, session.output);
  if (const Ending* refused = check_header(header)) return *refused;
  std::uint32_t count = wavcsv::sample_count(header);
  show_counter_head(count, console);
  const Ending* stopped = dump_samples(count, session.input, session.output, console);
  console.end_progress();
  if (stopped != nullptr) return *stopped;
  if (wavcsv::has_odd_tail(header)) {
    if (const Ending* cut = dump_tail(session.input, session.output)) return *cut;
  }
  return program.endings.done;
}

}  // namespace vastik
