// The printf formats of the header fields' displays, checked when compiled: each program's table gives a field
// its formats, the code that shows the field passes the arguments of the field's kind, and a format whose
// conversions are not exactly those arguments does not compile.
#pragma once

#include <cstddef>
#include <string_view>

#include "formats/wav_header.h"

namespace wavcsv {

// True when the conversions of the printf format `format` are, in order, exactly `conversions`: each written
// as its length modifier and conversion letter, without flags, field width or precision ("[%04X](%hd)" has
// "Xhd"). "%%" is no conversion; a "*" width or precision, which takes an argument of its own, never matches.
constexpr bool takes_conversions(std::string_view format, std::string_view conversions) {
  constexpr std::string_view flags = "-+ #0";
  constexpr std::string_view width = "0123456789.";
  constexpr std::string_view length = "hlLqjzt";
  std::size_t taken = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    ++i;
    if (i < format.size() && format[i] == '%') continue;
    while (i < format.size() && flags.find(format[i]) != std::string_view::npos) ++i;
    while (i < format.size() && width.find(format[i]) != std::string_view::npos) ++i;
    std::size_t start = i;
    while (i < format.size() && length.find(format[i]) != std::string_view::npos) ++i;
    if (i == format.size()) return false;
    std::string_view conversion = format.substr(start, i + 1 - start);
    if (conversions.substr(taken, conversion.size()) != conversion) return false;
    taken += conversion.size();
  }
  return taken == conversions.size();
}

// Never defined: a consteval check calls it for a format that does not take its arguments, and the compiler
// stops there with this name in its message.
void format_does_not_take_the_arguments_of_its_field_kind();

// For a table's consteval constructor: `format` must take exactly the conversions that `conversions_of` gives
// for the kind of `field`.
consteval void check_field_format(HeaderField field, std::string_view format,
                                  std::string_view (*conversions_of)(FieldKind kind)) {
  if (!takes_conversions(format, conversions_of(field_info(field).kind())))
    format_does_not_take_the_arguments_of_its_field_kind();
}

}  // namespace wavcsv
