// The built programs under faults from outside them, and in runs too large for the end-to-end tables.
// The faults: an output that stops taking bytes at a chosen position (a file-size limit on the child process), an
// input that is a folder, a full device; closed standard descriptors, readers that go away, a run stopped at its
// pause, a close that fails. The large runs: data sizes that announce about 2^31 samples while the file holds a
// few, and runs past the 10,000,000th sample, where the counter grows past its seven columns. The programs run as
// child processes, with every signal at its default disposition.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures.h"
#include "process.h"
#include "support.h"
#include "testing/expected_texts.h"

namespace {

namespace fs = std::filesystem;

// --- helpers -------------------------------------------------------------------------------------------------

using testing_support::counters;
using testing_support::dremlo_path;
using testing_support::line_start;
using testing_support::make_wav;
using testing_support::plain_header;
using testing_support::plain_wav;
using testing_support::ProgramRun;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::sample_bytes;
using testing_support::sample_lines;
using testing_support::sjis;
using testing_support::vastik_path;
using testing_support::Wiring;
using testing_support::write_file;

std::string write_failed(const std::string& name) { return sjis(expected::write_failed(name)); }
std::string open_failed(const std::string& name) { return sjis(expected::open_failed(name)); }

// A scratch folder that names its files as strings, for argument lists.
struct Scratch : testing_support::ScratchFolder {
  std::string operator/(const std::string& name) const { return (path() / name).string(); }
};

// The last `n` bytes of `text` (all of it when it is shorter).
std::string tail(const std::string& text, std::size_t n) { return text.substr(text.size() < n ? 0 : text.size() - n); }

// Both output streams come back through pipes, which the file-size limit does not touch; standard input is
// empty. With `file_limit`, the write that would take the output past that many bytes fails (SIGXFSZ keeps its
// default disposition: the program itself must keep it from ending the run).
ProgramRun run_piped(const std::string& program, const std::vector<std::string>& args,
                     std::optional<std::uint64_t> file_limit = std::nullopt) {
  RunOptions options;
  options.out = Wiring::pipe;
  options.err = Wiring::pipe;
  options.file_limit = file_limit;
  return run_program(program, args, options);
}

// `n` samples of a fixed pseudo-random sequence, all 16-bit values likely.
std::vector<int> samples(std::size_t n) {
  std::vector<int> s(n);
  std::uint32_t x = 12345;
  for (int& v : s) {
    x = x * 1103515245u + 12345u;
    v = static_cast<int>(static_cast<std::int16_t>(x >> 16));
  }
  return s;
}

// A CSV file of a canonical mono header with the given data-size line, then one line per sample.
std::string csv_of(const std::string& data_size_line, const std::vector<int>& s) {
  return plain_header(data_size_line) + sample_lines(s);
}

// --- the output stops taking bytes ---------------------------------------------------------------------------

enum class Program { vastik, dremlo };
void PrintTo(Program program, std::ostream* os) { *os << (program == Program::vastik ? "vastik" : "dremlo"); }
std::string path_of(Program program) { return program == Program::vastik ? vastik_path() : dremlo_path(); }
enum class Input { small, large };  // large: an output of over 2 MiB, twice its writer's block
enum class Mark { start, header_end, block, end };

constexpr std::uint64_t block = std::uint64_t{1} << 20;

struct Outputs {
  std::string input;
  std::string full;  // what an unhindered run writes
  std::uint64_t header_end;
};

// Every input is converted once without a limit; its output is what each cut-short run must be a prefix of.
const Outputs& outputs(Program program, Input input) {
  static std::optional<Outputs> made[2][2];
  std::optional<Outputs>& o = made[static_cast<int>(program)][static_cast<int>(input)];
  if (!o) {
    Scratch scratch;
    Outputs fresh;
    bool v = program == Program::vastik;
    std::vector<int> s = samples(input == Input::small ? 10 : v ? 400000 : 1100000);
    fresh.input = v ? make_wav({}, sample_bytes(s)) : csv_of(std::to_string(2 * s.size()), s);
    write_file(scratch / "in", fresh.input);
    ProgramRun full = run_piped(path_of(program), {scratch / "in", scratch / "out"});
    if (full.code != 0) throw std::runtime_error("an unhindered run ended with " + std::to_string(full.code));
    fresh.full = read_file(scratch / "out");
    fresh.header_end = v ? line_start(fresh.full, 14) : 44;
    o = fresh;
  }
  return *o;
}

struct Stop {
  const char* name;
  Program program;
  Input input;
  Mark mark;
  long offset;
};

void PrintTo(const Stop& stop, std::ostream* os) { *os << stop.name; }

class OutputStops : public ::testing::TestWithParam<Stop> {};

TEST_P(OutputStops, LeavesAnIntactPrefixAndEndsWithCode20) {
  const Stop& stop = GetParam();
  const Outputs& o = outputs(stop.program, stop.input);
  std::uint64_t mark = stop.mark == Mark::start        ? 0
                       : stop.mark == Mark::header_end ? o.header_end
                       : stop.mark == Mark::block      ? block
                                                       : o.full.size();
  auto limit = static_cast<std::uint64_t>(static_cast<long>(mark) + stop.offset);
  ASSERT_LE(limit, o.full.size()) << "the case is past the end of its output";
  bool v = stop.program == Program::vastik;
  Scratch scratch;
  write_file(scratch / "in", o.input);
  ProgramRun r = run_piped(path_of(stop.program), {scratch / "in", scratch / "out"}, limit);
  std::string written = read_file(scratch / "out");
  if (limit == o.full.size()) {  // exactly enough room: no failure may be reported
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(written.size(), o.full.size());
    EXPECT_TRUE(written == o.full);
    return;
  }
  EXPECT_EQ(r.code, 20);
  ASSERT_EQ(written.size(), limit);
  EXPECT_TRUE(written == o.full.substr(0, limit)) << "the bytes before the failure differ from a full run's";
  std::string message = write_failed(scratch / "out");
  if (v) {  // the counter comes first
    EXPECT_EQ(tail(r.err, message.size()), message);
  } else {
    EXPECT_EQ(r.err, message);
  }
}

const Stop stops[] = {
    {"vastik_large_at_0", Program::vastik, Input::large, Mark::start, 0},
    {"vastik_large_at_1", Program::vastik, Input::large, Mark::start, 1},
    {"vastik_large_inside_header", Program::vastik, Input::large, Mark::header_end, -100},
    {"vastik_large_before_first_sample", Program::vastik, Input::large, Mark::header_end, 0},
    {"vastik_large_inside_first_sample", Program::vastik, Input::large, Mark::header_end, 1},
    {"vastik_large_before_block_end", Program::vastik, Input::large, Mark::block, -1},
    {"vastik_large_at_block_end", Program::vastik, Input::large, Mark::block, 0},
    {"vastik_large_after_block_end", Program::vastik, Input::large, Mark::block, 1},
    {"vastik_large_in_second_block", Program::vastik, Input::large, Mark::block, 700001},
    {"vastik_large_in_third_block", Program::vastik, Input::large, Mark::block, static_cast<long>(block) + 4097},
    {"vastik_large_one_short", Program::vastik, Input::large, Mark::end, -1},
    {"vastik_large_exact_fit", Program::vastik, Input::large, Mark::end, 0},
    {"vastik_small_at_0", Program::vastik, Input::small, Mark::start, 0},
    {"vastik_small_inside_header", Program::vastik, Input::small, Mark::header_end, -1},
    {"vastik_small_inside_samples", Program::vastik, Input::small, Mark::header_end, 9},
    {"vastik_small_one_short", Program::vastik, Input::small, Mark::end, -1},
    {"vastik_small_exact_fit", Program::vastik, Input::small, Mark::end, 0},
    {"dremlo_large_at_0", Program::dremlo, Input::large, Mark::start, 0},
    {"dremlo_large_inside_header", Program::dremlo, Input::large, Mark::header_end, -1},
    {"dremlo_large_before_first_sample", Program::dremlo, Input::large, Mark::header_end, 0},
    {"dremlo_large_inside_first_sample", Program::dremlo, Input::large, Mark::header_end, 1},
    {"dremlo_large_before_block_end", Program::dremlo, Input::large, Mark::block, -1},
    {"dremlo_large_at_block_end", Program::dremlo, Input::large, Mark::block, 0},
    {"dremlo_large_after_block_end", Program::dremlo, Input::large, Mark::block, 1},
    {"dremlo_large_in_second_block", Program::dremlo, Input::large, Mark::block, 300001},
    {"dremlo_large_one_short", Program::dremlo, Input::large, Mark::end, -1},
    {"dremlo_large_exact_fit", Program::dremlo, Input::large, Mark::end, 0},
    {"dremlo_small_at_0", Program::dremlo, Input::small, Mark::start, 0},
    {"dremlo_small_inside_header", Program::dremlo, Input::small, Mark::header_end, -7},
    {"dremlo_small_inside_samples", Program::dremlo, Input::small, Mark::header_end, 5},
    {"dremlo_small_one_short", Program::dremlo, Input::small, Mark::end, -1},
    {"dremlo_small_exact_fit", Program::dremlo, Input::small, Mark::end, 0},
};

INSTANTIATE_TEST_SUITE_P(Positions, OutputStops, ::testing::ValuesIn(stops),
                         [](const auto& p) { return std::string(p.param.name); });

// --- inputs and outputs that cannot be used ------------------------------------------------------------------

class Devices : public ::testing::TestWithParam<Program> {};

// A folder opens for reading on POSIX but yields no byte; it is refused before the output is opened, so an
// existing output file keeps its bytes.
TEST_P(Devices, AFolderAsInputIsAnOpenFailureAndLeavesTheOutputAlone) {
  Scratch scratch;
  fs::create_directory(scratch / "folder");
  write_file(scratch / "out", "an earlier file");
  ProgramRun r = run_piped(path_of(GetParam()), {scratch / "folder", scratch / "out"});
  EXPECT_EQ(r.code, 11);
  EXPECT_EQ(r.err, open_failed(scratch / "folder"));
  EXPECT_EQ(read_file(scratch / "out"), "an earlier file");
}

TEST_P(Devices, AFullDeviceMidwayThroughALargeInputEndsWithCode20) {
  bool v = GetParam() == Program::vastik;
  const Outputs& o = outputs(GetParam(), Input::large);
  Scratch scratch;
  write_file(scratch / "in", o.input);
  ProgramRun r = run_piped(path_of(GetParam()), {scratch / "in", "/dev/full"});
  EXPECT_EQ(r.code, 20);
  std::string message = write_failed("/dev/full");
  EXPECT_EQ(tail(r.err, message.size()), message);
  if (v) {  // the failure stops the conversion at the first full block: not every sample is counted
    EXPECT_EQ(r.err.find("\r 400000\r"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, Devices, ::testing::Values(Program::vastik, Program::dremlo),
                         [](const auto& p) { return p.param == Program::vastik ? "vastik" : "dremlo"; });

// --- what surrounds a run: closed standard streams, outputs whose reader goes, a stop at the pause ----------

// over_a_pipe: more output than a pipe holds (a MiB, as the programs ask for); not_16_bit: (vastik) a WAV file of 8-bit
// samples, refused after its output is opened.
enum class Given { converts, ends_early, over_a_pipe, not_16_bit };
// fifo: a FIFO whose reader stops after a few bytes.
enum class Output { file, fifo };

struct Surrounding {
  const char* name;
  Program program;
  Given input;
  Wiring in, out, err;
  Output output;
  int stop_signal;                   // 0: none; else sent once the ending's texts are shown (at its pause)
  int code;                          // the run's ending (a stopped run is ended by its signal instead)
  bool from_standard_input = false;  // the input named `-`, standard input a file that holds it
};

void PrintTo(const Surrounding& c, std::ostream* os) { *os << c.name; }

std::string input_of(Program program, Given input) {
  bool v = program == Program::vastik;
  std::vector<int> s = samples(input == Given::over_a_pipe ? 1000000 : 3);
  // Ending early: one sample more is announced than the file holds.
  std::uint32_t size = static_cast<std::uint32_t>(2 * s.size() + (input == Given::ends_early ? 2 : 0));
  if (!v) return csv_of(std::to_string(size), s);
  return make_wav({.bitswidth = static_cast<std::uint16_t>(input == Given::not_16_bit ? 8 : 16), .data_size = size},
                  sample_bytes(s));
}

// Writes the input to scratch/in and converts it once without hindrance, into scratch/unhindered; the run must
// end as such an input does.
::testing::AssertionResult converts_unhindered(Program program, Given input, const Scratch& scratch) {
  write_file(scratch / "in", input_of(program, input));
  ProgramRun r = run_program(path_of(program), {scratch / "in", scratch / "unhindered"}, RunOptions{});
  int code = input == Given::ends_early ? 13 : input == Given::not_16_bit ? 17 : 0;
  if (r.code == code) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "an unhindered run ended with " << r.code << ", not " << code;
}

// The last text of the run's ending, which it shows right before its pause.
std::string ending_text(Program program, Given input) {
  if (input == Given::converts) return sjis(expected::press_enter);
  if (input == Given::not_16_bit) return sjis(expected::vastik::not_16_bit);
  return sjis(program == Program::vastik ? expected::vastik::early_end(1) : expected::dremlo::early_end);
}

// Reads a few bytes of the FIFO, as a reader that stops early, and closes it.
void read_briefly(const std::string& fifo) {
  int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return;
  std::size_t got = 0;
  for (int tries = 0; got < 10 && tries < 300; ++tries) {
    pollfd p{fd, POLLIN, 0};
    char bytes[10];
    ssize_t n = poll(&p, 1, 100) > 0 ? read(fd, bytes, sizeof bytes - got) : 0;
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  close(fd);
}

class Surroundings : public ::testing::TestWithParam<Surrounding> {};

// The output file of each run is the one an unhindered run writes, byte for byte: no console text lands in it,
// and a run stopped at its pause leaves on disk what it converted. An output whose reader goes ends with
// code 20 and its message.
TEST_P(Surroundings, KeepTheOutputAsAnUnhinderedRunWritesIt) {
  const Surrounding& c = GetParam();
  Scratch scratch;
  ASSERT_TRUE(converts_unhindered(c.program, c.input, scratch));

  std::string out = scratch / "out";
  RunOptions options;
  options.in = c.in;
  options.out = c.out;
  options.err = c.err;
  if (c.stop_signal != 0) {
    options.stop_at = ending_text(c.program, c.input);
    options.stop_signal = c.stop_signal;
  }
  if (c.output == Output::fifo) {
    ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);
    options.while_running = [&out] { read_briefly(out); };
  }
  const std::string given = c.from_standard_input ? read_file(scratch / "in") : "";
  if (c.from_standard_input) options.input = given;
  ProgramRun r = run_program(path_of(c.program), {c.from_standard_input ? "-" : scratch / "in", out}, options);
  EXPECT_EQ(r.code, c.stop_signal != 0 ? 128 + c.stop_signal : c.code);
  if (c.output == Output::fifo) {
    std::string message = write_failed(out);
    EXPECT_EQ(tail(r.err, message.size()), message);
    return;
  }
  std::string written = read_file(out);
  EXPECT_EQ(written.size(), read_file(scratch / "unhindered").size());
  EXPECT_TRUE(written == read_file(scratch / "unhindered"));
}

constexpr Wiring as_file = Wiring::file, as_pipe = Wiring::pipe, closed = Wiring::closed, unread = Wiring::no_reader;
constexpr Program vastik_ = Program::vastik, dremlo_ = Program::dremlo;

const Surrounding surroundings[] = {
    // Closed standard descriptors: the files would open on them. (vastik ends early, so that its texts are
    // written before the output is closed.)
    {"vastik_in_and_out_closed", vastik_, Given::ends_early, closed, closed, as_file, Output::file, 0, 13},
    {"vastik_in_and_err_closed", vastik_, Given::ends_early, closed, as_file, closed, Output::file, 0, 13},
    {"vastik_out_and_err_closed", vastik_, Given::ends_early, as_file, closed, closed, Output::file, 0, 13},
    {"vastik_all_three_closed", vastik_, Given::ends_early, closed, closed, closed, Output::file, 0, 13},
    {"dremlo_in_and_out_closed", dremlo_, Given::converts, closed, closed, as_file, Output::file, 0, 0},
    {"dremlo_in_and_err_closed", dremlo_, Given::converts, closed, as_file, closed, Output::file, 0, 0},
    {"dremlo_out_and_err_closed", dremlo_, Given::converts, as_file, closed, closed, Output::file, 0, 0},
    {"dremlo_all_three_closed", dremlo_, Given::converts, closed, closed, closed, Output::file, 0, 0},
    // No input file takes the place of standard error: the output would open on it.
    {"vastik_err_closed_input_on_stdin", vastik_, Given::ends_early, as_file, as_file, closed, Output::file, 0, 13,
     true},
    {"dremlo_err_closed_input_on_stdin", dremlo_, Given::converts, as_file, as_file, closed, Output::file, 0, 0, true},
    // Readers that go: the console streams stay unchecked, the output's failure is reported.
    {"vastik_console_without_reader", vastik_, Given::over_a_pipe, as_file, unread, unread, Output::file, 0, 0},
    {"dremlo_console_without_reader", dremlo_, Given::over_a_pipe, as_file, unread, unread, Output::file, 0, 0},
    {"vastik_fifo_reader_stops", vastik_, Given::over_a_pipe, as_file, as_file, as_file, Output::fifo, 0, 20},
    {"dremlo_fifo_reader_stops", dremlo_, Given::over_a_pipe, as_file, as_file, as_file, Output::fifo, 0, 20},
    // Stopped at the pause (Ctrl-C, a closed console window).
    {"vastik_early_end_sigterm", vastik_, Given::ends_early, as_pipe, as_file, as_pipe, Output::file, SIGTERM, 13},
    {"vastik_early_end_sighup", vastik_, Given::ends_early, as_pipe, as_file, as_pipe, Output::file, SIGHUP, 13},
    {"dremlo_early_end_sigterm", dremlo_, Given::ends_early, as_pipe, as_file, as_pipe, Output::file, SIGTERM, 13},
    {"dremlo_converted_sighup", dremlo_, Given::converts, as_pipe, as_file, as_pipe, Output::file, SIGHUP, 0},
};

INSTANTIATE_TEST_SUITE_P(Runs, Surroundings, ::testing::ValuesIn(surroundings),
                         [](const auto& p) { return std::string(p.param.name); });

// --- a close that fails --------------------------------------------------------------------------------------

// What a run shows on standard error before its ending: the prompts in interactive mode, vastik's counter.
std::string before_ending(Program program, Given input, bool interactive) {
  std::string shown;
  if (interactive) {
    shown =
        expected::banner + (program == Program::vastik ? expected::vastik::prompt_in + expected::vastik::prompt_out
                                                       : expected::dremlo::prompt_in + expected::dremlo::prompt_out);
  }
  if (program == Program::vastik) {  // three samples present, four announced when the file ends early
    int announced = input == Given::ends_early ? 4 : 3;
    shown += "       /" + std::to_string(announced) + "\r" + counters(1, announced);
  }
  return sjis(shown);
}

// How the run with the failing close ends on standard error.
enum class Ends {
  write_failed,              // the close comes first: the write failure is the ending
  pauses_then_write_failed,  // the ending's prompt and pause come first, then the close and its failure
  early_end,                 // the run had already failed: its ending stands
};

struct ClosingCase {
  const char* name;
  Program program;
  Given input;
  bool interactive;
  int code;  // a run that converted everything ends with 20; one that had already failed keeps its code
  Ends ends;
};

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

class FailingClose : public ::testing::TestWithParam<ClosingCase> {};

// Every byte reached the file, yet the file system reports the close as failed: the run cannot tell that the
// file is whole, so it is a write failure. Standard error shows where in the ending the close came.
TEST_P(FailingClose, IsAWriteFailure) {
  const ClosingCase& c = GetParam();
  Scratch scratch;
  ASSERT_TRUE(converts_unhindered(c.program, c.input, scratch));
  std::string in = scratch / "in";
  std::string out = scratch / "out";
  std::string typed = c.interactive ? in + "\n" + out + "\n\n\n" : "";
  RunOptions options;
  options.input = typed;
  options.out = Wiring::pipe;
  options.err = Wiring::pipe;
  options.environment = {std::string("LD_PRELOAD=") + WAVCSV_FAILING_CLOSE, "WAVCSV_FAILING_CLOSE=" + out,
                         "ASAN_OPTIONS=verify_asan_link_order=0"};
  std::vector<std::string> args;
  if (!c.interactive) args = {in, out};
  ProgramRun r = run_program(path_of(c.program), args, options);
  EXPECT_EQ(r.code, c.code);
  EXPECT_TRUE(read_file(out) == read_file(scratch / "unhindered"));
  std::string ending = c.ends == Ends::early_end      ? ending_text(c.program, c.input)
                       : c.ends == Ends::write_failed ? write_failed(out)
                                                      : sjis(expected::press_enter) + write_failed(out);
  EXPECT_EQ(r.err, before_ending(c.program, c.input, c.interactive) + ending);
}

const ClosingCase closing_cases[] = {
    // clang-format off
    {"vastik_converted", Program::vastik, Given::converts, false, 20, Ends::write_failed},  // and no pause
    {"vastik_converted_interactive", Program::vastik, Given::converts, true, 20, Ends::write_failed},  // closes first
    {"vastik_ended_early", Program::vastik, Given::ends_early, false, 13, Ends::early_end},
    {"dremlo_converted", Program::dremlo, Given::converts, false, 20, Ends::pauses_then_write_failed},
    {"dremlo_converted_interactive", Program::dremlo, Given::converts, true, 20, Ends::pauses_then_write_failed},
    {"dremlo_ended_early", Program::dremlo, Given::ends_early, false, 13, Ends::early_end},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Runs, FailingClose, ::testing::ValuesIn(closing_cases),
                         [](const auto& p) { return std::string(p.param.name); });

// --- a positioned write that fails ---------------------------------------------------------------------------

// A stream's true sizes go over the placeholders of its WAV file once the samples are written. When the file
// cannot be positioned for that, the run cannot leave the file whole: a write failure, after the pause as every
// write failure of dremlo. The file keeps what was written before.
TEST(FailingSeek, OfAStreamsSizesIsAWriteFailure) {
  Scratch scratch;
  std::vector<int> s = {5, -6, 32767};
  write_file(scratch / "in.csv", csv_of("-1", s));
  std::string out = scratch / "out.wav";
  RunOptions options;
  options.out = Wiring::pipe;
  options.err = Wiring::pipe;
  options.environment = {std::string("LD_PRELOAD=") + WAVCSV_FAILING_SEEK, "WAVCSV_FAILING_SEEK=" + out,
                         "ASAN_OPTIONS=verify_asan_link_order=0"};
  ProgramRun r = run_program(dremlo_path(), {scratch / "in.csv", out}, options);
  EXPECT_EQ(r.code, 20);
  EXPECT_EQ(r.err, write_failed(out));
  EXPECT_TRUE(read_file(out) == plain_wav(0xFFFFFFFF, sample_bytes(s)));
}

// --- what is still open at the pause --------------------------------------------------------------------------

// Whether process `pid` holds a descriptor on `path` (read from /proc/<pid>/fd); nothing when that cannot be
// read.
std::optional<bool> holds_open(int pid, const std::string& path) {
  std::error_code error;
  fs::path wanted = fs::canonical(path, error);
  if (error) return std::nullopt;
  fs::directory_iterator fds(fs::path("/proc") / std::to_string(pid) / "fd", error);
  if (error) return std::nullopt;
  bool standard_input_seen = false;
  for (const fs::directory_entry& fd : fds) {
    fs::path target = fs::read_symlink(fd.path(), error);
    if (error) continue;
    if (fd.path().filename() == "0") standard_input_seen = true;
    if (target == wanted) return true;
  }
  if (!standard_input_seen) return std::nullopt;  // not the program's own descriptors
  return false;
}

struct PauseCase {
  const char* name;
  Program program;
  Given input;
  bool interactive;
  bool files_open;  // the input and the output are still open while the run waits for its key
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

class AtThePause : public ::testing::TestWithParam<PauseCase> {};

// Each ending closes the two files before or after its pause: the run is looked at while it waits for the key,
// then stopped.
TEST_P(AtThePause, TheFilesAreClosedOrStillOpenAsTheEndingSays) {
  const PauseCase& c = GetParam();
  Scratch scratch;
  ASSERT_TRUE(converts_unhindered(c.program, c.input, scratch));
  std::string in = scratch / "in";
  std::string out = scratch / "out";
  std::string typed = c.interactive ? in + "\n" + out + "\n" : "";
  RunOptions options;
  options.in = Wiring::pipe;  // stays open: the pause waits
  options.input = typed;
  options.err = Wiring::pipe;
  options.stop_at = ending_text(c.program, c.input);
  std::optional<bool> in_open;
  std::optional<bool> out_open;
  options.at_stop = [&](int pid) {
    in_open = holds_open(pid, in);
    out_open = holds_open(pid, out);
  };
  std::vector<std::string> args;
  if (!c.interactive) args = {in, out};
  ProgramRun r = run_program(path_of(c.program), args, options);
  EXPECT_EQ(r.code, 128 + SIGTERM) << "the run did not wait at its pause";
  ASSERT_TRUE(in_open.has_value() && out_open.has_value()) << "the program's descriptors could not be read";
  EXPECT_EQ(*in_open, c.files_open) << "the input";
  EXPECT_EQ(*out_open, c.files_open) << "the output";
}

const PauseCase pause_cases[] = {
    // clang-format off
    {"vastik_converted_interactive", Program::vastik, Given::converts, true, false},
    {"vastik_ended_early", Program::vastik, Given::ends_early, false, true},
    {"vastik_not_16_bit", Program::vastik, Given::not_16_bit, false, false},
    {"dremlo_converted", Program::dremlo, Given::converts, false, true},
    {"dremlo_converted_interactive", Program::dremlo, Given::converts, true, true},
    {"dremlo_ended_early", Program::dremlo, Given::ends_early, false, true},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Runs, AtThePause, ::testing::ValuesIn(pause_cases),
                         [](const auto& p) { return std::string(p.param.name); });

// --- data sizes near 2^32 with a few samples present ----------------------------------------------------------

// A size of 0x7FFF0000 or more is the placeholder of a stream of unknown length: the input may end after any
// whole sample. Below it the file ends early.
struct VastikHuge {
  const char* name;
  std::uint32_t data_size;
  int present;       // whole samples in the file
  bool extra_byte;   // one more byte after them
  const char* head;  // the counter's head line
  int early_end;     // the number in the message; 0: none, the run ends with code 0
};

void PrintTo(const VastikHuge& c, std::ostream* os) { *os << c.name; }

class VastikHugeSize : public ::testing::TestWithParam<VastikHuge> {};

TEST_P(VastikHugeSize, ConvertsWhatIsPresent) {
  const VastikHuge& c = GetParam();
  std::vector<int> s = samples(static_cast<std::size_t>(c.present));
  std::string wav = make_wav({.data_size = c.data_size}, sample_bytes(s));
  if (c.extra_byte) wav.push_back('\x01');
  Scratch scratch;
  write_file(scratch / "in.wav", wav);
  ProgramRun r = run_piped(vastik_path(), {scratch / "in.wav", scratch / "out.csv"});
  EXPECT_EQ(r.code, c.early_end == 0 ? 0 : 13);
  EXPECT_EQ(r.err, c.early_end == 0
                       ? c.head + counters(1, c.present)
                       : c.head + counters(1, c.present + 1) + sjis(expected::vastik::early_end(c.early_end)));
  std::string csv = read_file(scratch / "out.csv");
  std::size_t at = line_start(csv, 13);
  std::string size_line = std::to_string(static_cast<std::int32_t>(c.data_size)) + ",";
  EXPECT_EQ(csv.compare(at, size_line.size(), size_line), 0) << csv.substr(at, 20);
  EXPECT_EQ(csv.substr(line_start(csv, 14)), sample_lines(s));
}

const VastikHuge vastik_huge[] = {
    {"all_ones_three_samples", 0xFFFFFFFF, 3, false, "       /2147483647\r", 0},
    {"all_ones_no_sample", 0xFFFFFFFF, 0, false, "       /2147483647\r", 0},
    {"even_three_samples_and_a_byte", 0xFFFFFFFE, 3, true, "       /2147483647\r", 2},
    {"top_bit_one_sample", 0x80000000, 1, false, "       /1073741824\r", 0},
    {"largest_size_below_streams", 0x7FFEFFFE, 3, false, "       /1073709055\r", 1},
    {"largest_size_below_streams_and_a_byte", 0x7FFEFFFE, 3, true, "       /1073709055\r", 2},
};

INSTANTIATE_TEST_SUITE_P(Sizes, VastikHugeSize, ::testing::ValuesIn(vastik_huge),
                         [](const auto& p) { return std::string(p.param.name); });

struct DremloHuge {
  const char* line;         // the data-size line's number
  std::uint32_t data_size;  // what the WAV header must hold
  int code;                 // 0: a stream, whose true sizes the header gets
};

void PrintTo(const DremloHuge& c, std::ostream* os) { *os << c.line; }

class DremloHugeSize : public ::testing::TestWithParam<DremloHuge> {};

TEST_P(DremloHugeSize, WritesWhatIsPresent) {
  const DremloHuge& c = GetParam();
  std::vector<int> s = {5, -6, 32767};
  Scratch scratch;
  write_file(scratch / "in.csv", csv_of(c.line, s));
  ProgramRun r = run_piped(dremlo_path(), {scratch / "in.csv", scratch / "out.wav"});
  EXPECT_EQ(r.code, c.code);
  EXPECT_EQ(r.err, sjis(c.code == 0 ? expected::press_enter : expected::dremlo::early_end));
  EXPECT_TRUE(read_file(scratch / "out.wav") ==
              make_wav({.riff_size = c.code == 0 ? 36 + 6 : 42, .data_size = c.data_size}, sample_bytes(s)));
}

const DremloHuge dremlo_huge[] = {
    // clang-format off
    {"-1", 6, 0},          {"-2", 6, 0},          {"4294967295", 6, 0},
    {"-4294967297", 6, 0}, {"8589934590", 6, 0},  {"2147483648", 6, 0},
    {"2147418110", 0x7FFEFFFE, 13}, {"-2147549186", 0x7FFEFFFE, 13},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Sizes, DremloHugeSize, ::testing::ValuesIn(dremlo_huge), [](const auto& p) {
  std::string name = p.param.line;
  for (char& ch : name) {
    if (ch == '-') ch = 'm';
  }
  return "line_" + name;
});

// --- past the 10,000,000th sample ----------------------------------------------------------------------------

// Real runs where the counter leaves its seven columns: it keeps counting, also in the early-end message that
// shows the number of the missing sample, and every present sample still gets its line.
struct PastSevenDigits {
  const char* name;
  std::uint32_t present;  // zero samples in the file
  bool extra_byte;
  std::uint32_t data_size;
  int code;
  int early_end;  // 0: none
};

void PrintTo(const PastSevenDigits& c, std::ostream* os) { *os << c.name; }

class CounterInARun : public ::testing::TestWithParam<PastSevenDigits> {};

TEST_P(CounterInARun, GrowsPastSevenDigits) {
  const PastSevenDigits& c = GetParam();
  Scratch scratch;
  std::string zeros(2 * std::size_t{c.present} + (c.extra_byte ? 1 : 0), '\0');
  write_file(scratch / "in.wav", make_wav({.data_size = c.data_size}, zeros));
  ProgramRun r = run_piped(vastik_path(), {scratch / "in.wav", scratch / "out.csv"});
  EXPECT_EQ(r.code, c.code);
  std::uint32_t last = c.early_end != 0 ? c.present + 1 : c.present;
  std::string head = "       /" + std::to_string(static_cast<std::int32_t>(c.data_size / 2)) + "\r";
  std::string message = c.early_end == 0 ? "" : sjis(expected::vastik::early_end(c.early_end));
  std::size_t eight_digit_numbers = last - 9999999;
  EXPECT_EQ(r.err.size(), head.size() + 8 * 9999999 + 9 * eight_digit_numbers + message.size());
  std::size_t tail_at = head.size() + 8 * (9999999 - 3);
  ASSERT_GE(r.err.size(), tail_at);
  EXPECT_EQ(r.err.substr(0, head.size() + 24), head + counters(1, 3));
  EXPECT_EQ(r.err.substr(tail_at), counters(9999997, static_cast<int>(last)) + message);
  std::string csv = read_file(scratch / "out.csv");
  std::size_t at = line_start(csv, 14);
  EXPECT_EQ(csv.size() - at, 2 * std::size_t{c.present});
  EXPECT_EQ(csv.find_first_not_of("0\n", at), std::string::npos);
}

const PastSevenDigits past_seven_digits[] = {
    {"converts_them_all", 10000010, false, 2 * 10000010, 0, 0},
    {"ends_where_the_eighth_digit_comes", 9999999, false, 0x7FFEFFFE, 13, 1},
    {"ends_inside_the_sample_after", 9999999, true, 0xFFFFFFFE, 13, 2},
};

INSTANTIATE_TEST_SUITE_P(Runs, CounterInARun, ::testing::ValuesIn(past_seven_digits),
                         [](const auto& p) { return std::string(p.param.name); });

// Past the 10,000,000th sample the counter's text no longer fits one word and vastik converts by another loop;
// every sample there still gets its own line, in order. Zeros up to shortly before that sample, then samples
// that all differ, through several of the loop's blocks on either side of it.
TEST(PastTenMillionSamples, EverySampleKeepsItsLineAndItsPlace) {
  constexpr std::size_t zeros = 9990000;
  const std::vector<int> varied = samples(30000);
  std::string data(2 * zeros, '\0');
  data += sample_bytes(varied);
  Scratch scratch;
  write_file(scratch / "in.wav", make_wav({}, data));
  data = std::string();
  ProgramRun r = run_piped(vastik_path(), {scratch / "in.wav", scratch / "out.csv"});
  EXPECT_EQ(r.code, 0);
  std::string csv = read_file(scratch / "out.csv");
  std::size_t at = line_start(csv, 14);
  ASSERT_EQ(csv.size() - at, 2 * zeros + sample_lines(varied).size());
  EXPECT_EQ(csv.find_first_not_of("0\n", at), at + 2 * zeros);
  EXPECT_TRUE(csv.compare(at + 2 * zeros, std::string::npos, sample_lines(varied)) == 0)
      << "the lines of the samples around the 10,000,000th differ";
}

// Past the 10,000,000th sample a pipe and a file still get every counter text: each sample's number as the C
// library's "%7u\r" makes it, in order, and nothing else after the head.
TEST(PastTenMillionSamples, EveryCounterTextReachesAPipeAndAFile) {
  constexpr std::uint32_t count = 10012345;
  Scratch scratch;
  write_file(scratch / "in.wav", make_wav({}, std::string(2 * std::size_t{count}, '\x01')));
  const std::string head = "       /10012345\r";
  for (Wiring err : {Wiring::pipe, Wiring::file}) {
    SCOPED_TRACE(err == Wiring::pipe ? "a pipe" : "a file");
    ProgramRun r = run_program(vastik_path(), {scratch / "in.wav", scratch / "out.csv"}, {.err = err});
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.err.substr(0, head.size()), head);
    std::size_t at = head.size();
    char text[16];
    for (std::uint32_t i = 1; i <= count; ++i) {
      auto n = static_cast<std::size_t>(std::snprintf(text, sizeof text, "%7u\r", i));
      ASSERT_EQ(r.err.compare(at, n, text, n), 0)
          << "the counter of sample " << i << " reads \"" << r.err.substr(at, n) << "\"";
      at += n;
    }
    EXPECT_EQ(r.err.size(), at);
  }
}

}  // namespace
