// The 44-byte header of a canonical 16-bit PCM WAV file: three records, every field little-endian, no gaps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wavcsv {

struct RiffHeader {
  std::uint32_t riff;  // "RIFF"
  std::uint32_t size;  // bytes from the next byte to the end of the file
  std::uint32_t type;  // "WAVE"
};

struct FormatChunk {
  std::uint32_t id;    // "fmt "
  std::uint32_t size;  // bytes of this chunk that follow
  std::uint16_t format;
  std::uint16_t channels;
  std::uint32_t samplerate;
  std::uint32_t bytepersec;
  std::uint16_t blockalign;
  std::uint16_t bitswidth;
};

struct DataChunk {
  std::uint32_t data;  // "data", or whatever chunk follows the format chunk
  std::uint32_t size;  // bytes of sample data
};

struct HeaderSet {
  RiffHeader riff_header;
  FormatChunk format_chunk;
  DataChunk data_chunk;
};

inline constexpr std::size_t header_bytes = 44;
using HeaderBytes = std::array<std::uint8_t, header_bytes>;

// The thirteen fields in file order; the exchange file has one header line per field, in this order.
enum class Field : std::uint8_t {
  riff_riff,
  riff_size,
  riff_type,
  format_id,
  format_size,
  format_format,
  format_channels,
  format_samplerate,
  format_bytepersec,
  format_blockalign,
  format_bitswidth,
  data_data,
  data_size,
};
inline constexpr std::size_t field_count = 13;

// How a field is shown: a four-character code, or a number of 16 or 32 bits.
enum class FieldKind : std::uint8_t { code, bits16, bits32 };

struct FieldInfo {
  Field field;
  std::uint8_t offset;  // in the file
  std::uint8_t width;   // in bytes: 2 or 4
  bool code;            // a four-character code

  constexpr FieldKind kind() const {
    return code ? FieldKind::code : width == 2 ? FieldKind::bits16 : FieldKind::bits32;
  }
};

// In file order: row i is the field i.
inline constexpr std::array<FieldInfo, field_count> fields = {{
    {Field::riff_riff, 0, 4, true},
    {Field::riff_size, 4, 4, false},
    {Field::riff_type, 8, 4, true},
    {Field::format_id, 12, 4, true},
    {Field::format_size, 16, 4, false},
    {Field::format_format, 20, 2, false},
    {Field::format_channels, 22, 2, false},
    {Field::format_samplerate, 24, 4, false},
    {Field::format_bytepersec, 28, 4, false},
    {Field::format_blockalign, 32, 2, false},
    {Field::format_bitswidth, 34, 2, false},
    {Field::data_data, 36, 4, true},
    {Field::data_size, 40, 4, false},
}};

// True when `rows` holds one row per field in field order: row i is the field i's.
template <typename Row>
constexpr bool one_row_per_field(const std::array<Row, field_count>& rows) {
  for (std::size_t i = 0; i < field_count; ++i)
    if (rows[i].field != static_cast<Field>(i)) return false;
  return true;
}
static_assert(one_row_per_field(fields));

constexpr const FieldInfo& field_info(Field field) { return fields[static_cast<std::size_t>(field)]; }

inline constexpr std::uint32_t code_riff = 0x46464952;  // "RIFF"
inline constexpr std::uint32_t code_wave = 0x45564157;  // "WAVE"
inline constexpr std::uint32_t code_fmt = 0x20746D66;   // "fmt "
inline constexpr std::uint32_t code_data = 0x61746164;  // "data"

// A 16-bit field's value is returned in the low 16 bits; setting one keeps the low 16 bits of `value`.
std::uint32_t field_value(const HeaderSet& header, Field field);
void set_field_value(HeaderSet& header, Field field, std::uint32_t value);

HeaderSet parse_header(const HeaderBytes& bytes);
HeaderBytes serialize_header(const HeaderSet& header);

// The number of 16-bit samples announced: DataChunk.size / 2, rounded down.
inline std::uint32_t sample_count(const HeaderSet& header) { return header.data_chunk.size / 2; }
inline bool has_odd_tail(const HeaderSet& header) { return (header.data_chunk.size & 1u) != 0; }

// The four bytes of a code in file order: the lowest byte first.
inline std::array<char, 4> code_chars(std::uint32_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
          static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
}

}  // namespace wavcsv
