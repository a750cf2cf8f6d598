// The checks behind the fuzz targets and their replay: a program's whole run against the reference reading.
#include "harness.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <vector>

#include "dremlo/dremlo.h"
#include "dremlo/endings.h"
#include "formats/csv_reader.h"
#include "formats/csv_text.h"
#include "formats/wav_header.h"
#include "platform/loop_form.h"
#include "run/end_list.h"
#include "run/run.h"
#include "testing/expected_texts.h"
#include "testing/memory_source.h"
#include "testing/reference_rules.h"
#include "testing/scratch_files.h"
#include "vastik/endings.h"
#include "vastik/vastik.h"

namespace wavcsv_fuzz {
namespace {

// Where the readers refill their block for the first time (BlockReader::block_size).
constexpr std::size_t first_refill = std::size_t{1} << 20;

// --- files and runs ------------------------------------------------------------------------------------------

// Where the scratch folder goes: WAVCSV_FUZZ_TMP when set, else a memory file system where there is one.
std::filesystem::path workspace_base() {
  const char* base = std::getenv("WAVCSV_FUZZ_TMP");
  if (base != nullptr && *base != '\0') return base;
  if (access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// One scratch folder per process, removed at exit. A fuzzer may end without running destructors, so each run
// also removes its files.
std::string workspace_path(const char* name) {
  static const testing_support::ScratchFolder workspace(workspace_base(), "wavcsv-fuzz");
  return (workspace / name).string();
}

// The file a run reads, written for one input and removed after its runs.
class InputFile {
 public:
  explicit InputFile(const std::string& file) : path_(workspace_path("in")) {
    testing_support::write_file(path_, file);
  }
  ~InputFile() { std::remove(path_.c_str()); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A stream to write that appends what it gets to `bytes`. The strings the runs write to keep their room from
// input to input, as the programs' standard output and standard error in memory.
std::FILE* appending_stream(std::string& bytes) {
  cookie_io_functions_t functions{};
  functions.write = [](void* cookie, const char* data, std::size_t n) -> ssize_t {
    static_cast<std::string*>(cookie)->append(data, n);
    return static_cast<ssize_t>(n);
  };
  return fopencookie(&bytes, "w", functions);
}

// The whole file at `path` into `bytes`, which keeps its room; false when there is none.
bool read_into(const std::string& path, std::string& bytes) {
  bytes.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  constexpr std::size_t piece = std::size_t{1} << 16;
  for (std::size_t n = piece; n == piece;) {
    std::size_t at = bytes.size();
    bytes.resize(at + piece);
    n = std::fread(bytes.data() + at, 1, piece, f);
    bytes.resize(at + n);
  }
  std::fclose(f);
  return true;
}

// What a run wrote. One is kept for every run, so that its strings keep their room.
struct Captured {
  int code = -1;
  std::string out;
  std::string err;
  bool has_file = false;
  std::string file;  // the output file
};

// The run as `name in out` or, with `dash`, as `name in -` (the output is then standard output, memory too), over
// `in`: what it wrote, in `c`.
void run_over(const wavcsv::Program& program, const char* name, const InputFile& in, bool dash, Captured& c) {
  std::string out_path = workspace_path("out");
  std::remove(out_path.c_str());
  c.out.clear();
  c.err.clear();
  static char enter[] = "\n";
  std::FILE* input = fmemopen(enter, 1, "r");
  std::FILE* out = appending_stream(c.out);
  std::FILE* err = appending_stream(c.err);
  if (input == nullptr || out == nullptr || err == nullptr) {
    std::perror("memory streams");
    std::abort();
  }
  const std::array<const char*, 3> args = {name, in.path().c_str(), dash ? "-" : out_path.c_str()};
  c.code = wavcsv::run(program, args, input, out, err);
  std::fclose(input);
  std::fclose(out);
  std::fclose(err);
  c.has_file = read_into(out_path, c.file);
  std::remove(out_path.c_str());
}

// --- reporting -----------------------------------------------------------------------------------------------

std::string byte_text(const std::string& s, std::size_t at) {
  if (at >= s.size()) return "the end";
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(s[at]));
  return text;
}

// "" when equal, else where the two first differ.
std::string difference(const char* what, const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  auto at = static_cast<std::size_t>(mismatch.first - expected.begin());
  std::ostringstream s;
  s << what << ": expected " << expected.size() << " bytes, got " << actual.size() << "; first difference at byte "
    << at << " (expected " << byte_text(expected, at) << ", got " << byte_text(actual, at) << ")";
  return s.str();
}

std::string code_difference(int expected, int actual) {
  if (expected == actual) return "";
  return "exit code: expected " + std::to_string(expected) + ", got " + std::to_string(actual);
}

// "" when `code` is the exit code of one of the endings in the program's list.
template <typename End>
std::string code_outside(int code) {
  for (End end : wavcsv::every_end<End>()) {
    if (exit_code(end) == code) return "";
  }
  return "exit code " + std::to_string(code) + " is not one the program has";
}

// --- the WAV header, read independently of the programs ------------------------------------------------------

struct FieldPlace {
  unsigned offset;
  unsigned width;
  bool code;
};
constexpr std::array<FieldPlace, 13> places = {{{0, 4, true},
                                                {4, 4, false},
                                                {8, 4, true},
                                                {12, 4, true},
                                                {16, 4, false},
                                                {20, 2, false},
                                                {22, 2, false},
                                                {24, 4, false},
                                                {28, 4, false},
                                                {32, 2, false},
                                                {34, 2, false},
                                                {36, 4, true},
                                                {40, 4, false}}};
constexpr unsigned riff_field = 0, riff_size_field = 1, type_field = 2, fmt_field = 3, bits_field = 10, data_field = 11,
                   size_field = 12;

using Header = std::array<std::uint32_t, 13>;

Header header_of(const std::array<std::uint8_t, 44>& bytes) {
  Header h{};
  for (unsigned f = 0; f < 13; ++f) {
    std::uint32_t v = 0;
    for (unsigned i = 0; i < places[f].width; ++i) v |= std::uint32_t{bytes[places[f].offset + i]} << (8 * i);
    h[f] = v;
  }
  return h;
}

std::string le_bytes(const Header& h) {
  std::string out(44, '\0');
  for (unsigned f = 0; f < 13; ++f)
    for (unsigned i = 0; i < places[f].width; ++i)
      out[places[f].offset + i] = static_cast<char>((h[f] >> (8 * i)) & 0xFF);
  return out;
}

std::uint32_t code_of(const char (&text)[5]) {
  return std::uint32_t{static_cast<unsigned char>(text[0])} | std::uint32_t{static_cast<unsigned char>(text[1])} << 8 |
         std::uint32_t{static_cast<unsigned char>(text[2])} << 16 |
         std::uint32_t{static_cast<unsigned char>(text[3])} << 24;
}

// The number of a header line: a 32-bit field signed, a 16-bit field unsigned.
std::string header_number(unsigned f, std::uint32_t v) {
  long long n = places[f].width == 4 ? static_cast<long long>(static_cast<std::int32_t>(v)) : (v & 0xFFFF);
  return std::to_string(n);
}

// The line of a sample from its two bytes.
const std::string& sample_line(unsigned low, unsigned high) {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> all(65536);
    for (unsigned u = 0; u < 65536; ++u) all[u] = std::to_string(static_cast<std::int16_t>(u)) + "\n";
    return all;
  }();
  return lines[(low | high << 8) & 0xFFFF];
}

// The counters of samples `first` to `last`, "%7d\r" each, appended to `out`. Each number is the one before it
// counted up in its digits, and the texts are written in place: a long stream has millions of them.
void append_counters(std::string& out, std::uint64_t first, std::uint64_t last) {
  if (first > last) return;
  char digits[24];
  auto length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, last).ptr - digits);
  const std::size_t widest = std::max<std::size_t>(length, 7) + 1;
  length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, first).ptr - digits);
  const std::size_t at = out.size();
  out.resize(at + widest * (last - first + 1));
  char* o = out.data() + at;
  for (std::uint64_t n = first;; ++n) {
    if (length < 7) o = std::fill_n(o, 7 - length, ' ');
    o = std::copy_n(digits, length, o);
    *o++ = '\r';
    if (n == last) break;
    std::size_t i = length;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i > 0) {
      ++digits[i - 1];
    } else {
      std::memmove(digits + 1, digits, length++);
      digits[0] = '1';
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

// --- the programs' texts, from the independently written expected texts -------------------------------------

// A text as the programs write it: Shift_JIS, or UTF-8 as it stands in a build whose compiler cannot make
// Shift_JIS literals (the fuzz build with clang).
std::string program_text(const std::string& utf8) {
#ifdef WAVCSV_PROGRAM_TEXTS_UTF8
  return utf8;
#else
  return wavcsv_reference::shift_jis_of_utf8(utf8);
#endif
}

// Bytes that are not text stand in an expected text as marks that no Shift_JIS character holds: four
// `code_mark` for a code's four characters, one `comment_mark` for a comment as read. This puts `codes` and
// `comments` in their places, in the order the marks come.
constexpr char code_mark = '\x01';
constexpr char comment_mark = '\x02';
const std::string code_stand_in(4, code_mark);

std::string fill_in(const std::string& text, const std::vector<std::string>& codes,
                    const std::vector<std::string>& comments = {}) {
  std::string filled;
  std::size_t next_code = 0;
  std::size_t next_comment = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (next_code < codes.size() && text.compare(i, 4, code_stand_in) == 0) {
      filled += codes[next_code++];
      i += 4;
    } else if (next_comment < comments.size() && text[i] == comment_mark) {
      filled += comments[next_comment++];
      ++i;
    } else {
      filled += text[i++];
    }
  }
  return filled;
}

// The four characters of each code field, in the order of the file.
std::vector<std::string> code_chars(const Header& h, bool blanks_for_line_ends) {
  std::vector<std::string> codes;
  const std::string bytes = le_bytes(h);
  for (unsigned f = 0; f < 13; ++f) {
    if (!places[f].code) continue;
    std::string chars = bytes.substr(places[f].offset, 4);
    for (char& c : chars) {  // a line end or Ctrl-Z in a CSV comment is a blank
      if (blanks_for_line_ends && (c == '\n' || c == '\r' || c == '\x1A')) c = ' ';
    }
    codes.push_back(chars);
  }
  return codes;
}

// --- vastik --------------------------------------------------------------------------------------------------

struct VastikExpected {
  vastik::End end = vastik::End::done;  // its exit code from vastik's list
  std::string out;                      // the name echo and the header display
  std::string csv;
  bool csv_made = true;  // a file that does not start as a RIFF WAVE file leaves the output alone
  std::string err;       // the counter and the ending's message
  std::string closing;   // after the counter: a line for each chunk that closes a stream
};

// The width of each field's hexadecimal in vastik's header display.
constexpr std::array<int, 13> hex_widths = {4, 4, 4, 4, 8, 2, 2, 4, 4, 2, 2, 4, 4};

std::string vastik_display(const Header& h) {
  std::array<expected::vastik::Shown, 13> shown;
  for (unsigned f = 0; f < 13; ++f) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%0*X", hex_widths[f], static_cast<unsigned>(h[f]));
    shown[f] = {hex, places[f].code ? code_stand_in : header_number(f, h[f])};
  }
  return fill_in(program_text(expected::vastik::header_display(shown)), code_chars(h, false));
}

// What vastik writes for `file`, into `e`, whose strings keep their room from input to input.
void vastik_reference(const std::string& file, const std::string& in_name, const std::string& out_name,
                      VastikExpected& e) {
  using vastik::End;
  e.end = End::done;
  e.csv_made = true;
  e.err.clear();
  e.closing.clear();
  const wavcsv_reference::WavReading reading = wavcsv_reference::wav_reading(file);
  std::array<std::uint8_t, 44> bytes;
  std::memcpy(bytes.data(), reading.header.data(), bytes.size());
  Header h = header_of(bytes);
  e.out.assign(program_text(expected::echo(in_name, out_name)));
  // A line for each piece skipped on the way to the data chunk; a chunk's id is its four raw bytes.
  for (const auto& piece : reading.skipped) {
    if (piece.format_bytes)
      e.out += program_text(expected::vastik::skipped_format_bytes(piece.number));
    else
      e.out += fill_in(program_text(expected::vastik::skipped_chunk(code_stand_in, piece.number)), {piece.id});
  }
  e.out += vastik_display(h);
  std::array<std::string, 13> numbers;
  for (unsigned f = 0; f < 13; ++f) numbers[f] = header_number(f, h[f]);
  e.csv.clear();
  e.csv += fill_in(
      program_text(expected::vastik::csv_header(numbers, {code_stand_in, code_stand_in, code_stand_in, code_stand_in})),
      code_chars(h, true));
  // clang-format off
  if (h[riff_field] != code_of("RIFF")) e.end = End::not_riff;
  else if (h[type_field] != code_of("WAVE")) e.end = End::not_wave;
  else if (h[fmt_field] != code_of("fmt ")) e.end = End::not_fmt;
  else if ((h[bits_field] & 0xFFFF) != 16) e.end = End::not_16_bit;
  // clang-format on
  if (e.end != End::done) {
    e.err += program_text(e.end == End::not_16_bit ? expected::vastik::not_16_bit : expected::vastik::not_wav);
    e.csv_made = e.end != End::not_riff && e.end != End::not_wave;
    if (!e.csv_made) e.csv.clear();
    return;
  }

  const std::uint64_t count = h[size_field] / 2;
  const std::size_t samples_at = reading.samples_at;
  std::uint64_t data = file.size() > samples_at ? file.size() - samples_at : 0;
  // A stream of unknown length: a data chunk named "data" whose head the file holds, with a placeholder size.
  // The placeholder is no count: the samples run to the end of the input, or to where the chunks that close it
  // begin, up to the most a stream is read to; there they end as the announced samples of a file do.
  const bool stream = file.size() >= samples_at && h[data_field] == code_of("data") && h[size_field] >= 0x7FFF0000u;
  const std::uint64_t bound = stream ? wavcsv_reference::stream_samples_at_most : count;
  const bool stream_ends = stream && data / 2 < bound;
  wavcsv_reference::StreamClose close{file.size(), {}};
  if (stream_ends) {
    close = wavcsv_reference::stream_close(file, samples_at);
    data = close.at - samples_at;
  }
  const std::uint64_t present = std::min(bound, data / 2);
  auto byte = [&](std::uint64_t k) { return static_cast<unsigned char>(file[samples_at + k]); };
  e.err += "       /" + std::to_string(static_cast<std::int32_t>(count)) + "\r";
  // The lines are written in place, seven bytes at the most each.
  const std::size_t csv_at = e.csv.size();
  e.csv.resize(csv_at + 7 * present);
  char* line_at = e.csv.data() + csv_at;
  for (std::uint64_t k = 0; k < present; ++k) {
    const std::string& line = sample_line(byte(2 * k), byte(2 * k + 1));
    line_at = std::copy_n(line.data(), line.size(), line_at);
  }
  e.csv.resize(static_cast<std::size_t>(line_at - e.csv.data()));
  append_counters(e.err, 1, present);
  // The early ends, and the number each message shows: the low byte of a sample (1) or its high byte (2)
  // missing; of the odd tail, its low byte (5) or the byte after it (6).
  auto early_end = [&e](End end, int where) {
    e.end = end;
    e.err += program_text(expected::vastik::early_end(where));
  };
  if (stream_ends && data % 2 == 0) {
    for (const auto& chunk : close.chunks)
      e.closing += fill_in(program_text(expected::vastik::skipped_chunk(code_stand_in, chunk.number)), {chunk.id});
    return;
  }
  if (present < bound) {
    append_counters(e.err, present + 1, present + 1);
    if (data == 2 * present)
      early_end(End::early_end_low, 1);
    else
      early_end(End::early_end_high, 2);
    return;
  }
  if ((h[size_field] & 1) != 0) {
    std::uint64_t left = data - 2 * bound;
    if (left < 2) {
      if (left == 0)
        early_end(End::early_end_tail_low, 5);
      else
        early_end(End::early_end_tail_high, 6);
      return;
    }
    e.csv += sample_line(byte(2 * bound), byte(2 * bound + 1));
  }
}

// --- dremlo --------------------------------------------------------------------------------------------------

struct DremloExpected {
  dremlo::End end = dremlo::End::done;  // its exit code from dremlo's list
  std::string out;                      // the name echo and the display of the header lines read
  bool wav_made = true;
  std::string wav;
  std::string err;  // the ending's message
};

// One rule reader for every input: its text keeps its room.
wavcsv_reference::RuleReader& rule_reader(std::string_view file, bool take_mark) {
  static wavcsv_reference::RuleReader reader;
  reader.restart(file, take_mark);
  return reader;
}

// What dremlo writes for `file`, into `e`, whose WAV file keeps its room from input to input. `sized`: the output
// takes a stream's true sizes over its placeholders (a file; standard output in memory cannot).
void dremlo_reference(const std::string& file, const std::string& in_name, const std::string& out_name, bool sized,
                      DremloExpected& e) {
  e.end = dremlo::End::done;
  e.wav_made = true;
  e.wav.clear();
  if (wavcsv_reference::starts_as_wav(file)) {
    e.end = dremlo::End::wav_input;
    e.out = program_text(expected::echo(in_name, out_name));
    e.wav_made = false;
    e.err = program_text(expected::dremlo::wav_not_csv(in_name));
    return;
  }
  wavcsv_reference::RuleReader& reader = rule_reader(file, true);
  Header h{};
  std::vector<expected::dremlo::Shown> shown;
  std::vector<std::string> codes;
  std::vector<std::string> comments;
  auto display = [&] {
    return program_text(expected::echo(in_name, out_name)) +
           fill_in(program_text(expected::dremlo::header_display(shown)), codes, comments);
  };
  auto ends_early = [&] {
    e.out = display();
    e.end = dremlo::End::early_end;
    e.err = program_text(expected::dremlo::early_end);
  };
  for (unsigned f = 0; f < 13; ++f) {
    std::string comment;
    if (!reader.header_line(h[f], comment)) return ends_early();
    if (places[f].width == 2) h[f] &= 0xFFFF;
    // A comment is shown as a C string; a 16-bit field as a signed short.
    comments.push_back(comment.substr(0, comment.find('\0')));
    if (places[f].code) {
      codes.push_back(le_bytes(h).substr(places[f].offset, 4));
      shown.push_back({code_stand_in, std::string(1, comment_mark)});
    } else {
      long long n = places[f].width == 4 ? static_cast<long long>(static_cast<std::int32_t>(h[f]))
                                         : static_cast<long long>(static_cast<std::int16_t>(h[f]));
      shown.push_back({std::to_string(n), std::string(1, comment_mark)});
    }
  }
  e.wav += le_bytes(h);
  // A stream's placeholder is no count: its lines are read to the end of the input, up to the most samples a
  // stream is read to (and the tail line of an odd placeholder).
  const bool stream = h[size_field] >= 0x7FFF0000u;
  const std::uint64_t lines =
      (stream ? wavcsv_reference::stream_samples_at_most : std::uint64_t{h[size_field]} / 2) + (h[size_field] & 1);
  std::uint64_t k = 0;
  for (; k < lines; ++k) {
    std::uint16_t sample = 0;
    if (!reader.sample_line(sample)) {
      if (!stream) return ends_early();
      break;
    }
    e.wav.push_back(static_cast<char>(sample & 0xFF));
    e.wav.push_back(static_cast<char>(sample >> 8));
  }
  // The WAV file of a stream gets the sizes of the samples written, when RiffHeader.size holds them and the
  // output takes them (a file; standard output in memory cannot).
  if (stream && sized && 36 + 2 * k <= 0xFFFFFFFF) {
    Header true_sizes = h;
    true_sizes[size_field] = static_cast<std::uint32_t>(2 * k);
    true_sizes[riff_size_field] = static_cast<std::uint32_t>(36 + 2 * k);
    e.wav.replace(0, 44, le_bytes(true_sizes));
  }
  e.out = display();
  e.err = program_text(expected::press_enter);
}

}  // namespace

namespace {

void repeated_pieces(std::span<const std::uint8_t> rest, std::string& file) {
  constexpr std::size_t largest = 3 * first_refill;
  while (rest.size() >= 3 && file.size() < largest) {
    std::size_t length = std::min<std::size_t>(rest[0], rest.size() - 3);
    std::size_t times = 1 + (rest[1] | std::size_t{rest[2]} << 8);
    std::string_view piece(reinterpret_cast<const char*>(rest.data()) + 3, length);
    rest = rest.subspan(3 + length);
    if (piece.empty()) continue;
    for (std::size_t k = 0; k < times && file.size() < largest; ++k) file.append(piece);
  }
  if (file.size() > largest) file.resize(largest);
}

}  // namespace

void file_from_input(std::span<const std::uint8_t> input, std::string& file) {
  auto append = [&file](std::span<const std::uint8_t> s) { file.append(s.begin(), s.end()); };
  file.clear();
  if (input.empty()) return;
  if (input[0] == 0xFE) return repeated_pieces(input.subspan(1), file);
  if (input[0] != 0xFF) return append(input.subspan(1));
  // Takes up to n bytes off the front of what is left.
  std::span<const std::uint8_t> rest = input.subspan(1);
  auto take = [&rest](std::size_t n) {
    auto part = rest.first(std::min(n, rest.size()));
    rest = rest.subspan(part.size());
    return part;
  };
  auto place = take(1);
  auto head_length = take(1);
  append(take(head_length.empty() ? 0 : head_length[0]));
  const std::size_t head = file.size();
  auto unit_bytes = take(2);
  std::size_t tail_at = first_refill - 32 + (place.empty() ? 0 : place[0] & 0x3F);
  // The unit, then the units so far copied behind them, doubling, up to the tail.
  file.resize(tail_at);
  file[head] = unit_bytes.size() == 2 ? static_cast<char>(unit_bytes[0]) : ' ';
  if (head + 1 < tail_at) file[head + 1] = unit_bytes.size() == 2 ? static_cast<char>(unit_bytes[1]) : ' ';
  for (std::size_t units = 2; head + units < tail_at; units *= 2)
    std::memcpy(file.data() + head + units, file.data() + head, std::min(units, tail_at - head - units));
  append(rest);
}

namespace {

using wavcsv::platform::LoopForm;

// Runs `check` with each form of the loops this processor runs, handed to it: the first problem, and the form it
// came in.
template <typename Check>
std::string in_each_loop_form(Check&& check) {
  for (LoopForm form : wavcsv::platform::loop_forms_run_here()) {
    std::string problem = check(form);
    if (!problem.empty()) return (form == LoopForm::avx2 ? "the AVX2 loops: " : "the portable loops: ") + problem;
  }
  return "";
}

// dremlo's conversion with its readers' loops in `form`.
template <LoopForm form>
const wavcsv::Ending& dremlo_convert_in(wavcsv::Console& console, wavcsv::Session& session) {
  return dremlo::convert_with(console, session, form, wavcsv::stream_sample_limit);
}

// dremlo as its main runs it, but for the form of its loops.
wavcsv::Program dremlo_in(LoopForm form) {
  wavcsv::Program program = dremlo::program;
  program.convert = form == LoopForm::avx2 ? dremlo_convert_in<LoopForm::avx2> : dremlo_convert_in<LoopForm::portable>;
  return program;
}

}  // namespace

bool output_is_dash(std::span<const std::uint8_t> input) {
  return !input.empty() && input[0] < 0xFE && (input[0] & 1) != 0;
}

// The file, what is expected and what the run wrote are kept from input to input, so that their strings keep their
// room.
std::string check_vastik(std::span<const std::uint8_t> input) {
  static std::string file;
  file_from_input(input, file);
  const bool dash = output_is_dash(input);
  static VastikExpected e;
  vastik_reference(file, workspace_path("in"), dash ? "-" : workspace_path("out"), e);
  static Captured run;
  run_over(vastik::program, "vastik", InputFile(file), dash, run);

  if (std::string p = code_outside<vastik::End>(run.code); !p.empty()) return p;
  if (std::string p = code_difference(vastik::exit_code(e.end), run.code); !p.empty()) return p;
  if (dash) {
    // Standard output gets the CSV alone, and standard error every text in the order written.
    if (run.has_file) return "a file was made for the output -";
    if (std::string p = difference("CSV on standard output", e.csv, run.out); !p.empty()) return p;
    return difference("standard error", e.out + e.err + e.closing, run.err);
  }
  if (run.has_file != e.csv_made) return e.csv_made ? "no CSV file was made" : "a CSV file was made";
  if (std::string p = difference("CSV file", e.csv, run.file); !p.empty()) return p;
  if (std::string p = difference("standard output", e.out + e.closing, run.out); !p.empty()) return p;
  return difference("standard error", e.err, run.err);
}

std::string check_dremlo(std::span<const std::uint8_t> input) {
  static std::string file;
  file_from_input(input, file);
  const bool dash = output_is_dash(input);
  static DremloExpected e;
  dremlo_reference(file, workspace_path("in"), dash ? "-" : workspace_path("out"), !dash, e);
  const InputFile in(file);
  return in_each_loop_form([&](LoopForm form) -> std::string {
    static Captured run;
    run_over(dremlo_in(form), "dremlo", in, dash, run);
    if (std::string p = code_outside<dremlo::End>(run.code); !p.empty()) return p;
    if (std::string p = code_difference(dremlo::exit_code(e.end), run.code); !p.empty()) return p;
    if (dash) {
      // Standard output gets the WAV file alone (none for a WAV file given as the input), and standard error
      // every text in the order written.
      if (run.has_file) return "a file was made for the output -";
      if (std::string p = difference("WAV on standard output", e.wav_made ? e.wav : "", run.out); !p.empty()) return p;
      return difference("standard error", e.out + e.err, run.err);
    }
    if (run.has_file != e.wav_made) return e.wav_made ? "no WAV file was made" : "a WAV file was made";
    if (std::string p = difference("WAV file", e.wav, run.file); !p.empty()) return p;
    if (std::string p = difference("standard output", e.out, run.out); !p.empty()) return p;
    return difference("standard error", e.err, run.err);
  });
}

namespace {

// The text readers of one form of the loops.
struct MemoryText {
  explicit MemoryText(LoopForm form) : text(form) {}
  wavcsv::BlockReader block;
  wavcsv::CsvText text;
};

// One text for each form, for every input: its blocks and its decoders are allocated once. With
// `choose_encoding` the text is in the encoding chosen from the first block, as dremlo reads it; else the bytes
// as they stand.
wavcsv::BlockReader& memory_text(testing_support::MemorySource& source, bool choose_encoding, LoopForm form) {
  static MemoryText portable(LoopForm::portable);
  static MemoryText avx2(LoopForm::avx2);
  MemoryText& t = form == LoopForm::avx2 ? avx2 : portable;
  t.block.attach(source);
  return choose_encoding ? t.text.open(t.block, wavcsv::FileForm::bytes) : t.block;
}

// The input bytes as text, without a copy.
std::string_view text_of(std::span<const std::uint8_t> input) {
  return {reinterpret_cast<const char*>(input.data()), input.size()};
}

// As many samples as the text has line ends, and two more.
std::uint32_t sample_count(std::string_view text) {
  return static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n') + 2);
}

// What the rules read from an input, read once for the checks in every form of the loops: the header lines up to
// the end of the input (13 at the most); after 13, the samples of as many sample lines as the input has line ends,
// and two more. One is kept for every input, so that its strings and its samples keep their room.
struct RulesReading {
  struct HeaderLine {
    std::uint32_t value = 0;
    std::string comment;
  };
  std::array<HeaderLine, 13> header;
  std::size_t header_lines = 0;
  std::uint32_t count = 0;  // the samples asked for
  std::vector<std::uint16_t> samples;
};

// The samples of the rules from `reader` on, up to `rules.count`.
void read_samples_by_the_rules(wavcsv_reference::RuleReader& reader, RulesReading& rules) {
  rules.samples.clear();
  for (std::uint16_t sample = 0; rules.samples.size() < rules.count && reader.sample_line(sample);)
    rules.samples.push_back(sample);
}

// The samples the scanner reads from `csv`, up to `count`, against those of the rules.
std::string compare_samples(wavcsv::CsvReader& csv, const RulesReading& rules) {
  static std::vector<std::uint8_t> scanned;  // kept from input to input, as the reader's block is
  scanned.resize(2 * std::size_t{rules.count});
  std::uint32_t got = csv.read_samples(scanned.data(), rules.count);
  const std::size_t expected = rules.samples.size();
  for (std::uint32_t k = 0; k < expected; ++k) {
    if (k >= got) return "the scanner stopped after " + std::to_string(got) + " samples; the rules read more";
    unsigned value = scanned[2 * k] | scanned[2 * k + 1] << 8;
    if (value != rules.samples[k])
      return "sample " + std::to_string(k) + ": expected " + std::to_string(rules.samples[k]) + ", got " +
             std::to_string(value);
  }
  if (got != expected)
    return "the scanner read " + std::to_string(got) + " samples; the rules " + std::to_string(expected);
  return "";
}

// The header-line check in one form of the loops.
std::string check_header_lines_in_form(std::span<const std::uint8_t> input, const RulesReading& rules, LoopForm form) {
  testing_support::MemorySource source(input.data(), input.size());
  wavcsv::CsvReader csv(memory_text(source, true, form), form);
  wavcsv::CommentText comment;
  for (std::size_t line = 0; line < 13; ++line) {
    std::uint32_t value = 0;
    bool read = wavcsv::read_header_line(csv, value, comment);
    bool expected_read = line < rules.header_lines;
    // Texts are made only for a difference: most inputs pass, and the rate counts.
    auto at = [line] { return "header line " + std::to_string(line + 1) + ": "; };
    if (read != expected_read) return at() + (read ? "read; the rules found the end" : "the end; the rules read one");
    if (!read) return "";
    const RulesReading::HeaderLine& expected = rules.header[line];
    if (value != expected.value)
      return at() + "value " + std::to_string(value) + ", the rules " + std::to_string(expected.value);
    std::string_view got(comment.text, comment.length);
    if (got != expected.comment) return at() + difference("comment", expected.comment, std::string(got));
  }
  // The samples after the header lines.
  return compare_samples(csv, rules);
}

}  // namespace

std::string check_scanner(std::span<const std::uint8_t> input) {
  std::string_view text = text_of(input);
  static RulesReading rules;
  rules.count = sample_count(text);
  read_samples_by_the_rules(rule_reader(text, false), rules);
  return in_each_loop_form([input](LoopForm form) {
    testing_support::MemorySource source(input.data(), input.size());
    wavcsv::CsvReader csv(memory_text(source, false, form), form);
    return compare_samples(csv, rules);
  });
}

std::string check_header_lines(std::span<const std::uint8_t> input) {
  std::string_view file = text_of(input);
  static RulesReading rules;
  wavcsv_reference::RuleReader& reader = rule_reader(file, true);
  rules.header_lines = 0;
  while (rules.header_lines < 13) {
    RulesReading::HeaderLine& line = rules.header[rules.header_lines];
    if (!reader.header_line(line.value, line.comment)) break;
    ++rules.header_lines;
  }
  rules.count = sample_count(file);
  rules.samples.clear();
  if (rules.header_lines == 13) read_samples_by_the_rules(reader, rules);
  return in_each_loop_form([input](LoopForm form) { return check_header_lines_in_form(input, rules, form); });
}

}  // namespace wavcsv_fuzz
