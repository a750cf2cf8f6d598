// Everything vastik says, and how each of its runs ends.
#pragma once

#include <array>

#include "formats/csv_writer.h"
#include "formats/field_patterns.h"
#include "formats/wav_header.h"
#include "run/ending.h"
#include "run/program.h"

namespace vastik {

// What vastik's front end says, and the endings both programs have as vastik has them.
extern const wavcsv::FrontEndWords front_end_words;
extern const wavcsv::SharedEndings shared_endings;

// vastik's own endings. With the shared ones, every way a run of vastik ends.
struct Endings {
  wavcsv::Ending early_end_low;        // a sample's low byte is missing
  wavcsv::Ending early_end_high;       // a sample's high byte is missing
  wavcsv::Ending early_end_tail_low;   // the odd tail's low byte is missing
  wavcsv::Ending early_end_tail_high;  // the byte after the odd tail is missing
  wavcsv::Ending not_riff;             // the file does not start with "RIFF"
  wavcsv::Ending not_wave;             // no "WAVE" after the RIFF size
  wavcsv::Ending not_fmt;              // no "fmt " after "WAVE"
  wavcsv::Ending not_16_bit;           // FormatChunk.bitswidth is not 16
};
extern const Endings endings;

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
