// The endings both programs have, written once: shared_endings_of() makes them from what is each program's own
// (its usage line, its texts and codes for a name that is too long, how a run that went through ends). Included
// only by the programs' text tables, which are compiled to Shift_JIS.
#pragma once

#include <string_view>

#include "run/ending.h"
#include "run/front_end_texts.h"
#include "run/program.h"

namespace wavcsv {

// A program's own exit code and text for an ending; the prompt to press Enter follows the text.
struct OwnEnding {
  int code;
  std::string_view text;
};

// What is each program's own in the endings both have.
struct SharedEndingWords {
  OwnEnding input_name_too_long;
  OwnEnding output_name_too_long;
  // A run that went through: whether both files close before its pause or after it, and when it pauses.
  Ending::Order done_order;
  Ending::Pause done_pause;
};

// The endings both programs have, with the program's usage line (from `words`) and what is its own in `own`.
consteval SharedEndings shared_endings_of(const FrontEndWords& words, const SharedEndingWords& own) {
  using Name = Ending::ShownName;
  using enum Ending::Order;
  namespace t = texts;
  return {
      .done = {0, {t::press_enter}, Name::none, own.done_order, own.done_pause},
      .answered = {0, {}, Name::none, close_then_pause, Ending::Pause::never},
      .answer_not_written = {20, {t::answer_not_written, t::press_line_end_key}, Name::none, close_then_pause},
      .wrong_arguments = {10,
                          {t::two_arguments, words.usage_line, t::without_arguments, t::place_arguments,
                           t::press_enter_line}},
      .input_name_too_long = {own.input_name_too_long.code, {own.input_name_too_long.text, t::press_enter}},
      .output_name_too_long = {own.output_name_too_long.code, {own.output_name_too_long.text, t::press_enter}},
      .input_open_failed = {11, {t::open_failed, t::press_line_end_key}, Name::input},
      .output_open_failed = {12, {t::open_failed, t::press_line_end_key}, Name::output},
      .same_file = {12, {t::same_as_input, t::press_line_end_key}, Name::output},
      .write_failed = {20, {t::write_failed, t::press_line_end_key}, Name::output},
  };
}

}  // namespace wavcsv
