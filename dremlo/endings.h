// Every way a run of dremlo ends, and its exit code: the one list of dremlo's codes, which its text table, its
// tests and the fuzz reference walk.
#pragma once

#include <cstdint>

namespace dremlo {

// The endings both programs have come first, in wavcsv::SharedEnd's order; then dremlo's own (dremlo.cpp).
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
  early_end,  // the input ends before a header line's or a sample line's number
  wav_input,  // the input is a WAV file (the programs mixed up); nothing is written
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
    case early_end: return 13;
    case input_name_too_long: return 14;
    case output_name_too_long: return 15;
    case answer_not_written:
    case write_failed: return 20;
    case wav_input: return 21;
  }
  return -1;
}

}  // namespace dremlo
