// Runs a built program as a user does: in a folder, with arguments and standard input, capturing its exit
// status and both output streams. WAVCSV_LAUNCHER (words split at blanks) goes in front of the program, so
// the same cases can run a Windows build under Wine; VASTIK and DREMLO override the programs' paths.
//
// The program starts with SIGPIPE, SIGXFSZ, SIGHUP, SIGINT, SIGTERM and SIGALRM at their default disposition,
// no signal blocked and only its standard descriptors open; the options say how those are wired and what
// happens around the run.
#pragma once

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct ProgramRun {
  int code = -1;  // the exit status; 128 + the signal when the program was killed
  std::string out;
  std::string err;
};

// How one standard stream reaches the program.
enum class Wiring : std::uint8_t {
  file,         // a file: standard input holds `input`; what is written is read back afterwards
  pipe,         // a pipe: standard input gets `input` and stays open until the program ends (a pause waits)
  ended_pipe,   // (standard input) a pipe that gets `input` and is closed then, as a pipeline's writer that has
                // finished closes it: the program reads the end of the input after it
  closed,       // no descriptor at all
  no_reader,    // (output streams) a pipe whose reading end is closed before the program starts
  with_output,  // (standard error) the very descriptor of standard output, so `out` holds both streams in the
                // order their bytes left the program and `err` stays empty
  null_device,  // /dev/null, as scripts send away what they do not want; what is written is gone
  appended,     // (standard output) a file opened for appending (O_APPEND), as `>>` opens it; read back
                // afterwards
};

struct RunOptions {
  std::string_view input{};
  std::filesystem::path folder{};  // where the program runs; empty: the test's own folder
  Wiring in = Wiring::file;
  Wiring out = Wiring::file;
  Wiring err = Wiring::file;
  // (standard output as a file or an appended file) the file it is on, the test's own when empty, and the bytes
  // written to it before the program starts, after which the program's descriptor stands. `out` is the file's
  // content afterwards.
  std::filesystem::path out_file{};
  std::string_view out_before{};
  // No file the program writes grows past this many bytes (standard output and error too when they are files).
  std::optional<std::uint64_t> file_limit{};
  // Once standard error (a pipe) has shown `stop_at`, `at_stop` runs in the test with the program's process id,
  // then the program gets `stop_signal`.
  std::string stop_at{};
  int stop_signal = SIGTERM;
  std::function<void(int pid)> at_stop{};
  // NAME=value entries put into the program's environment.
  std::vector<std::string> environment{};
  // Runs in the test while the program runs, before any output is collected (so with pipes it must not wait
  // for the program).
  std::function<void()> while_running{};
};

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const RunOptions& options);
// Standard input from a file holding `input`, both outputs to files, in `folder`.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, std::string_view input,
                       const std::filesystem::path& folder);

std::string vastik_path();
std::string dremlo_path();

}  // namespace testing_support
