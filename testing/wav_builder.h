// WAV files byte by byte, for the tests, the benchmark's input generator and the fuzz harness: the 44 header
// bytes from their fields, little-endian, 16-bit samples, and chunks between the format and the data chunk. Header
// only, the standard library alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The header fields of a WAV file; the defaults make a canonical mono 16-bit 44100 Hz file. A code is cut or
// padded with blanks to four characters; -1 in a size makes it follow from the others.
struct WavFields {
  std::string riff = "RIFF";
  std::int64_t riff_size = -1;  // -1: 36 + data_size
  std::string type = "WAVE";
  std::string id = "fmt ";
  std::uint32_t format_size = 16;
  std::uint16_t format = 1;
  std::uint16_t channels = 1;
  std::uint32_t samplerate = 44100;
  std::int64_t bytepersec = -1;  // -1: samplerate * blockalign
  std::int64_t blockalign = -1;  // -1: channels * 2
  std::uint16_t bitswidth = 16;
  std::string data = "data";
  std::int64_t data_size = -1;  // -1: the number of data bytes that follow
};

// The low `bytes` bytes of `value`, least significant first.
inline void put_le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The 44 header bytes of a file with `data_bytes` bytes of data.
inline std::string wav_header(const WavFields& f, std::uint64_t data_bytes) {
  auto put_code = [](std::string& out, std::string code) {
    code.resize(4, ' ');
    out += code;
  };
  std::uint64_t data_size = f.data_size < 0 ? data_bytes : static_cast<std::uint64_t>(f.data_size);
  std::uint64_t blockalign = f.blockalign < 0 ? f.channels * 2u : static_cast<std::uint64_t>(f.blockalign);
  std::string out;
  put_code(out, f.riff);
  put_le(out, f.riff_size < 0 ? 36 + data_size : static_cast<std::uint64_t>(f.riff_size), 4);
  put_code(out, f.type);
  put_code(out, f.id);
  put_le(out, f.format_size, 4);
  put_le(out, f.format, 2);
  put_le(out, f.channels, 2);
  put_le(out, f.samplerate, 4);
  put_le(out, f.bytepersec < 0 ? f.samplerate * blockalign : static_cast<std::uint64_t>(f.bytepersec), 4);
  put_le(out, blockalign, 2);
  put_le(out, f.bitswidth, 2);
  put_code(out, f.data);
  put_le(out, data_size, 4);
  return out;
}

// The header, then `data` as it is (whatever data_size says).
inline std::string make_wav(const WavFields& fields, std::string_view data) {
  return wav_header(fields, data.size()).append(data);
}

// A chunk: its id (cut or padded with blanks to four bytes), its size field (-1: the body's length), the body,
// and a zero pad byte after an odd body.
inline std::string riff_chunk(std::string id, std::string_view body, std::int64_t size = -1) {
  id.resize(4, ' ');
  std::string out = id;
  put_le(out, size < 0 ? body.size() : static_cast<std::uint64_t>(size), 4);
  out.append(body);
  if (body.size() % 2 != 0) out.push_back('\0');
  return out;
}

// A file with more than the canonical chunks: the format chunk's 16 bytes of `fields`, then `format_extra`
// (FormatChunk.size counts it; a zero pad byte follows an odd one), then `chunks`, then the data chunk's head
// and `data`. RiffHeader.size is the file's size less 8 unless `fields` gives it.
inline std::string chunked_wav(WavFields fields, std::string_view format_extra, std::string_view chunks,
                               std::string_view data) {
  fields.format_size = static_cast<std::uint32_t>(16 + format_extra.size());
  std::string header = wav_header(fields, data.size());
  std::string file = header.substr(0, 36);
  file.append(format_extra);
  if (format_extra.size() % 2 != 0) file.push_back('\0');
  file.append(chunks).append(header, 36, 8).append(data);
  if (fields.riff_size < 0) {
    std::string size;
    put_le(size, file.size() - 8, 4);
    file.replace(4, 4, size);
  }
  return file;
}

// Little-endian bytes of 16-bit samples.
inline std::string sample_bytes(const std::vector<int>& samples) {
  std::string out;
  out.reserve(2 * samples.size());
  for (int s : samples) put_le(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

}  // namespace testing_support
