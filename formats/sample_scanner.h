// The fast way through the common sample line: an optional minus, digits and a line end (LF, or CR LF), the
// number seven bytes at the most ("-123456" or "1234567"). Such a line is read from one eight-byte load, without a
// loop over its bytes, by the small steps below, each named for what it does (as fast_float names
// parse_eight_digits); the loops of sample_scanner.cpp read such lines two at a time. On a processor with AVX2
// the lines are found 64 bytes at a time instead and eight (or four) are read at once (sample_scanner_avx2.cpp); which
// lines that way takes is told by the masks of a window, below. Any other line is left to the general way of
// csv_reader.cpp.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "formats/csv_characters.h"
#include "platform/loop_form.h"
#include "streams/little_endian.h"

namespace wavcsv::scanner {

// The longest line the fast way takes: seven bytes of number and CR LF.
inline constexpr std::size_t longest_fast_line = 9;

// The tables of the fast way, together so that one register holds where they are.
struct FastLineTables {
  // What the first byte of a line says: a digit keeps the number as it is (0), a minus negates it (all
  // ones), any other byte sends the line to the general way (1).
  std::array<std::uint64_t, 256> sign;
  // The bytes of the line that hold digits: all but a minus.
  std::array<std::uint64_t, 256> keep;
  // x << (64 - 8 * bytes), times 2561 (256 * 10 + 1: each pair of digits becomes one number), in one product.
  std::array<std::uint64_t, 8> multiplier;
};

constexpr FastLineTables make_fast_line_tables() {
  FastLineTables t{};
  for (int c = 0; c < 256; ++c) {
    t.sign[c] = is_digit(c) ? 0 : c == '-' ? ~std::uint64_t{0} : 1;
    t.keep[c] = c == '-' ? ~std::uint64_t{0xFF} : ~std::uint64_t{0};
  }
  for (unsigned bytes = 1; bytes < 8; ++bytes) t.multiplier[bytes] = 2561ull << (64 - 8 * bytes);
  return t;
}
inline constexpr FastLineTables fast_line_tables = make_fast_line_tables();

// Eight bytes of a line with each digit turned into its value, 0 to 9 ('0' in every byte: XOR leaves a digit's
// value); any other byte stays above 9.
constexpr std::uint64_t digit_values(std::uint64_t bytes) { return bytes ^ 0x3030303030303030; }

// The number of bytes of the number that starts a line, from the line's digit_values: the bytes before the first
// one after the first byte that is no digit, 1 to 7 (the eighth byte counts as no digit, so that eight digits and
// more are left to the general way). The first byte must be a digit or a minus.
//
// A byte that is not a digit gets its high bit set in `values` (at 0x80 and above) or in `values` + 0x76 (from 10
// to 0x7F). XOR leaves no borrow between bytes, and a carry only starts at a byte that is not a digit, so every
// byte up to the first such byte after the first one is marked right. The eighth byte gets 0x80 and so always its
// high bit unless a carry reaches it, which only comes from a byte that has its own.
constexpr std::size_t number_length(std::uint64_t values) {
  constexpr std::uint64_t above_nine = 0x8076767676767676;
  constexpr std::uint64_t from_second_byte = 0x8080808080808000;  // the marks of all but the first byte
  auto end_bit = static_cast<unsigned>(std::countr_zero((values | (values + above_nine)) & from_second_byte));
  return end_bit >> 3;
}

// Whether a line end starts at `p`: LF, or CR LF when `crlf`.
template <bool crlf>
inline bool is_line_end(const std::uint8_t* p) {
  if constexpr (crlf) {
    return load_le16(p) == ('\n' << 8 | '\r');
  } else {
    return p[0] == '\n';
  }
}

// The value of the first `length` digit values of `digits` (a minus cleared to 0 by the `keep` table), exact in
// its low 16 bits. The digits go to the top bytes, most significant first (the shift is folded into the first
// multiplier, which makes each pair of digits one number), then every other byte holds a two-digit number: times
// 6553601 (65536 * 100 + 1) each pair of them becomes one four-digit number, and times 42949672960001
// (2^32 * 10000 + 1) the two of those become the whole value. Only the low 16 bits are wanted, so the last step
// needs no mask.
inline std::uint64_t value_of_digits(std::uint64_t digits, std::size_t length) {
  std::uint64_t v = (digits * fast_line_tables.multiplier[length]) >> 8;
  v = ((v & 0x00FF00FF00FF00FF) * 6553601) >> 16;
  return (v * 42949672960001) >> 32;
}

// `value` as the `sign` of the sign table says: negated for all ones (a minus), kept for 0.
constexpr std::uint32_t with_sign(std::uint64_t value, std::uint64_t sign) {
  return static_cast<std::uint32_t>((value ^ sign) - sign);
}

// The value of one fast line at `q`, or false when the line is not of that form; `q` moves past the line.
//
// Where a line starts depends on where the one before it ended, so that part is kept short: the line end is the
// first byte after the first one that is not a digit, found from one load; checking the line and adding up its
// digits do not hold up the next line.
template <bool crlf>
inline bool read_fast_line(const std::uint8_t*& q, std::uint32_t& sample) {
  const FastLineTables& t = fast_line_tables;
  const std::uint8_t* p = q;
  std::uint64_t x = digit_values(load_le64(p));
  std::uint64_t sign = t.sign[p[0]];
  std::size_t length = number_length(x);
  if (!is_line_end<crlf>(p + length)) return false;
  if (sign == 1) return false;  // the first byte is neither a digit nor the minus
  sample = with_sign(value_of_digits(x & t.keep[p[0]], length), sign);
  q = p + length + (crlf ? 2 : 1);
  return true;
}

// --- Windows of 64 bytes, for the AVX2 way ------------------------------------------------------------------

// The line ends of a window of 64 bytes, one bit a byte (bit i for the window's byte i): its LFs and its CRs.
struct WindowMasks {
  std::uint64_t lfs;
  std::uint64_t crs;
};

// The LFs of the lines that a window which starts at a line start ends as `crlf` says, up to the first LF that
// ends another way (an LF without its CR, for CR LF lines) or an empty line (a line end alone). Whether each of
// these lines is a fast line is told from its eight bytes (sample_scanner_avx2.cpp).
template <bool crlf>
constexpr std::uint64_t line_ends(const WindowMasks& m) {
  constexpr unsigned end = crlf ? 2 : 1;  // the bytes of a line end
  // The window starts after an LF.
  std::uint64_t stop = m.lfs & (m.lfs << end | std::uint64_t{1} << (end - 1));
  if constexpr (crlf) stop |= m.lfs & ~(m.crs << 1);
  return m.lfs & ((stop & (0 - stop)) - 1);
}

// Reads up to `n` fast lines from `p`, which has longest_fast_line * n bytes after it, and stores each sample low
// byte first at `out`. The lines that end as `crlf` says are read first; where they stop, the line that stopped
// them may end the other way, and the lines of that line end go on from there (`crlf` then says so). Stops
// before the first line that is not of either form. Returns the number of lines read; `p` moves past them.
// Takes the way of `form` (platform/loop_form.h): the AVX2 way, or the portable one of sample_scanner.cpp.
std::uint32_t read_fast_lines(platform::LoopForm form, const std::uint8_t*& p, std::uint8_t* out, std::uint32_t n,
                              bool& crlf);

#if WAVCSV_AVX2_BUILT
// The AVX2 way (sample_scanner_avx2.cpp) through lines that end as `crlf` says, as read_fast_lines takes them:
// from `p`, which has longest_fast_line * n bytes after it, up to `n` of them, stopped before the first line of
// another form. Returns the number of lines read; `p` moves past them.
template <bool crlf>
WAVCSV_TARGET_AVX2 std::uint32_t read_fast_lines_avx2(const std::uint8_t*& p, std::uint8_t* out, std::uint32_t n);

// For the tests, the steps of that way alone: the masks of the 64 bytes at `w`; the number of the lines of the
// window at `w` (after an LF) that that way takes at once, eight, four or fewer up to the first line that is no
// fast line; and
// the samples of four fast lines that end `ends` bytes on from `w` (each after an LF, all within the 64 bytes),
// stored low byte first at `out` (eight bytes).
WAVCSV_TARGET_AVX2 WindowMasks window_masks_avx2(const std::uint8_t* w);
WAVCSV_TARGET_AVX2 std::uint32_t fast_lines_of_window_avx2(const std::uint8_t* w, bool crlf);
WAVCSV_TARGET_AVX2 void store_four_lines_avx2(const std::uint8_t* w, const std::uint64_t (&ends)[4], bool crlf,
                                              std::uint8_t* out);
// The same for eight lines, stored at `out` (16 bytes); returns the marks of the lines that are no fast line, eight
// bits a line (see store_eight_lines).
WAVCSV_TARGET_AVX2 std::uint64_t store_eight_lines_avx2(const std::uint8_t* w, const std::uint64_t (&ends)[8],
                                                        bool crlf, std::uint8_t* out);
#endif

}  // namespace wavcsv::scanner
