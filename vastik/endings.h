// Every way a run of vastik ends, and its exit code: the one list of vastik's codes, which its text table, its
// tests and the fuzz reference walk.
#pragma once

#include <cstdint>

namespace vastik {

// The endings both programs have come first, in wavcsv::SharedEnd's order; then vastik's own (vastik.cpp).
enum class End : std::uint8_t {
  done,
  answered,
  answer_not_written,
  wrong_arguments,
  input_name_too_long,
  output_name_too_long,
  input_open_failed,
  output_open_failed,
  same_file,
  write_failed,
  early_end_low,        // a sample's low byte is missing
  early_end_high,       // a sample's high byte is missing
  early_end_tail_low,   // the odd tail's low byte is missing
  early_end_tail_high,  // the byte after the odd tail is missing
  not_riff,             // the file does not start with "RIFF"
  not_wave,             // no "WAVE" after the RIFF size
  not_fmt,              // no "fmt " after "WAVE"
  not_16_bit,           // FormatChunk.bitswidth is not 16
};

// The exit code of each ending, in the order of the codes; -1 for a number that is no ending.
constexpr int exit_code(End end) {
  using enum End;
  switch (end) {
    case done:
    case answered: return 0;
    case wrong_arguments: return 10;
    case input_open_failed: return 11;
    case output_open_failed:
    case same_file: return 12;
    case early_end_low:
    case early_end_high:
    case early_end_tail_low:
    case early_end_tail_high: return 13;
    case not_riff: return 14;
    case not_wave: return 15;
    case not_fmt: return 16;
    case not_16_bit: return 17;
    case input_name_too_long: return 18;
    case output_name_too_long: return 19;
    case answer_not_written:
    case write_failed: return 20;
  }
  return -1;
}

}  // namespace vastik
