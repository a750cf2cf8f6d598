// A UTF-16 stream read as Shift_JIS, by the rules of code_points.h (a UTF-8 one in utf8_decoder.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/loop_form.h"
#include "streams/byte_io.h"
#include "streams/byte_source.h"

namespace wavcsv {

// The UTF-16 text of the source below it (the mark already taken) as Shift_JIS. A surrogate that is not half of
// a pair, a pair and an odd last byte each become one `?`.
class Utf16Decoder final : public ByteSource {
 public:
  // Runs of ASCII are packed by the kernel of `form`.
  explicit Utf16Decoder(platform::LoopForm form);
  // Reads `below` from here on, its buffers kept: a decoder serves one input after another.
  void start(ByteSource& below, bool big_endian);

  std::size_t read(std::uint8_t* out, std::size_t n) override;

 private:
  static constexpr std::size_t raw_size = std::size_t{1} << 18;
  // A read with room for this many bytes or more is decoded straight into that room.
  static constexpr std::size_t direct_room = PageBuffer::page;

  bool decode_more(std::uint8_t* text, std::size_t piece, std::size_t& length);
  std::size_t decode_units(const std::uint8_t* raw, std::size_t have, bool ended, std::uint8_t* text,
                           std::size_t& used);
  std::size_t decode(const std::uint8_t* in, std::size_t units, std::uint8_t* out);

  platform::LoopForm form_;
  ByteSource* below_ = nullptr;
  bool big_endian_ = false;
  bool ended_ = false;
  std::size_t kept_ = 0;  // raw bytes carried over to the next read: an odd byte, or a first surrogate
  PageBuffer raw_;
  std::unique_ptr<std::uint8_t[]> text_;  // Shift_JIS of a piece for a read with little room
  std::unique_ptr<std::uint16_t[]> run_;  // characters on their way to the code page
  const std::uint8_t* next_ = nullptr;
  const std::uint8_t* text_end_ = nullptr;
};

#if WAVCSV_AVX2_BUILT
// The AVX2 way through runs of ASCII (utf16_decoder_avx2.cpp): the `units` at `in` (low byte first, or high byte
// first when `big_endian`) as their low bytes at `out`, which may be `in` itself or lie before it, 128 units at a
// time and then 32, up to the first 32 that hold a unit beyond ASCII. Returns the number of units packed.
template <bool big_endian>
WAVCSV_TARGET_AVX2 std::size_t pack_ascii_units_avx2(const std::uint8_t* in, std::size_t units, std::uint8_t* out);
#endif

}  // namespace wavcsv
