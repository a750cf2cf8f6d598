// The file source's look at its first bytes and its switch to reading bytes as they are.
#include "streams/byte_source.h"

#include <algorithm>

#include "platform/encoding_platform.h"

namespace wavcsv {

void FileSource::read_rest_as_bytes(std::size_t consumed) {
  platform::read_rest_as_bytes(file_, static_cast<long>(consumed));
}

std::span<const std::uint8_t> FileSource::look_at_start(std::size_t n) {
  bool read_again = false;
  looked_size_ = platform::read_first_bytes(file_, looked_, std::min(n, look_capacity), read_again);
  ahead_next_ = 0;
  ahead_end_ = read_again ? 0 : looked_size_;
  return {looked_, looked_size_};
}

std::size_t FileSource::read_after_look(std::uint8_t* out, std::size_t n) {
  std::size_t held = std::min(n, ahead_end_ - ahead_next_);
  std::memcpy(out, looked_ + ahead_next_, held);
  ahead_next_ += held;
  return held + (n > held ? std::fread(out + held, 1, n - held, file_) : 0);
}

}  // namespace wavcsv
