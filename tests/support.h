// Helpers shared by the tests: Shift_JIS expectations, scratch folders, files and WAV fixtures (wav_builder.h).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "wav_builder.h"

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

// Every LF turned into CR LF when the programs under test write text streams the Windows way
// (WAVCSV_TEXT_CRLF=1 in the environment); the bytes unchanged otherwise.
std::string text_form(std::string_view bytes);

}  // namespace testing_support
