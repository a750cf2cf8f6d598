// Everything dremlo says, and how each of its runs ends.
#pragma once

#include <array>
#include <string_view>

#include "dremlo.h"
#include "field_format.h"
#include "front_end.h"
#include "wav_header.h"

namespace dremlo {

common::Ending ending(Outcome outcome);
extern const common::FrontEndSettings front_end_settings;

// The conversions of a field's display, by the kind of the field: a code takes its four bytes in file order,
// a 16-bit field its value as a signed 16-bit number, a 32-bit field its value as a signed 32-bit number; then
// each takes the comment text.
constexpr std::string_view display_conversions(common::FieldKind kind) {
  switch (kind) {
    case common::FieldKind::code: return "ccccs";
    case common::FieldKind::bits16: return "hds";
    case common::FieldKind::bits32: return "ds";
  }
  return {};
}

// One header field's display, checked when compiled against the conversions above for the kind of the field.
struct HeaderDisplay {
  common::Field field;
  const char* format;

  consteval HeaderDisplay(common::Field f, const char* display) : field(f), format(display) {
    common::check_field_format(f, display, display_conversions);
  }
};
// One display per field, in field order.
extern const std::array<HeaderDisplay, common::field_count> header_displays;

}  // namespace dremlo
