// Everything dremlo says, and how each of its runs ends.
#pragma once

#include <array>

#include "dremlo/endings.h"
#include "formats/field_patterns.h"
#include "formats/wav_header.h"
#include "run/ending.h"
#include "run/program.h"

namespace dremlo {

// What dremlo's front end says.
extern const wavcsv::FrontEndWords front_end_words;

// Every ending of dremlo, in the order of its list (endings.h): its code, its texts, its close order and its
// pause. ending() looks one up where the run ends.
extern const std::array<wavcsv::Ending, wavcsv::end_count<End>()> endings;
inline const wavcsv::Ending& ending(End end) { return endings[wavcsv::end_index(end)]; }

// The arguments of a field's display, by the kind of the field: a code takes its four bytes in file order, a
// 16-bit field its value as a signed 16-bit number, a 32-bit field its value as a signed 32-bit number; then each
// takes the comment text.
using CodeDisplay = wavcsv::Pattern<char, char, char, char, const char*>;
using Bits16Display = wavcsv::Pattern<std::int16_t, const char*>;
using Bits32Display = wavcsv::Pattern<int, const char*>;

// One header field's display, a pattern of the type that the kind of the field takes.
struct HeaderDisplay {
  wavcsv::HeaderField field;
  wavcsv::FieldPattern<CodeDisplay, Bits16Display, Bits32Display> pattern;

  consteval HeaderDisplay(wavcsv::HeaderField f, const char* display) : field(f), pattern(f, display) {}
};
// One display per field, in field order.
extern const std::array<HeaderDisplay, wavcsv::field_count> header_displays;

}  // namespace dremlo
