/*
 * Converts the WAV header between its 44 file bytes and the three records by walking the `fields`
 * table, which gives each field's offset and width. Parsing assembles a number per row and stores
 * it through `set_field_value`; serializing fetches it through `field_value` and splits it again.
 * No field value is checked here, so a malformed header passes through unchanged.
 */
#include "wav_header.h"

namespace wavcsv {

std::uint32_t field_value(const HeaderSet& h, Field field) {
  switch (field) {
    case Field::riff_riff: return h.riff_header.riff;
    case Field::riff_size: return h.riff_header.size;
    case Field::riff_type: return h.riff_header.type;
    case Field::format_id: return h.format_chunk.id;
    case Field::format_size: return h.format_chunk.size;
    case Field::format_format: return h.format_chunk.format;
    case Field::format_channels: return h.format_chunk.channels;
    case Field::format_samplerate: return h.format_chunk.samplerate;
    case Field::format_bytepersec: return h.format_chunk.bytepersec;
    case Field::format_blockalign: return h.format_chunk.blockalign;
    case Field::format_bitswidth: return h.format_chunk.bitswidth;
    case Field::data_data: return h.data_chunk.data;
    case Field::data_size: return h.data_chunk.size;
  }
  // Reached only by a value outside the thirteen enumerators; `set_field_value` ignores such a
  // value.
  return 0;
}

void set_field_value(HeaderSet& h, Field field, std::uint32_t value) {
  // A count of 65537 channels is stored as 1, so a caller that shows what was kept must read the
  // field back.
  auto low16 = static_cast<std::uint16_t>(value & 0xFFFF);
  switch (field) {
    case Field::riff_riff: h.riff_header.riff = value; break;
    case Field::riff_size: h.riff_header.size = value; break;
    case Field::riff_type: h.riff_header.type = value; break;
    case Field::format_id: h.format_chunk.id = value; break;
    case Field::format_size: h.format_chunk.size = value; break;
    case Field::format_format: h.format_chunk.format = low16; break;
    case Field::format_channels: h.format_chunk.channels = low16; break;
    case Field::format_samplerate: h.format_chunk.samplerate = value; break;
    case Field::format_bytepersec: h.format_chunk.bytepersec = value; break;
    case Field::format_blockalign: h.format_chunk.blockalign = low16; break;
    case Field::format_bitswidth: h.format_chunk.bitswidth = low16; break;
    case Field::data_data: h.data_chunk.data = value; break;
    case Field::data_size: h.data_chunk.size = value; break;
  }
}

HeaderSet parse_header(const HeaderBytes& bytes) {
  HeaderSet header{};
  for (const FieldInfo& f : fields) {
    std::uint32_t value = 0;
    // Runs from the highest byte down, whatever the host's byte order: 44 AC 00 00 gives
    // 0x0000AC44, or 44100.
    for (unsigned i = f.width; i-- > 0;) value = value << 8 | bytes[f.offset + i];
    set_field_value(header, f.field, value);
  }
  return header;
}

HeaderBytes serialize_header(const HeaderSet& header) {
  HeaderBytes bytes{};
  for (const FieldInfo& f : fields) {
    std::uint32_t value = field_value(header, f.field);
    // The cast keeps the low byte of each shift, so 0xAC44 in a two-byte field is written as 44
    // AC.
    for (unsigned i = 0; i < f.width; ++i) bytes[f.offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  return bytes;
}

}  // namespace wavcsv
