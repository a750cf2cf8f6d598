// A UTF-8 stream read as Shift_JIS, by the rules of code_points.h; a byte that starts no well-formed sequence
// becomes one `?`. No character takes more bytes in Shift_JIS than in UTF-8, so the text is decoded where it lies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "streams/byte_io.h"
#include "streams/byte_source.h"

namespace wavcsv {

// The UTF-8 text of the source below it as Shift_JIS.
class Utf8Decoder final : public ByteSource {
 public:
  Utf8Decoder();
  // Reads `below` from here on, its buffer kept: a decoder serves one input after another.
  void start(ByteSource& below);

  std::size_t read(std::uint8_t* out, std::size_t n) override;

 private:
  static constexpr std::size_t raw_size = PageBuffer::page;  // a read into less room than this goes through raw_
  static constexpr std::size_t longest_sequence = 4;

  std::size_t read_and_decode(std::uint8_t* out, std::size_t room);
  std::size_t decode_keeping_cut(std::uint8_t* bytes, std::size_t n);

  ByteSource* below_ = nullptr;
  bool ended_ = false;
  std::uint8_t kept_[longest_sequence - 1] = {};  // the start of a sequence cut at the end of the last read
  std::size_t kept_length_ = 0;
  PageBuffer raw_;
  const std::uint8_t* next_ = nullptr;  // the decoded text in raw_ not handed out yet
  const std::uint8_t* text_end_ = nullptr;
};

}  // namespace wavcsv
