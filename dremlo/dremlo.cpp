// dremlo's conversion: the 13 header lines shown and written as the WAV header, then two bytes per sample line.
#include "dremlo/dremlo.h"

#include <algorithm>
#include <span>

#include "dremlo/texts.h"
#include "formats/csv_reader.h"
#include "formats/csv_text.h"
#include "platform/loop_form.h"
#include "streams/little_endian.h"

namespace dremlo {
namespace {

using wavcsv::BlockWriter;
using wavcsv::Console;
using wavcsv::CsvReader;
using wavcsv::Ending;
using wavcsv::WavHeader;

// Shows the field with the arguments of its kind's display.
void show_field(Console& console, const wavcsv::FieldInfo& field, std::uint32_t value,
                const wavcsv::CommentText& comment) {
  auto chars = wavcsv::code_chars(value);
  header_displays[static_cast<std::size_t>(field.field)].pattern.write_with(wavcsv::ForEachKind{
      [&](const CodeDisplay& display) { console.outf(display, chars[0], chars[1], chars[2], chars[3], comment.text); },
      [&](const Bits16Display& display) { console.outf(display, static_cast<std::int16_t>(value), comment.text); },
      [&](const Bits32Display& display) {
        console.outf(display, static_cast<int>(static_cast<std::int32_t>(value)), comment.text);
      },
  });
}

// The 13 header lines, each shown as it is read; false when the input ends before one of their numbers.
bool load_header(CsvReader& csv, WavHeader& header, Console& console) {
  for (const wavcsv::FieldInfo& field : wavcsv::fields) {
    std::uint32_t value = 0;
    wavcsv::CommentText comment;
    if (!wavcsv::read_header_line(csv, value, comment)) return false;
    wavcsv::set_field_value(header, field.field, value);
    show_field(console, field, wavcsv::field_value(header, field.field), comment);
  }
  return true;
}

void write_header(const WavHeader& header, BlockWriter& wav) {
  wavcsv::HeaderBytes bytes = wavcsv::serialize_header(header);
  wav.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Up to `count` sample lines, each written as two bytes, low byte first; `packed` gets the number written. The
// ending of a run whose output fails on the way; none when the lines are written or the input ends before them.
const Ending* pack_samples(std::uint32_t count, CsvReader& csv, BlockWriter& wav, std::uint32_t& packed) {
  constexpr std::uint32_t chunk = 1u << 19;  // a block of output
  static_assert(2 * std::size_t{chunk} <= BlockWriter::block_size);
  packed = 0;
  while (packed < count) {
    std::uint32_t n = std::min(count - packed, chunk);
    auto* out = reinterpret_cast<std::uint8_t*>(wav.room(2 * std::size_t{n}));
    std::uint32_t got = csv.read_samples(out, n);
    wav.commit(reinterpret_cast<char*>(out + 2 * std::size_t{got}));
    packed += got;
    if (wav.failed()) return &ending(End::write_failed);
    if (got < n) break;
  }
  return nullptr;
}

// The true sizes of a stream's `data_bytes` over the placeholders of the header written: RiffHeader.size and
// DataChunk.size. Only a file can be positioned; a pipe keeps the header as it was written, and so does a file
// whose sizes do not fit in their fields. False when the output fails.
bool write_stream_sizes(std::uint64_t data_bytes, BlockWriter& wav) {
  if (!wav.can_write_at() || !wavcsv::true_sizes_fit(data_bytes)) return true;
  std::uint8_t riff_size[4];
  std::uint8_t data_size[4];
  wavcsv::store_le32(riff_size, static_cast<std::uint32_t>(wavcsv::canonical_riff_size(data_bytes)));
  wavcsv::store_le32(data_size, static_cast<std::uint32_t>(data_bytes));
  return wav.write_at(wavcsv::field_info(wavcsv::HeaderField::riff_size).offset, riff_size, 4) &&
         wav.write_at(wavcsv::field_info(wavcsv::HeaderField::data_size).offset, data_size, 4);
}

}  // namespace

// A file that starts as a WAV file does, "RIFF", its size and "WAVE", is no exchange file; another RIFF file (an
// AVI) or a text that starts with "RIFF" is read as any other input.
wavcsv::InputCheck check_input(wavcsv::BlockReader& input) {
  if (wavcsv::starts_as_riff_wave(input.peek(12))) return {.refused = &ending(End::wav_input)};
  return {};
}

const Ending& convert(Console& console, wavcsv::Session& session) {
  return convert_with(console, session, wavcsv::platform::fastest_loop_form(), wavcsv::stream_sample_limit);
}

const Ending& convert_with_stream_limit(Console& console, wavcsv::Session& session, std::uint32_t stream_limit) {
  return convert_with(console, session, wavcsv::platform::fastest_loop_form(), stream_limit);
}

const Ending& convert_with(Console& console, wavcsv::Session& session, wavcsv::platform::LoopForm form,
                           std::uint32_t stream_limit) {
  // The text in the encoding chosen from the input's first block, from the start to the end.
  wavcsv::CsvText text(form);
  CsvReader csv(text.open(session.input, session.input_form), form);
  WavHeader header{};
  if (!load_header(csv, header, console)) return ending(End::early_end);
  write_header(header, session.output);
  // Room for the data ahead, as much as the header announces and the input can hold (a sample line of two bytes
  // or more makes two bytes), so that a header that announces more than the file holds reserves no more.
  if (!wavcsv::is_stream_size(header.data_chunk.size))
    session.output.reserve(std::min<std::uint64_t>(header.data_chunk.size, session.input_size));
  // A stream of unknown length is read to the end of its input or to `stream_limit` samples, whichever comes
  // first: its placeholder is no count.
  const bool stream = wavcsv::announces_stream(header);
  // An odd size ends in one more line, the tail: the last data byte and the pad byte after it.
  std::uint32_t lines = (stream ? stream_limit : wavcsv::sample_count(header)) + (wavcsv::has_odd_tail(header) ? 1 : 0);
  std::uint32_t packed = 0;
  // The ending hands the last bytes to the file before the closing prompt; a failure there ends as write_failed.
  if (const Ending* stopped = pack_samples(lines, csv, session.output, packed)) return *stopped;
  // Any other file that ends before its lines ends early.
  if (!stream) return packed == lines ? ending(End::done) : ending(End::early_end);
  if (!write_stream_sizes(2 * std::uint64_t{packed}, session.output)) return ending(End::write_failed);
  return ending(End::done);
}

}  // namespace dremlo
