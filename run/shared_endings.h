// The endings both programs have, written once: shared_endings_of() makes them from what is each program's own
// (its usage line, its codes, its texts for a name that is too long, how a run that went through ends), and
// endings_of() puts them before the program's own in the table of all its endings. Included only by the
// programs' text tables, which are compiled to Shift_JIS.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "run/ending.h"
#include "run/front_end_texts.h"
#include "run/program.h"

namespace wavcsv {

// What is each program's own in the endings both have, but for the codes (from its list of endings). The
// prompt to press Enter follows the texts for a name that is too long.
struct SharedEndingWords {
  std::string_view input_name_too_long;
  std::string_view output_name_too_long;
  // A run that went through: whether both files close before its pause or after it, and when it pauses.
  Ending::Order done_order;
  Ending::Pause done_pause;
};

// True when a program's list of endings starts with the shared ones, by their names and in SharedEnd's order.
template <typename End>
consteval bool starts_with_shared_ends() {
  auto at = [](End end, SharedEnd shared) { return end_index(end) == static_cast<std::size_t>(shared); };
  using S = SharedEnd;
  return at(End::done, S::done) && at(End::answered, S::answered) &&
         at(End::answer_not_written, S::answer_not_written) && at(End::wrong_arguments, S::wrong_arguments) &&
         at(End::input_name_too_long, S::input_name_too_long) &&
         at(End::output_name_too_long, S::output_name_too_long) && at(End::input_open_failed, S::input_open_failed) &&
         at(End::output_open_failed, S::output_open_failed) && at(End::same_file, S::same_file) &&
         at(End::write_failed, S::write_failed);
}

// One ending in a program's text table: which it is, its texts (the name they show), its close order and when
// it pauses. Its code comes from the program's list.
template <typename End>
struct EndingRow {
  End end;
  std::array<std::string_view, 5> texts;
  Ending::ShownName shown_name = Ending::ShownName::none;
  Ending::Order order = Ending::Order::pause_then_close;
  Ending::Pause pause = Ending::Pause::always;

  constexpr Ending ending() const { return {exit_code(end), texts, shown_name, order, pause}; }
};

// The rows of the endings both programs have, in SharedEnd's order, with the program's usage line (from
// `words`) and what is its own in `own`.
template <typename End>
consteval std::array<EndingRow<End>, shared_end_count> shared_endings_of(const FrontEndWords& words,
                                                                         const SharedEndingWords& own) {
  static_assert(starts_with_shared_ends<End>(), "a program's list of endings starts with the shared ones");
  using Name = Ending::ShownName;
  using enum Ending::Order;
  namespace t = texts;
  return {{
      {End::done, {t::press_enter}, Name::none, own.done_order, own.done_pause},
      {End::answered, {}, Name::none, close_then_pause, Ending::Pause::never},
      {End::answer_not_written, {t::answer_not_written, t::press_line_end_key}, Name::none, close_then_pause},
      {End::wrong_arguments,
       {t::two_arguments, words.usage_line, t::without_arguments, t::place_arguments, t::press_enter_line}},
      {End::input_name_too_long, {own.input_name_too_long, t::press_enter}},
      {End::output_name_too_long, {own.output_name_too_long, t::press_enter}},
      {End::input_open_failed, {t::open_failed, t::press_line_end_key}, Name::input},
      {End::output_open_failed, {t::open_failed, t::press_line_end_key}, Name::output},
      {End::same_file, {t::same_as_input, t::press_line_end_key}, Name::output},
      {End::write_failed, {t::write_failed, t::press_line_end_key}, Name::output},
  }};
}

// True when the rows of a program's own endings stand in the order of its list: row i is the ending that
// follows the shared ones by i (endings_of() sees that there is one row for each).
template <typename End, std::size_t N>
consteval bool one_row_per_own_end(const EndingRow<End> (&own)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (end_index(own[i].end) != shared_end_count + i) return false;
  return true;
}

// The table of every ending of a program, in the order of its list (the index of an End): the shared ones,
// then the program's own, each row in its ending's place with its code from the list.
template <typename End, std::size_t N>
consteval std::array<Ending, end_count<End>()> endings_of(const std::array<EndingRow<End>, shared_end_count>& shared,
                                                          const EndingRow<End> (&own)[N]) {
  static_assert(shared_end_count + N == end_count<End>(), "one row for each of a program's own endings");
  std::array<Ending, end_count<End>()> all{};
  for (const EndingRow<End>& row : shared) all[end_index(row.end)] = row.ending();
  for (const EndingRow<End>& row : own) all[end_index(row.end)] = row.ending();
  return all;
}

}  // namespace wavcsv
