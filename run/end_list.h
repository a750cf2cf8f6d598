// How a program lists its endings: an enum of every way its run ends, with the exit code of each beside it,
// walked in order by its text table, its tests and the fuzz reference.
#pragma once

#include <array>
#include <cstddef>

namespace wavcsv {

// A program's list of endings is an enum `End` of every way its run ends, numbered from 0 without gaps, with
// the exit code of each from `exit_code(End)` beside it: a switch that names every ending (so the compiler
// points at it for a new one) and gives -1 for a number that is none. end_count() counts them from there.
template <typename End>
consteval std::size_t end_count() {
  std::size_t n = 0;
  while (exit_code(static_cast<End>(n)) >= 0) ++n;
  return n;
}

// Every ending of a program's list, in order: what its text table, its tests and the fuzz reference walk.
template <typename End>
consteval std::array<End, end_count<End>()> every_end() {
  std::array<End, end_count<End>()> all{};
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<End>(i);
  return all;
}

// Where an ending stands in its program's list, and in the table of its endings.
template <typename End>
constexpr std::size_t end_index(End end) {
  return static_cast<std::size_t>(end);
}

}  // namespace wavcsv
