// printf patterns checked, when compiled, against the types of their arguments: a Pattern<unsigned, int> holds a
// text whose conversions take an unsigned and then an int, and the calls that write it (Console::outf and errf,
// put_pattern) take exactly those arguments, so a call cannot disagree with its pattern.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string_view>

namespace wavcsv {

// Whether an argument of type T takes the conversion `conversion` (its length modifier and letter, as "hd"):
// an int "d" or "i", an unsigned "u", "x", "X" or "o", a short (a 16-bit number) "hd" or "hi", a char "c" and a
// text (const char*) "s".
template <typename T>
constexpr bool takes_conversion(std::string_view conversion) {
  if constexpr (std::same_as<T, int>) {
    return conversion == "d" || conversion == "i";
  } else if constexpr (std::same_as<T, unsigned>) {
    return conversion == "u" || conversion == "x" || conversion == "X" || conversion == "o";
  } else if constexpr (std::same_as<T, short>) {
    return conversion == "hd" || conversion == "hi";
  } else if constexpr (std::same_as<T, char>) {
    return conversion == "c";
  } else {
    static_assert(std::same_as<T, const char*>, "a pattern takes int, unsigned, short, char and const char*");
    return conversion == "s";
  }
}

// True when the conversions of the printf pattern `text` take, in order, exactly the arguments Args. A
// conversion may have flags, a field width and a precision ("[%04X](%hd)" takes an unsigned and a short); "%%" is
// no conversion; a "*" width or precision, which takes an argument of its own, never matches.
template <typename... Args>
constexpr bool takes_arguments(std::string_view text) {
  constexpr std::array<bool (*)(std::string_view), sizeof...(Args)> takes = {&takes_conversion<Args>...};
  constexpr std::string_view flags = "-+ #0";
  constexpr std::string_view width = "0123456789.";
  constexpr std::string_view length = "hlLqjzt";
  std::size_t taken = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    ++i;
    if (i < text.size() && text[i] == '%') continue;
    while (i < text.size() && flags.find(text[i]) != std::string_view::npos) ++i;
    while (i < text.size() && width.find(text[i]) != std::string_view::npos) ++i;
    std::size_t modifier_at = i;
    while (i < text.size() && length.find(text[i]) != std::string_view::npos) ++i;
    if (i == text.size() || taken == takes.size()) return false;
    if (!takes[taken](text.substr(modifier_at, i + 1 - modifier_at))) return false;
    ++taken;
  }
  return taken == takes.size();
}

// Never defined: the consteval constructor of Pattern calls it for a text that does not take the pattern's
// arguments, and the compiler stops there with this name in its message.
void pattern_does_not_take_its_arguments();

// A printf pattern whose conversions take the arguments Args, checked when compiled.
template <typename... Args>
class Pattern {
 public:
  consteval Pattern(const char* text) : text_(text) {
    if (!takes_arguments<Args...>(text)) pattern_does_not_take_its_arguments();
  }
  constexpr const char* text() const { return text_; }

 private:
  const char* text_;
};

// An argument that a pattern's argument of type Arg takes as it is: one of that very type, or for a text any
// pointer to chars.
template <typename Given, typename Arg>
concept passes_as = std::same_as<Given, Arg> ||
    (std::same_as<Arg, const char*>&& std::convertible_to<Given, const char*>);

// The arguments `Given` (as a call passes them, by value) fit Pattern<Args...>: as many, each passed as its own.
template <typename Pattern, typename... Given>
inline constexpr bool fits_pattern = false;
template <typename... Args, typename... Given>
requires(sizeof...(Args) ==
         sizeof...(Given)) inline constexpr bool fits_pattern<Pattern<Args...>, Given...> = (passes_as<Given, Args> &&
                                                                                             ...);

// Puts the pattern with its arguments into `out` as snprintf does (cut to fit, a zero after it); returns the
// length of the whole text.
template <typename... Args, typename... Given>
requires fits_pattern<Pattern<Args...>, Given...>
int put_pattern(std::span<char> out, const Pattern<Args...>& pattern, Given... given) {
  return std::snprintf(out.data(), out.size(), pattern.text(), static_cast<Args>(given)...);
}

}  // namespace wavcsv
