// Everything dremlo says, and how each of its runs ends.
#pragma once

#include <array>

#include "formats/field_patterns.h"
#include "formats/wav_header.h"
#include "run/ending.h"
#include "run/program.h"

namespace dremlo {

// What dremlo's front end says, and the endings both programs have as dremlo has them.
extern const wavcsv::FrontEndWords front_end_words;
extern const wavcsv::SharedEndings shared_endings;

// dremlo's own endings. With the shared ones, every way a run of dremlo ends.
struct Endings {
  wavcsv::Ending early_end;  // the input ends before a header line's or a sample line's number
  wavcsv::Ending wav_input;  // the input is a WAV file (the programs mixed up); nothing is written
};
extern const Endings endings;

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
