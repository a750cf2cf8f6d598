// dremlo: a CSV exchange file to a 16-bit PCM WAV file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

namespace dremlo {

// How a run ends; each outcome has its exit code and its texts in texts.cpp.
enum class Outcome : std::uint8_t {
  done,
  answered,         // --help or --version as the only argument, answered on standard output
  wrong_arguments,  // neither no file name nor two
  input_open_failed,
  output_open_failed,
  same_file,            // the output names the input file
  early_end,            // the input ends before a header line's or a sample line's number
  input_name_too_long,  // more than 255 bytes
  output_name_too_long,
  write_failed,  // the output could not be written, flushed or closed
};

// The whole program: the arguments (the program name first) and the three standard streams in, the exit
// status out.
int run(std::span<const char* const> args, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace dremlo
