// Everything vastik says, and how each of its runs ends.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "front_end.h"
#include "wav_header.h"

namespace vastik {

enum class Outcome : std::uint8_t {
  done,
  wrong_arguments,
  input_open_failed,
  output_open_failed,
  same_file,
  early_end_low,        // a sample's low byte is missing
  early_end_high,       // a sample's high byte is missing
  early_end_tail_low,   // the odd tail's low byte is missing
  early_end_tail_high,  // the byte after the odd tail is missing
  not_riff,
  not_wave,
  not_fmt,
  not_16_bit,
  input_name_too_long,
  output_name_too_long,
  write_failed,
};
inline constexpr std::size_t outcome_count = 16;

const common::Ending& ending(Outcome outcome);
extern const common::FrontEndSettings front_end_settings;

// One row of the header display: the field's display on standard output, then its line in the exchange file.
// A row without a field is a blank display line. A code's display takes its value, then its four bytes in
// `code_display`; any other display takes the value twice (for its hexadecimal and its decimal).
struct HeaderRow {
  bool blank;
  common::Field field;
  const char* display;
  const char* csv_line;
};
extern const std::array<HeaderRow, 16> header_rows;

extern const char* const header_title;
extern const char* const code_display;
extern const char* const counter_head;

}  // namespace vastik
