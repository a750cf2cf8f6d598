// Decoding a UTF-16 stream to Shift_JIS.
#include "text/utf16_decoder.h"

#include <algorithm>
#include <cstring>

#include "streams/little_endian.h"
#include "text/code_page.h"
#include "text/code_points.h"

namespace wavcsv {
namespace {

// The UTF-16 unit at `p`, high byte first or low byte first.
inline std::uint32_t utf16_unit(const std::uint8_t* p, bool big_endian) {
  return big_endian ? load_be16(p) : load_le16(p);
}

// A unit that the code page encodes: not ASCII (copied as it is), not U+FEFF (dropped), not a surrogate (a '?').
constexpr bool encoded_by_code_page(std::uint32_t u) { return u >= 0x80 && !is_dropped(u) && !is_surrogate(u); }

}  // namespace

Utf16Decoder::Utf16Decoder(platform::LoopForm form)
    : form_(form), raw_(raw_size), text_(new std::uint8_t[2 * direct_room]), run_(new std::uint16_t[raw_size / 2]) {}

void Utf16Decoder::start(ByteSource& below, bool big_endian) {
  below_ = &below;
  big_endian_ = big_endian;
  ended_ = false;
  kept_ = 0;
  next_ = nullptr;
  text_end_ = nullptr;
}

std::size_t Utf16Decoder::read(std::uint8_t* out, std::size_t n) {
  std::size_t copied = 0;
  while (copied < n) {
    if (next_ == text_end_) {
      std::size_t length = 0;
      // A piece decodes to no more bytes than it has. Where a piece of some size has room, it is decoded straight
      // there; else a piece of about the room's size for ASCII goes through the text buffer. The pieces are whole
      // pages, so that the stream's reads stay on page boundaries.
      std::size_t room = n - copied;
      if (room >= direct_room) {
        std::size_t piece = std::min(raw_size, room / PageBuffer::page * PageBuffer::page);
        if (!decode_more(out + copied, piece, length)) break;
        copied += length;
        continue;
      }
      if (!decode_more(text_.get(), 2 * direct_room, length)) break;
      next_ = text_.get();
      text_end_ = text_.get() + length;
    }
    std::size_t k = std::min(n - copied, static_cast<std::size_t>(text_end_ - next_));
    std::memcpy(out + copied, next_, k);
    next_ += k;
    copied += k;
  }
  return copied;
}

// Decodes the next piece of the stream, `piece` bytes (at most raw_size, more than the bytes kept) or fewer at its
// end, at `text`, which has room for them; its length to `length`; false at the end of the stream. The piece may
// decode to nothing (a run of U+FEFF).
bool Utf16Decoder::decode_more(std::uint8_t* text, std::size_t piece, std::size_t& length) {
  if (ended_) return false;
  std::size_t wanted = piece - kept_;
  std::uint8_t* raw = raw_.get();
  std::size_t got = below_->read(raw + kept_, wanted);
  std::size_t have = kept_ + got;
  ended_ = got < wanted;
  std::size_t used = 0;
  length = decode_units(raw, have, ended_, text, used);
  kept_ = have - used;
  std::memmove(raw, raw + used, kept_);
  return length > 0 || !ended_;
}

// Decodes the whole units of the `have` bytes at `raw` (at most raw_size) to `text`, which may be `raw` itself:
// the text is written behind the units still to be read. A first surrogate at their end waits for the unit after
// it, and an odd last byte for its second byte, unless the stream has `ended`: then the odd byte is one `?`.
// Returns the length of the text; `used` gets the number of bytes decoded.
std::size_t Utf16Decoder::decode_units(const std::uint8_t* raw, std::size_t have, bool ended, std::uint8_t* text,
                                       std::size_t& used) {
  std::size_t units = have / 2;
  if (!ended && units > 0 && is_first_surrogate(utf16_unit(raw + 2 * units - 2, big_endian_))) --units;
  std::size_t length = decode(raw, units, text);
  used = 2 * units;
  if (ended && have - used == 1) {
    text[length++] = '?';
    used = have;
  }
  return length;
}

std::size_t Utf16Decoder::decode(const std::uint8_t* in, std::size_t units, std::uint8_t* out) {
  const bool big = big_endian_;
  auto unit = [in, big](std::size_t i) -> std::uint32_t { return utf16_unit(in + 2 * i, big); };
  std::uint8_t* o = out;
  std::size_t i = 0;
#if WAVCSV_AVX2_BUILT
  const bool avx2 = form_ == platform::LoopForm::avx2;
#endif
  while (i < units) {
#if WAVCSV_AVX2_BUILT
    if (avx2) {
      std::size_t packed = big ? pack_ascii_units_avx2<true>(in + 2 * i, units - i, o)
                               : pack_ascii_units_avx2<false>(in + 2 * i, units - i, o);
      i += packed;
      o += packed;
    }
#endif
    // Eight ASCII characters at a time: the common case of a sample line.
    while (i + 8 <= units) {
      std::uint64_t a = load_le64(in + 2 * i);
      std::uint64_t b = load_le64(in + 2 * i + 8);
      if (big) {
        a = (a >> 8 & 0x00FF00FF00FF00FF) | (a & 0x00FF00FF00FF00FF) << 8;
        b = (b >> 8 & 0x00FF00FF00FF00FF) | (b & 0x00FF00FF00FF00FF) << 8;
      }
      if (((a | b) & 0xFF80FF80FF80FF80) != 0) break;
      // The low byte of each unit, packed: four to a half, in order.
      a = (a | a >> 8) & 0x0000FFFF0000FFFF;
      b = (b | b >> 8) & 0x0000FFFF0000FFFF;
      a = (a | a >> 16) & 0xFFFFFFFF;
      b = (b | b >> 16) & 0xFFFFFFFF;
      store_le64(o, a | b << 32);
      o += 8;
      i += 8;
    }
    if (i == units) break;
    std::uint32_t u = unit(i);
    if (u < 0x80) {
      *o++ = static_cast<std::uint8_t>(u);
      ++i;
    } else if (is_dropped(u)) {
      ++i;
    } else if (is_surrogate(u)) {
      i += is_first_surrogate(u) && i + 1 < units && is_second_surrogate(unit(i + 1)) ? 2 : 1;
      *o++ = '?';
    } else {
      std::size_t n = 0;
      while (i < units && encoded_by_code_page(u = unit(i))) {
        run_[n++] = static_cast<std::uint16_t>(u);
        ++i;
      }
      o += encode_cp932(run_.get(), n, reinterpret_cast<char*>(o));
    }
  }
  return static_cast<std::size_t>(o - out);
}

}  // namespace wavcsv
