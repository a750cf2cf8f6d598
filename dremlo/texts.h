// Everything dremlo says, and how each of its runs ends.
#pragma once

#include <array>
#include <cstdint>

#include "front_end.h"
#include "wav_header.h"

namespace dremlo {

enum class Outcome : std::uint8_t {
  done,
  wrong_arguments,
  input_open_failed,
  output_open_failed,
  same_file,
  early_end,
  input_name_too_long,
  output_name_too_long,
  write_failed,
};
inline constexpr std::size_t outcome_count = 9;

const common::Ending& ending(Outcome outcome);
extern const common::FrontEndSettings front_end_settings;

// The display of each header field, in field order. A code takes its four bytes, a 16-bit field its value as
// a signed 16-bit number, a 32-bit field its value as a signed 32-bit number; then the comment text.
extern const std::array<const char*, common::field_count> header_displays;

}  // namespace dremlo
