// Helpers shared by the tests: Shift_JIS expectations, scratch folders, files and WAV fixtures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The Shift_JIS bytes of a UTF-8 text, converted by the C library's iconv (independently of the programs'
// own compiled literals).
std::string sjis(std::string_view utf8);
// A text converted from one encoding to another by iconv (names as iconv takes them, "UTF-16LE" and so on).
std::string recode(std::string_view text, const char* from, const char* to);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

// A fresh, empty folder that is removed with everything in it when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The header fields of a WAV fixture; the defaults make a canonical mono 16-bit 44100 Hz file.
struct WavFields {
  std::string riff = "RIFF";
  std::int64_t riff_size = -1;  // -1: 36 + data_size
  std::string type = "WAVE";
  std::string id = "fmt ";
  std::uint32_t format_size = 16;
  std::uint16_t format = 1;
  std::uint16_t channels = 1;
  std::uint32_t samplerate = 44100;
  std::int64_t bytepersec = -1;   // -1: samplerate * blockalign
  std::int64_t blockalign = -1;   // -1: channels * 2
  std::uint16_t bitswidth = 16;
  std::string data = "data";
  std::int64_t data_size = -1;    // -1: the number of data bytes given
};

// 44 header bytes by hand, little-endian, followed by `data` as it is.
std::string make_wav(const WavFields& fields, std::string_view data);
// Little-endian bytes of 16-bit samples.
std::string sample_bytes(const std::vector<int>& samples);

// Every LF turned into CR LF when the programs under test write text streams the Windows way
// (WAVCSV_TEXT_CRLF=1 in the environment); the bytes unchanged otherwise.
std::string text_form(std::string_view bytes);

}  // namespace testing_support
