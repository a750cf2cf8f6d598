// The header records' fields by name, their bytes, and the one walk over the first block to the samples.
#include "formats/wav_header.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "streams/byte_io.h"
#include "streams/little_endian.h"

namespace wavcsv {

bool starts_as_riff_wave(std::span<const std::uint8_t> first) {
  return first.size() >= 12 && load_le32(first.data()) == code_riff && load_le32(first.data() + 8) == code_wave;
}

std::uint32_t field_value(const WavHeader& h, HeaderField field) {
  switch (field) {
    case HeaderField::riff_riff: return h.riff_header.riff;
    case HeaderField::riff_size: return h.riff_header.size;
    case HeaderField::riff_type: return h.riff_header.type;
    case HeaderField::format_id: return h.format_chunk.id;
    case HeaderField::format_size: return h.format_chunk.size;
    case HeaderField::format_format: return h.format_chunk.format;
    case HeaderField::format_channels: return h.format_chunk.channels;
    case HeaderField::format_samplerate: return h.format_chunk.samplerate;
    case HeaderField::format_bytepersec: return h.format_chunk.bytepersec;
    case HeaderField::format_blockalign: return h.format_chunk.blockalign;
    case HeaderField::format_bitswidth: return h.format_chunk.bitswidth;
    case HeaderField::data_data: return h.data_chunk.data;
    case HeaderField::data_size: return h.data_chunk.size;
  }
  return 0;
}

void set_field_value(WavHeader& h, HeaderField field, std::uint32_t value) {
  auto low16 = static_cast<std::uint16_t>(value & 0xFFFF);
  switch (field) {
    case HeaderField::riff_riff: h.riff_header.riff = value; break;
    case HeaderField::riff_size: h.riff_header.size = value; break;
    case HeaderField::riff_type: h.riff_header.type = value; break;
    case HeaderField::format_id: h.format_chunk.id = value; break;
    case HeaderField::format_size: h.format_chunk.size = value; break;
    case HeaderField::format_format: h.format_chunk.format = low16; break;
    case HeaderField::format_channels: h.format_chunk.channels = low16; break;
    case HeaderField::format_samplerate: h.format_chunk.samplerate = value; break;
    case HeaderField::format_bytepersec: h.format_chunk.bytepersec = value; break;
    case HeaderField::format_blockalign: h.format_chunk.blockalign = low16; break;
    case HeaderField::format_bitswidth: h.format_chunk.bitswidth = low16; break;
    case HeaderField::data_data: h.data_chunk.data = value; break;
    case HeaderField::data_size: h.data_chunk.size = value; break;
  }
}

WavHeader parse_header(const HeaderBytes& bytes) {
  WavHeader header{};
  for (const FieldInfo& f : fields) {
    const std::uint8_t* at = bytes.data() + f.offset;
    set_field_value(header, f.field, f.width == 2 ? load_le16(at) : load_le32(at));
  }
  return header;
}

HeaderBytes serialize_header(const WavHeader& header) {
  HeaderBytes bytes{};
  for (const FieldInfo& f : fields) {
    std::uint8_t* at = bytes.data() + f.offset;
    std::uint32_t value = field_value(header, f.field);
    if (f.width == 2) {
      store_le16(at, value);
    } else {
      store_le32(at, value);
    }
  }
  return bytes;
}

namespace {

// Where the chunk after `chunk` starts: past its body and its pad byte.
std::uint64_t next_chunk_at(const ChunkHead& chunk) {
  return chunk.at + chunk_head_bytes + chunk.size + (chunk.size & 1u);
}

// The chunk head at `at`, read from `first` (the first bytes of the file); none when its 8 bytes are not all
// there.
std::optional<ChunkHead> chunk_head_at(std::span<const std::uint8_t> first, std::uint64_t at) {
  if (at > first.size() || first.size() - at < chunk_head_bytes) return std::nullopt;
  return ChunkHead{at, load_le32(first.data() + at), load_le32(first.data() + at + 4)};
}

// The canonical header's place of the data chunk's head.
constexpr std::uint64_t canonical_data_at = field_info(HeaderField::data_data).offset;
constexpr std::uint32_t canonical_format_size = 16;

// The header in the first 44 bytes of `first`; a byte beyond its end reads as 0xFF.
WavHeader header_in(std::span<const std::uint8_t> first) {
  HeaderBytes bytes;
  bytes.fill(0xFF);
  std::copy_n(first.begin(), std::min(first.size(), header_bytes), bytes.begin());
  return parse_header(bytes);
}

// True for a file whose chunks are walked for the data chunk (see WavStart).
bool walks_chunks(const WavHeader& h) {
  return h.riff_header.riff == code_riff && h.riff_header.type == code_wave && h.format_chunk.id == code_fmt &&
         h.format_chunk.size >= canonical_format_size && h.data_chunk.data != code_data;
}

// Where the first chunk after the format chunk starts: 20 + FormatChunk.size, rounded up to even.
std::uint64_t first_chunk_at(const WavHeader& h) {
  std::uint64_t size = h.format_chunk.size;
  return 20 + size + (size & 1u);
}

// The start of a file read as its first 44 bytes stand; the input holds `held` bytes.
WavStart as_it_stands(const WavHeader& header, std::size_t held) {
  WavStart start;
  start.header = header;
  start.data = {canonical_data_at, header.data_chunk.data, header.data_chunk.size};
  start.data_head_held = held >= header_bytes;
  return start;
}

// True for an extensible format chunk whose sub-format is PCM; `first` holds the whole chunk.
bool is_extensible_pcm(const WavHeader& h, std::span<const std::uint8_t> first) {
  return h.format_chunk.format == format_extensible && h.format_chunk.size >= extensible_format_size &&
         std::equal(pcm_sub_format.begin(), pcm_sub_format.end(), first.begin() + 20 + 24);
}

// The walk from the end of the format chunk to the data chunk's head among `first`, the input's first bytes (at
// most data_head_reach of them). None when the chunks run past them first.
std::optional<WavStart> walk_chunks(const WavHeader& header, std::span<const std::uint8_t> first) {
  WavStart start;
  // Each step moves on by at least a head's 8 bytes, so the walk ends within the bytes held.
  for (std::uint64_t at = first_chunk_at(header);;) {
    std::optional<ChunkHead> chunk = chunk_head_at(first, at);
    if (!chunk) return std::nullopt;
    if (chunk->id == code_data) {
      start.data = *chunk;
      break;
    }
    start.chunks_skipped.push_back(*chunk);
    at = next_chunk_at(*chunk);
  }
  start.data_head_held = true;
  start.format_bytes_skipped = header.format_chunk.size - canonical_format_size;
  // The skipped bytes (the format chunk's bytes past 16 with their pad, and every skipped chunk whole) are
  // exactly those between the canonical place of the data chunk's head and its place in this file. The data
  // chunk's head lies past the format chunk, so `first` holds all of that.
  WavHeader& h = start.header;
  h = header;
  h.riff_header.size -= static_cast<std::uint32_t>(start.data.at - canonical_data_at);
  if (is_extensible_pcm(header, first)) h.format_chunk.format = 1;
  h.format_chunk.size = canonical_format_size;
  h.data_chunk = {code_data, start.data.size};
  return start;
}

}  // namespace

WavStart read_to_samples(BlockReader& wav) {
  std::size_t held = std::min(wav.fill(header_bytes), header_bytes);
  WavHeader header = header_in({wav.pos(), held});
  if (walks_chunks(header)) {
    static_assert(data_head_reach <= BlockReader::block_size);
    held = std::min(wav.fill(data_head_reach), data_head_reach);
    if (std::optional<WavStart> found = walk_chunks(header, {wav.pos(), held})) {
      wav.advance_to(wav.pos() + found->data.at + chunk_head_bytes);
      return std::move(*found);
    }
  }
  WavStart start = as_it_stands(header, wav.available());
  wav.advance_to(wav.pos() + std::min(wav.available(), header_bytes));
  return start;
}

namespace {

// True for a chunk id of four printable ASCII bytes (0x20 to 0x7E).
bool is_printable_id(const std::uint8_t* id) {
  // The four bytes at once. With no high bit set no sum below carries into the next byte: adding 0x60 sets a
  // byte's high bit when it is 0x20 or more, adding 0x01 when it is 0x7F.
  constexpr std::uint32_t high = 0x80808080;
  std::uint32_t w = load_le32(id);
  return (w & high) == 0 && ((w + 0x60606060) & high) == high && ((w + 0x01010101) & high) == 0;
}

}  // namespace

StreamClosing closing_chunks(std::span<const std::uint8_t> held) {
  const std::size_t end = held.size();
  // The even offsets from `first` on are those within the reach; the one at index i is first + 2 * i.
  const std::size_t first = end > closing_reach ? (end - closing_reach + 1) & ~std::size_t{1} : 0;
  const std::size_t offsets = (end - first + 1) / 2;
  // One pass from the end back: an offset closes the stream when a chunk starts there that ends at the end, or
  // ends where another offset that closes it starts. A chunk moves on by an even number of bytes, so that
  // offset is one of them, and a later one, so it has been marked already. The last offset marked is the first.
  std::vector<bool> closes(offsets, false);
  std::size_t closing = end;
  for (std::size_t i = offsets; i-- > 0;) {
    const std::size_t at = first + 2 * i;
    if (end - at < chunk_head_bytes || !is_printable_id(held.data() + at)) continue;
    std::uint64_t next = next_chunk_at({at, load_le32(held.data() + at), load_le32(held.data() + at + 4)});
    if (next == end || (next < end && closes[static_cast<std::size_t>(next - first) / 2])) {
      closes[i] = true;
      closing = at;
    }
  }
  // From the first offset that closes the stream each chunk ends at the end or where another such one starts.
  StreamClosing found{closing, {}};
  for (std::uint64_t at = closing; at != end;) {
    found.chunks.push_back(*chunk_head_at(held, at));
    at = next_chunk_at(found.chunks.back());
  }
  return found;
}

}  // namespace wavcsv
