// Where a reader's bytes come from: a file, another reader, or a decoder or filter that reads one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

namespace wavcsv {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Like fread: up to `n` bytes at `out`, fewer only at the end of the source.
  virtual std::size_t read(std::uint8_t* out, std::size_t n) = 0;
};

// A C stream, read as its bytes stand: closed with the source, or left open for its owner (standard input,
// which the pause reads after the input's end).
class FileSource final : public ByteSource {
 public:
  FileSource() = default;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override { close(); }

  // Reads `file` from here on, and closes it unless `closes` is false.
  void take(std::FILE* file, bool closes) {
    close();
    file_ = file;
    closes_ = closes;
  }
  void close() {
    if (closes_ && file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    closes_ = false;
  }
  std::size_t read(std::uint8_t* out, std::size_t n) override {
    return file_ == nullptr ? 0 : platform::read_bytes(file_, out, n);
  }

 private:
  std::FILE* file_ = nullptr;
  bool closes_ = false;
};

}  // namespace wavcsv
