// Runs a built program as a user does: in a folder, with arguments and standard input, capturing its exit
// status and both output streams. WAVCSV_LAUNCHER (words split at blanks) goes in front of the program, so
// the same cases can run a Windows build under Wine; VASTIK and DREMLO override the programs' paths.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct ProgramRun {
  int code = -1;  // the exit status; 128 + the signal when the program was killed
  std::string out;
  std::string err;
};

// Standard output and standard error into two files, or both into one (then `err` stays empty and `out` holds
// both streams in the order their bytes left the program).
enum class Streams { apart, together };

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, std::string_view input,
                       const std::filesystem::path& folder, Streams streams = Streams::apart);

std::string vastik_path();
std::string dremlo_path();

}  // namespace testing_support
