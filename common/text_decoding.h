// Text that is not Shift_JIS, turned into Shift_JIS for the exchange-file reader: a UTF-16 file as a whole (a
// UTF-8 one in utf8_decoder.h), and the test of a UTF-8 sequence. ASCII stays as it is; any other character
// becomes its code page 932 bytes, or one `?` when the code page lacks it. U+FEFF (the byte order mark, or a
// zero-width no-break space inside the text) is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "byte_io.h"

namespace wavcsv {

// The length of the well-formed UTF-8 sequence that starts `bytes` (of `n` available), or 0 when none does;
// `code_point` gets its value.
std::size_t utf8_sequence(const std::uint8_t* bytes, std::size_t n, std::uint32_t& code_point);

// A UTF-16 stream read as Shift_JIS, the mark already taken. A surrogate that is not half of a pair, a pair
// (no character beyond U+FFFF is in the code page) and an odd last byte each become one `?`.
class Utf16Decoder {
 public:
  Utf16Decoder(std::FILE* file, bool big_endian);

  // Like fread: up to `n` bytes at `out`, fewer only at the end of the stream.
  std::size_t read(std::uint8_t* out, std::size_t n);

 private:
  static constexpr std::size_t raw_size = std::size_t{1} << 18;

  bool decode_more(std::uint8_t* text, std::size_t& length);
  std::size_t decode(const std::uint8_t* in, std::size_t units, std::uint8_t* out);

  std::FILE* file_;
  bool big_endian_;
  bool ended_ = false;
  std::size_t kept_ = 0;  // raw bytes carried over to the next read: an odd byte, or a first surrogate
  PageBuffer raw_;
  std::unique_ptr<std::uint8_t[]> text_;  // Shift_JIS, at most two bytes a unit, and one for an odd last byte
  std::unique_ptr<std::uint16_t[]> run_;  // characters on their way to the code page
  const std::uint8_t* next_ = nullptr;
  const std::uint8_t* text_end_ = nullptr;
};

}  // namespace wavcsv
