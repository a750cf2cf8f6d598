// vastik: a 16-bit PCM WAV file to a CSV exchange file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

namespace vastik {

// How a run ends; each outcome has its exit code and its texts in texts.cpp.
enum class Outcome : std::uint8_t {
  done,
  answered,         // --help or --version as the only argument, answered on standard output
  wrong_arguments,  // neither no file name nor two
  input_open_failed,
  output_open_failed,
  same_file,            // the output names the input file
  early_end_low,        // a sample's low byte is missing
  early_end_high,       // a sample's high byte is missing
  early_end_tail_low,   // the odd tail's low byte is missing
  early_end_tail_high,  // the byte after the odd tail is missing
  not_riff,             // the file does not start with "RIFF"
  not_wave,             // no "WAVE" after the RIFF size
  not_fmt,              // no "fmt " after "WAVE"
  not_16_bit,           // FormatChunk.bitswidth is not 16
  input_name_too_long,  // more than 255 bytes
  output_name_too_long,
  write_failed,  // the output could not be written, flushed or closed
};

// The whole program: the arguments (the program name first) and the three standard streams in, the exit
// status out.
int run(std::span<const char* const> args, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace vastik
