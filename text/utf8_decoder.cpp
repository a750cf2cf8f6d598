// Decoding a UTF-8 stream to Shift_JIS.
#include "text/utf8_decoder.h"

#include <algorithm>
#include <cstring>

#include "streams/little_endian.h"
#include "text/code_page.h"
#include "text/code_points.h"

namespace wavcsv {
namespace {

// The number of bytes before a sequence that is cut at the end of the `n` bytes at `in` (all `n` when none is).
std::size_t before_cut_sequence(const std::uint8_t* in, std::size_t n) {
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    std::uint8_t b = in[n - back];
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: the sequence starts further back
    std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return length > back ? n - back : n;
  }
  return n;
}

// Decodes the `n` bytes at `in` to Shift_JIS at `out`, which may be `in` itself: the text is written behind the
// bytes still to be read. Returns the length of the text. A sequence cut at the end becomes `?`s.
std::size_t decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  constexpr std::size_t run_size = 256;
  std::uint16_t run[run_size];  // characters on their way to the code page
  std::size_t in_run = 0;
  std::uint8_t* o = out;
  // The characters of a run take at least two bytes each in UTF-8 and at most two in Shift_JIS.
  auto hand_on_run = [&] {
    o += encode_cp932(run, in_run, reinterpret_cast<char*>(o));
    in_run = 0;
  };
  std::size_t i = 0;
  while (i < n) {
    // A run of ASCII, most often sample lines: 32 bytes at a time, then 8, then one by one. It is moved only once
    // the text has fallen behind the bytes.
    std::size_t start = i;
    constexpr std::uint64_t high_bits = 0x8080808080808080;
    while (i + 32 <= n &&
           ((load_le64(in + i) | load_le64(in + i + 8) | load_le64(in + i + 16) | load_le64(in + i + 24)) &
            high_bits) == 0)
      i += 32;
    while (i + 8 <= n && (load_le64(in + i) & high_bits) == 0) i += 8;
    while (i < n && in[i] < 0x80) ++i;
    if (o != in + start) std::memmove(o, in + start, i - start);
    o += i - start;
    while (i < n && in[i] >= 0x80) {
      std::uint32_t c = 0;
      std::size_t length = utf8_sequence(in + i, n - i, c);
      if (length == 0 || is_beyond_code_page(c)) {
        hand_on_run();
        *o++ = '?';
        i += length == 0 ? 1 : length;
      } else {
        if (!is_dropped(c)) run[in_run++] = static_cast<std::uint16_t>(c);
        if (in_run == run_size) hand_on_run();
        i += length;
      }
    }
    hand_on_run();
  }
  return static_cast<std::size_t>(o - out);
}

}  // namespace

Utf8Decoder::Utf8Decoder() : raw_(raw_size) {}

void Utf8Decoder::start(ByteSource& below) {
  below_ = &below;
  ended_ = false;
  kept_length_ = 0;
  next_ = nullptr;
  text_end_ = nullptr;
}

// Decodes in place all but a sequence cut at the end of the bytes, unless the stream has ended; that sequence is
// kept for the next read.
std::size_t Utf8Decoder::decode_keeping_cut(std::uint8_t* bytes, std::size_t n) {
  std::size_t whole = ended_ ? n : before_cut_sequence(bytes, n);
  kept_length_ = n - whole;
  std::memcpy(kept_, bytes + whole, kept_length_);
  return decode(bytes, whole, bytes);
}

// Reads the bytes after the kept ones into the `room` bytes at `out` and decodes them there.
std::size_t Utf8Decoder::read_and_decode(std::uint8_t* out, std::size_t room) {
  std::size_t kept = kept_length_;
  std::memcpy(out, kept_, kept);
  std::size_t got = below_->read(out + kept, room - kept);
  ended_ = got < room - kept;
  return decode_keeping_cut(out, kept + got);
}

std::size_t Utf8Decoder::read(std::uint8_t* out, std::size_t n) {
  std::size_t copied = 0;
  while (copied < n) {
    if (next_ == text_end_) {
      if (ended_) break;
      // Room for a page or more: decoded where it is read. Less: through the decoder's own page.
      if (n - copied >= raw_size) {
        copied += read_and_decode(out + copied, n - copied);
      } else {
        next_ = raw_.get();
        text_end_ = next_ + read_and_decode(raw_.get(), raw_size);
      }
      continue;
    }
    std::size_t k = std::min(n - copied, static_cast<std::size_t>(text_end_ - next_));
    std::memcpy(out + copied, next_, k);
    next_ += k;
    copied += k;
  }
  return copied;
}

}  // namespace wavcsv
