// Everything vastik says, and how each of its runs ends.
#pragma once

#include <array>

#include "formats/csv_writer.h"
#include "formats/field_patterns.h"
#include "formats/wav_header.h"
#include "run/ending.h"
#include "run/program.h"
#include "vastik/endings.h"

namespace vastik {

// What vastik's front end says.
extern const wavcsv::FrontEndWords front_end_words;

// Every ending of vastik, in the order of its list (endings.h): its code, its texts, its close order and its
// pause. ending() looks one up where the run ends.
extern const std::array<wavcsv::Ending, wavcsv::end_count<End>()> endings;
inline const wavcsv::Ending& ending(End end) { return endings[wavcsv::end_index(end)]; }

// The arguments of a field's display, by the kind of the field: a code's display takes its value and its four
// bytes in file order; a number's display takes its value, then the number of its line in the exchange file.
using CodeDisplay = wavcsv::Pattern<unsigned, char, char, char, char>;
using NumberDisplay = wavcsv::Pattern<unsigned, int>;

// One header field's display on standard output and its line in the exchange file, each a pattern of the type
// that the kind of the field takes.
struct HeaderRow {
  wavcsv::HeaderField field;
  wavcsv::FieldPattern<CodeDisplay, NumberDisplay, NumberDisplay> display;
  wavcsv::FieldPattern<wavcsv::CodeLine, wavcsv::NumberLine, wavcsv::NumberLine> csv_line;

  consteval HeaderRow(wavcsv::HeaderField f, const char* display_pattern, const char* csv_line_pattern)
      : field(f), display(f, display_pattern), csv_line(f, csv_line_pattern) {}
};
// One row per field, in field order.
extern const std::array<HeaderRow, wavcsv::field_count> header_rows;

// Before the header display of a file whose data chunk lies behind other pieces: the format chunk's bytes past
// 16 (their number), and each other chunk skipped (its id's four bytes, its size field).
extern const wavcsv::Pattern<unsigned> skipped_format_bytes;
extern const wavcsv::Pattern<char, char, char, char, unsigned> skipped_chunk;
extern const char* const header_title;
// Before the first counter on standard error: the number of samples.
extern const wavcsv::Pattern<int> counter_head;

}  // namespace vastik
