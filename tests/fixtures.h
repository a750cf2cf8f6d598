// Small fixtures whose content is stated, shared by the cases of both programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "support.h"
#include "testing/expected_texts.h"

namespace testing_support {

// The 13 header lines of a canonical 16-bit file.
inline std::string csv_header(long riff_size, int channels, long samplerate, long bytepersec, int blockalign,
                              long data_size) {
  auto n = [](long v) { return std::to_string(v); };
  return expected::vastik::csv_header({n(1179011410), n(riff_size), n(1163280727), n(544501094), "16", "1", n(channels),
                                       n(samplerate), n(bytepersec), n(blockalign), "16", n(1635017060), n(data_size)},
                                      {"RIFF", "WAVE", "fmt ", "data"});
}
inline std::string mono_header(long data_size) { return csv_header(36 + data_size, 1, 44100, 88200, 2, data_size); }

// The canonical mono file of three samples: 0, -1104, 32767 (data bytes 00 00 B0 FB FF 7F).
inline const std::string mono3 = make_wav({}, sample_bytes({0, -1104, 32767}));
inline const std::string mono3_csv = mono_header(6) + "0\n-1104\n32767\n";
// A CSV header of 13 plain lines: the canonical mono values with one-letter comments (a to m), the number of
// the DataChunk.size line as given.
inline std::string plain_header(const std::string& data_size) {
  return "1179011410,a\n42,b\n1163280727,c\n544501094,d\n16,e\n1,f\n1,g\n44100,h\n88200,i\n2,j\n16,k\n"
         "1635017060,l\n" +
         data_size + ",m\n";
}
// The WAV file that plain_header describes, with `data` after its header.
inline std::string plain_wav(std::int64_t data_size, std::string_view data) {
  return make_wav({.riff_size = 42, .data_size = data_size}, data);
}
// The CSV lines of 16-bit samples, one a line.
inline std::string sample_lines(const std::vector<int>& samples) {
  std::string lines;
  for (int s : samples) lines += std::to_string(s) + "\n";
  return lines;
}

// vastik's counter for the samples from `from` to `to`: each number in seven columns and a carriage return.
inline std::string counters(int from, int to) {
  std::string s;
  char text[16];
  for (int n = from; n <= to; ++n) {
    std::snprintf(text, sizeof text, "%7d\r", n);
    s += text;
  }
  return s;
}

// Where line `n` (from 1) of `text` starts; the end of the text when it has fewer lines.
inline std::size_t line_start(const std::string& text, int n) {
  std::size_t at = 0;
  for (int line = 1; line < n && at < text.size(); ++line) {
    std::size_t end = text.find('\n', at);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return at;
}

// Shift_JIS of a UTF-8 text, "\x01" standing for the byte 0xFF.
inline std::string bytes_of(const std::string& utf8) {
  std::string s = sjis(utf8);
  for (char& c : s) {
    if (c == '\x01') c = '\xFF';
  }
  return s;
}

}  // namespace testing_support
