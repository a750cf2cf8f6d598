// Scratch folders and whole files read and written, with the C library's streams and std::filesystem.
#include "testing/scratch_files.h"

#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>

namespace testing_support {

std::string read_file(const std::filesystem::path& path) {
  std::string bytes;
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  if (f == nullptr) return bytes;
  char block[1 << 16];
  // Each pass appends only the n bytes just read: a 70000-byte file comes as 65536 bytes, then
  // 4464.
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, n);
  std::fclose(f);
  return bytes;
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  // Empty input skips fwrite, since opening with "wb" has already emptied the file.
  bool written = f != nullptr && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  // fclose flushes what the stream still buffers, so a write error may show only here.
  if (f != nullptr && std::fclose(f) != 0) written = false;
  if (!written) throw std::runtime_error("cannot write " + path.string());
}

ScratchFolder::ScratchFolder(const std::filesystem::path& base, std::string_view prefix) {
  static const char letters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::random_device source;
  // sizeof counts the closing NUL: 63 - 2 = 61, the index of 'Z'.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(prefix);
    name += '-';
    for (int i = 0; i < 6; ++i) name += letters[pick(source)];
    std::error_code error;
    // create_directory makes the folder only when nothing of that name is there.
    if (std::filesystem::create_directory(base / name, error)) {
      std::filesystem::permissions(base / name, std::filesystem::perms::owner_all, error);
      if (!error) {
        path_ = base / name;
        return;
      }
      // The destructor does not run for a constructor that throws, so the folder is removed here.
      std::filesystem::remove(base / name, error);
      break;
    }
    // False without an error means the name is taken, and another is tried; a real error would
    // only repeat.
    if (error) break;
  }
  throw std::runtime_error("cannot make a scratch folder in " + base.string());
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload reports failures without throwing, which in a destructor would end the
  // program.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
