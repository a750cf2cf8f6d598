// The 44-byte header of a canonical 16-bit PCM WAV file (three records, every field little-endian, no gaps), and
// the walk over the chunks of a file with more of them to its data chunk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace wavcsv {

class BlockReader;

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
  std::uint32_t data;  // "data", or whatever chunk follows the format chunk when no data chunk is found
  std::uint32_t size;  // bytes of sample data
};

struct WavHeader {
  RiffHeader riff_header;
  FormatChunk format_chunk;
  DataChunk data_chunk;
};

inline constexpr std::size_t header_bytes = 44;
using HeaderBytes = std::array<std::uint8_t, header_bytes>;

// The thirteen fields in file order; the exchange file has one header line per field, in this order.
enum class HeaderField : std::uint8_t {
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
  HeaderField field;
  std::uint8_t offset;  // in the file
  std::uint8_t width;   // in bytes: 2 or 4
  bool code;            // a four-character code

  constexpr FieldKind kind() const {
    return code ? FieldKind::code : width == 2 ? FieldKind::bits16 : FieldKind::bits32;
  }
};

// In file order: row i is the field i.
inline constexpr std::array<FieldInfo, field_count> fields = {{
    {HeaderField::riff_riff, 0, 4, true},
    {HeaderField::riff_size, 4, 4, false},
    {HeaderField::riff_type, 8, 4, true},
    {HeaderField::format_id, 12, 4, true},
    {HeaderField::format_size, 16, 4, false},
    {HeaderField::format_format, 20, 2, false},
    {HeaderField::format_channels, 22, 2, false},
    {HeaderField::format_samplerate, 24, 4, false},
    {HeaderField::format_bytepersec, 28, 4, false},
    {HeaderField::format_blockalign, 32, 2, false},
    {HeaderField::format_bitswidth, 34, 2, false},
    {HeaderField::data_data, 36, 4, true},
    {HeaderField::data_size, 40, 4, false},
}};

// True when `rows` holds one row per field in field order: row i is the field i's.
template <typename Row>
constexpr bool one_row_per_field(const std::array<Row, field_count>& rows) {
  for (std::size_t i = 0; i < field_count; ++i)
    if (rows[i].field != static_cast<HeaderField>(i)) return false;
  return true;
}
static_assert(one_row_per_field(fields));

constexpr const FieldInfo& field_info(HeaderField field) { return fields[static_cast<std::size_t>(field)]; }

inline constexpr std::uint32_t code_riff = 0x46464952;  // "RIFF"
inline constexpr std::uint32_t code_wave = 0x45564157;  // "WAVE"
inline constexpr std::uint32_t code_fmt = 0x20746D66;   // "fmt "
inline constexpr std::uint32_t code_data = 0x61746164;  // "data"

// True when `first`, the first bytes of a file, start as a WAV file does: "RIFF", its size and "WAVE" (12 bytes).
bool starts_as_riff_wave(std::span<const std::uint8_t> first);

// A 16-bit field's value is returned in the low 16 bits; setting one keeps the low 16 bits of `value`.
std::uint32_t field_value(const WavHeader& header, HeaderField field);
void set_field_value(WavHeader& header, HeaderField field, std::uint32_t value);

WavHeader parse_header(const HeaderBytes& bytes);
HeaderBytes serialize_header(const WavHeader& header);

// --- Files with more chunks than the canonical three -----------------------------------------------------------
//
// A WAVE file may hold a longer format chunk (18 bytes with its cbSize, 40 for the extensible format) and other
// chunks (LIST, PAD, bext, JUNK, fact, ...) before its data chunk. Such a file's chunks are walked from the end
// of the format chunk: each is a 4-byte id, a 4-byte size and the size's bytes, plus a pad byte when the size
// is odd. The data chunk's 8-byte head must lie within the first `data_head_reach` bytes of the file, which the
// reader holds in its first block, so nothing is ever sought and a pipe works as well as a file.

inline constexpr std::size_t data_head_reach = std::size_t{1} << 20;
inline constexpr std::size_t chunk_head_bytes = 8;

// The format code of the extensible format chunk, and the sub-format GUID (bytes 24 to 39 of that chunk's body)
// that makes its audio plain PCM.
inline constexpr std::uint16_t format_extensible = 0xFFFE;
inline constexpr std::uint32_t extensible_format_size = 40;
inline constexpr std::array<std::uint8_t, 16> pcm_sub_format = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                                0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// A chunk's head: where it starts in the file, its id and its size field.
struct ChunkHead {
  std::uint64_t at;
  std::uint32_t id;
  std::uint32_t size;
};

// --- Streams of unknown length ----------------------------------------------------------------------------------
//
// A WAV file written to a pipe cannot know its length, so its header announces a size that stands for "to the
// end": ffmpeg writes 0xFFFFFFFF, sox 0x7FFFF000, GStreamer 0x7FFF0000, others 0x7FFFFFFF. A DataChunk.size of
// stream_size_from or more is taken for such a placeholder; a real data chunk that large holds more than 2 GiB,
// and it is read as a stream is.

inline constexpr std::uint32_t stream_size_from = 0x7FFF0000;
inline bool is_stream_size(std::uint32_t data_size) { return data_size >= stream_size_from; }

// A placeholder is no count: a stream's samples run to the end of the input, but no further than this many,
// 4 GiB less 2 bytes, the most whole samples that a DataChunk.size can announce. At that limit the samples end
// as a file's announced ones do.
inline constexpr std::uint32_t stream_sample_limit = 0x7FFFFFFF;
// RiffHeader.size of the canonical header over `data_bytes` of samples: the bytes from the next one to the end
// of the file, the 36 of the header after that field and the data.
inline constexpr std::uint64_t canonical_riff_size(std::uint64_t data_bytes) { return header_bytes - 8 + data_bytes; }
// Whether the canonical header over `data_bytes` of samples can hold their true sizes: RiffHeader.size within
// 32 bits (DataChunk.size, data_bytes, then is too).
inline constexpr bool true_sizes_fit(std::uint64_t data_bytes) {
  return canonical_riff_size(data_bytes) <= std::uint64_t{0xFFFFFFFF};
}

// A stream may close with whole chunks after its samples (GStreamer appends LIST INFO); they are looked for in
// the last closing_reach bytes of the input.
inline constexpr std::size_t closing_reach = std::size_t{1} << 20;
// The closing chunks of a stream in `held`, the bytes of the input from a sample's start to its end.
struct StreamClosing {
  // Where they start: the first even offset, at most closing_reach bytes before the end, from which one or more
  // chunks (an id of four bytes from 0x20 to 0x7E, a size, its bytes and the pad byte of an odd size) end
  // exactly at the end. held.size() when there is no such offset: every byte is sample data.
  std::size_t at = 0;
  // Their heads, in file order; each one's `at` counts from the start of `held`. None when there are none.
  std::vector<ChunkHead> chunks;
};
StreamClosing closing_chunks(std::span<const std::uint8_t> held);

// --- The way to the samples -----------------------------------------------------------------------------------

// What lies before a WAV file's samples, as the one walk over the reader's first block finds it.
//
// A RIFF WAVE file with a format chunk of at least 16 bytes whose bytes 36 to 39 are not "data" has its chunks
// walked for the data chunk. When its head is found, the header is that of the canonical file of the same
// audio: RiffHeader.size less every byte skipped (modulo 2^32), a 16-byte format chunk (an extensible one with
// the PCM sub-format as format 1), the data chunk's size. Every other file, and one whose chunks run past the
// bytes held first, is read as its first 44 bytes stand: its samples follow them.
struct WavStart {
  // The header to show and write; a byte beyond the end of the input reads as 0xFF.
  WavHeader header;
  // The pieces skipped on the way to the data chunk, in file order: the format chunk's bytes past 16 (their
  // number, without the pad byte of an odd one; 0 for none), then each chunk before the data chunk. None for a
  // file read as its first 44 bytes stand.
  std::uint32_t format_bytes_skipped = 0;
  std::vector<ChunkHead> chunks_skipped;
  // The data chunk's head: the one found, or bytes 36 to 43 as they stand.
  ChunkHead data;
  // False only for an input that ends inside those 8 bytes.
  bool data_head_held = false;

  // vastik's rule: the samples are a stream's, read to the end of the input, when the data chunk's id is
  // "data", its head is held whole (an input cut inside its 44-byte header is no stream) and its size is a
  // placeholder.
  bool is_stream() const { return data_head_held && data.id == code_data && is_stream_size(data.size); }
};

// dremlo's rule: the header lines of an exchange file announce a stream, whose sample lines are read to the end
// of the input, when DataChunk.size is a placeholder, whatever DataChunk.data says (a file that ends before
// that line ends early).
inline bool announces_stream(const WavHeader& header) { return is_stream_size(header.data_chunk.size); }

// Reads the input's first block, finds what lies before the samples in one walk over it and leaves the reader
// at the first sample. Nothing is sought, so a pipe works as well as a file.
WavStart read_to_samples(BlockReader& wav);

// The number of 16-bit samples announced: DataChunk.size / 2, rounded down.
inline std::uint32_t sample_count(const WavHeader& header) { return header.data_chunk.size / 2; }
inline bool has_odd_tail(const WavHeader& header) { return (header.data_chunk.size & 1u) != 0; }

// The four bytes of a code in file order: the lowest byte first.
inline std::array<char, 4> code_chars(std::uint32_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
          static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
}

}  // namespace wavcsv
