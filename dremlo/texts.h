// Everything dremlo says, and how each of its runs ends.
#pragma once

#include <array>
#include <string_view>

#include "dremlo.h"
#include "formats/field_format.h"
#include "formats/wav_header.h"
#include "run/ending.h"

namespace dremlo {

// dremlo's own endings. With the shared ones in `program` (dremlo.h), every way a run of dremlo ends.
struct Endings {
  wavcsv::Ending early_end;  // the input ends before a header line's or a sample line's number
  wavcsv::Ending wav_input;  // the input is a WAV file (the programs mixed up); nothing is written
};
extern const Endings endings;

// The conversions of a field's display, by the kind of the field: a code takes its four bytes in file order,
// a 16-bit field its value as a signed 16-bit number, a 32-bit field its value as a signed 32-bit number; then
// each takes the comment text.
constexpr std::string_view display_conversions(wavcsv::FieldKind kind) {
  switch (kind) {
    case wavcsv::FieldKind::code: return "ccccs";
    case wavcsv::FieldKind::bits16: return "hds";
    case wavcsv::FieldKind::bits32: return "ds";
  }
  return {};
}

// One header field's display, checked when compiled against the conversions above for the kind of the field.
struct HeaderDisplay {
  wavcsv::HeaderField field;
  const char* format;

  consteval HeaderDisplay(wavcsv::HeaderField f, const char* display) : field(f), format(display) {
    wavcsv::check_field_format(f, display, display_conversions);
  }
};
// One display per field, in field order.
extern const std::array<HeaderDisplay, wavcsv::field_count> header_displays;

}  // namespace dremlo
