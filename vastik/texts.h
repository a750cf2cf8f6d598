// Everything vastik says, and how each of its runs ends.
#pragma once

#include <array>
#include <string_view>

#include "formats/field_format.h"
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

// The conversions of a field's display, by the kind of the field: a code's display takes its value (unsigned)
// and its four bytes in file order; a number's display takes its value (unsigned), then the number of its
// line in the exchange file.
constexpr std::string_view display_conversions(wavcsv::FieldKind kind) {
  switch (kind) {
    case wavcsv::FieldKind::code: return "Xcccc";
    case wavcsv::FieldKind::bits16:
    case wavcsv::FieldKind::bits32: return "Xd";
  }
  return {};
}

// The conversions of a field's line in the exchange file: the number, and for a code its four bytes.
constexpr std::string_view csv_line_conversions(wavcsv::FieldKind kind) {
  switch (kind) {
    case wavcsv::FieldKind::code: return "dcccc";
    case wavcsv::FieldKind::bits16:
    case wavcsv::FieldKind::bits32: return "d";
  }
  return {};
}

// One header field's display on standard output and its line in the exchange file. Both formats are checked
// when compiled against the conversions above for the kind of the field.
struct HeaderRow {
  wavcsv::HeaderField field;
  const char* display;
  const char* csv_line;

  consteval HeaderRow(wavcsv::HeaderField f, const char* display_format, const char* csv_line_format)
      : field(f), display(display_format), csv_line(csv_line_format) {
    wavcsv::check_field_format(f, display_format, display_conversions);
    wavcsv::check_field_format(f, csv_line_format, csv_line_conversions);
  }
};
// One row per field, in field order.
extern const std::array<HeaderRow, wavcsv::field_count> header_rows;

// Before the header display of a file whose data chunk lies behind other pieces: the format chunk's bytes past
// 16 ("%u": their number), and each other chunk skipped ("%c%c%c%c%u": its id's four bytes, its size field).
extern const char* const skipped_format_bytes;
extern const char* const skipped_chunk;
extern const char* const header_title;
extern const char* const counter_head;

}  // namespace vastik
