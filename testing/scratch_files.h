// Scratch folders and whole files read and written, for the tests and the fuzz harness (the standard library
// alone).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

// The whole of a file; "" when it cannot be opened.
std::string read_file(const std::filesystem::path& path);
// Makes the file hold `bytes` and nothing else; throws std::runtime_error when they cannot all be written.
void write_file(const std::filesystem::path& path, std::string_view bytes);

// A fresh, empty folder, only its owner's, that is removed with everything in it when the object goes. Its name
// is `prefix`, a dash and six random characters; it is made in `base` (the system's folder for temporary files
// by default). Throws std::runtime_error when no folder can be made there.
class ScratchFolder {
 public:
  ScratchFolder() : ScratchFolder(std::filesystem::temp_directory_path()) {}
  explicit ScratchFolder(const std::filesystem::path& base, std::string_view prefix = "wavcsv-test");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
