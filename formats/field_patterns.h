// The patterns of the header fields' lines, typed by the kind of the field: each program's table gives a field
// its pattern, checked when compiled against the arguments of the field's kind, and the code that writes the
// field gets the pattern as the type of that kind, so that its arguments cannot disagree with the conversions.
#pragma once

#include <variant>

#include "formats/wav_header.h"
#include "text/pattern.h"

namespace wavcsv {

// A header field's pattern, of the type that the kind of its field takes: Code, Bits16 and Bits32 are the
// Pattern types of the three kinds (two of them may be the same).
template <typename Code, typename Bits16, typename Bits32>
class FieldPattern {
 public:
  consteval FieldPattern(HeaderField field, const char* text) : pattern_(typed(field_info(field).kind(), text)) {}

  // What `write` returns for the pattern as the type of its field's kind; `write` takes each of the three.
  template <typename Write>
  decltype(auto) write_with(const Write& write) const {
    return std::visit(write, pattern_);
  }

 private:
  using Typed = std::variant<Code, Bits16, Bits32>;
  static consteval Typed typed(FieldKind kind, const char* text) {
    switch (kind) {
      case FieldKind::code: return Typed(std::in_place_index<0>, Code(text));
      case FieldKind::bits16: return Typed(std::in_place_index<1>, Bits16(text));
      case FieldKind::bits32: return Typed(std::in_place_index<2>, Bits32(text));
    }
    return Typed(std::in_place_index<0>, Code(text));
  }

  Typed pattern_;
};

// The functions a FieldPattern's write_with takes as one: one for each kind's pattern type.
template <typename... Writes>
struct ForEachKind : Writes... {
  using Writes::operator()...;
};
template <typename... Writes>
ForEachKind(Writes...) -> ForEachKind<Writes...>;

}  // namespace wavcsv
