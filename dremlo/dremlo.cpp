// dremlo's conversion: the 13 header lines shown and written as the WAV header, then two bytes per sample line.
#include "dremlo.h"

#include <algorithm>

#include "formats/csv_encoding.h"
#include "formats/csv_reader.h"
#include "text/text_reader.h"
#include "texts.h"

namespace dremlo {
namespace {

using wavcsv::BlockWriter;
using wavcsv::Console;
using wavcsv::CsvReader;
using wavcsv::Ending;
using wavcsv::HeaderSet;

// Passes the arguments of display_conversions for the kind of the field.
void show_field(Console& console, const wavcsv::FieldInfo& field, std::uint32_t value,
                const wavcsv::CommentText& comment) {
  const char* display = header_displays[static_cast<std::size_t>(field.field)].format;
  switch (field.kind()) {
    case wavcsv::FieldKind::code: {
      auto c = wavcsv::code_chars(value);
      console.outf(display, c[0], c[1], c[2], c[3], comment.text);
      break;
    }
    case wavcsv::FieldKind::bits16:
      console.outf(display, static_cast<int>(static_cast<std::int16_t>(value)), comment.text);
      break;
    case wavcsv::FieldKind::bits32:
      console.outf(display, static_cast<int>(static_cast<std::int32_t>(value)), comment.text);
      break;
  }
}

// The 13 header lines, each shown as it is read; false when the input ends before one of their numbers.
bool load_header(CsvReader& csv, HeaderSet& header, Console& console) {
  for (const wavcsv::FieldInfo& field : wavcsv::fields) {
    std::uint32_t value = 0;
    wavcsv::CommentText comment;
    if (!wavcsv::read_header_line(csv, value, comment)) return false;
    wavcsv::set_field_value(header, field.field, value);
    show_field(console, field, wavcsv::field_value(header, field.field), comment);
  }
  return true;
}

void write_header(const HeaderSet& header, BlockWriter& wav) {
  wavcsv::HeaderBytes bytes = wavcsv::serialize_header(header);
  wav.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// `count` sample lines, each written as two bytes, low byte first. The ending of a run that stops on the way;
// none when every sample is written.
const Ending* pack_samples(std::uint32_t count, CsvReader& csv, BlockWriter& wav) {
  constexpr std::uint32_t chunk = 1u << 19;  // a block of output
  static_assert(2 * std::size_t{chunk} <= BlockWriter::block_size);
  std::uint32_t done = 0;
  while (done < count) {
    std::uint32_t n = std::min(count - done, chunk);
    auto* out = reinterpret_cast<std::uint8_t*>(wav.room(2 * std::size_t{n}));
    std::uint32_t got = csv.read_samples(out, n);
    wav.commit(reinterpret_cast<char*>(out + 2 * std::size_t{got}));
    done += got;
    if (wav.failed()) return &program.endings.write_failed;
    if (got < n) return &endings.early_end;
  }
  return nullptr;
}

}  // namespace

const Ending& convert(Console& console, wavcsv::Session& session) {
  // The encoding is chosen from the input's first block; the text is read in it from the start to the end.
  wavcsv::TextReader text;
  text.start(session.input, wavcsv::choose_csv_encoding(session.input));
  CsvReader csv(text.text());
  HeaderSet header{};
  if (!load_header(csv, header, console)) return endings.early_end;
  write_header(header, session.output);
  // An odd size ends in one more line, the tail: the last data byte and the pad byte after it.
  std::uint32_t lines = wavcsv::sample_count(header) + (wavcsv::has_odd_tail(header) ? 1 : 0);
  // The ending hands the last bytes to the file before the closing prompt; a failure there ends as write_failed.
  if (const Ending* stopped = pack_samples(lines, csv, session.output)) return *stopped;
  return program.endings.done;
}

}  // namespace dremlo
