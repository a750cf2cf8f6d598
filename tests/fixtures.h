// Small fixtures whose content is stated, shared by the cases of both programs.
#pragma once

#include <string>

#include "support.h"

namespace testing_support {

// The 13 header lines of a canonical 16-bit file.
inline std::string csv_header(long riff_size, int channels, long samplerate, long bytepersec, int blockalign,
                       long data_size) {
  auto n = [](long v) { return std::to_string(v); };
  return n(1179011410) + ",←固定（“RIFF”のunsigned long int変数代入値）\n" + n(riff_size) +
         ",←dataサイズ+36[byte]\n" + n(1163280727) + ",←固定（“WAVE”のunsigned long int変数代入値）\n" +
         n(544501094) + ",←固定（“fmt ”のunsigned long int変数代入値）\n" +
         "16,←次からこのチャンクのバイト数[byte]\n1,←1はリニアPCMであることを示す\n" + n(channels) +
         ",←チャンネル数　モノラル:1 ステレオ:2\n" + n(samplerate) + ",←サンプルレート[Hz]\n" + n(bytepersec) +
         ",←１秒間当たりのバイト数[byte/sec]\n" + n(blockalign) +
         ",←チャンネル数×１サンプル当たりのバイト数[byte]\n16,←1サンプル当たりのビット数[bit]\n" +
         n(1635017060) + ",←固定（“data”のunsigned long int変数代入値）\n" + n(data_size) +
         ",←dataサイズ[byte]\n";
}
inline std::string mono_header(long data_size) { return csv_header(36 + data_size, 1, 44100, 88200, 2, data_size); }

// The canonical mono file of three samples: 0, -1104, 32767 (data bytes 00 00 B0 FB FF 7F).
inline const std::string mono3 = make_wav({}, sample_bytes({0, -1104, 32767}));
inline const std::string mono3_csv = mono_header(6) + "0\n-1104\n32767\n";
// Shift_JIS of a UTF-8 text, "\x01" standing for the byte 0xFF.
inline std::string bytes_of(const std::string& utf8) {
  std::string s = sjis(utf8);
  for (char& c : s) {
    if (c == '\x01') c = '\xFF';
  }
  return s;
}

}  // namespace testing_support
