// The fast lines on a processor with AVX2: the line ends of 64 bytes found at once, four lines read at once.
#include "formats/sample_scanner.h"

#if WAVCSV_AVX2_BUILT

#include <immintrin.h>

namespace wavcsv::scanner {
namespace {

// The bit mask of the bytes of `low` and then `high` that have their high bit set.
WAVCSV_TARGET_AVX2 inline std::uint64_t byte_marks(__m256i low, __m256i high) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low))} |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

WAVCSV_TARGET_AVX2 inline std::uint64_t bytes_equal(__m256i low, __m256i high, char c) {
  const __m256i v = _mm256_set1_epi8(c);
  return byte_marks(_mm256_cmpeq_epi8(low, v), _mm256_cmpeq_epi8(high, v));
}

// The line ends of the 64 bytes at `w`.
WAVCSV_TARGET_AVX2 inline WindowMasks window_masks(const std::uint8_t* w) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 32));
  return {bytes_equal(low, high, '\n'), bytes_equal(low, high, '\r')};
}

// The line ends of the window at `w`, as line_ends gives them from its masks. Lines that end in CR LF are told
// apart without the mask of the CRs where every LF of the window comes after a CR (the bytes one before the
// window's, compared at once): then only an empty line stops them. `w` has a byte before it, the LF that ends the
// line before the window.
template <bool crlf>
WAVCSV_TARGET_AVX2 inline std::uint64_t window_line_ends(const std::uint8_t* w) {
  if constexpr (crlf) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 32));
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf_low = _mm256_cmpeq_epi8(low, lf);
    const __m256i lf_high = _mm256_cmpeq_epi8(high, lf);
    const __m256i after_cr_low = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(w - 1)), cr);
    const __m256i after_cr_high = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 31)), cr);
    const __m256i bare =
        _mm256_or_si256(_mm256_andnot_si256(after_cr_low, lf_low), _mm256_andnot_si256(after_cr_high, lf_high));
    if (!_mm256_testz_si256(bare, bare)) [[unlikely]] {
      return line_ends<true>(window_masks(w));
    }
    const std::uint64_t lfs = byte_marks(lf_low, lf_high);
    const std::uint64_t stop = lfs & (lfs << 2 | 2);
    return lfs & ((stop & (0 - stop)) - 1);
  } else {
    return line_ends<false>(window_masks(w));
  }
}

// The next `count` line ends of `lfs`, which loses them.
template <std::size_t count>
WAVCSV_TARGET_AVX2 inline void take_ends(std::uint64_t& lfs, std::uint64_t* ends) {
  for (std::size_t k = 0; k < count; ++k) {
    ends[k] = _tzcnt_u64(lfs);
    lfs = _blsr_u64(lfs);
  }
}

// The eight bytes before each of four line ends, `ends` bytes on from `w`: each lane holds a
// line and below it the LF before it, turned round in the lane, the line's last number byte first, so that the LF
// before the line is the first LF of the lane.
template <bool crlf>
WAVCSV_TARGET_AVX2 inline __m256i turned_lanes(const std::uint8_t* w, const std::uint64_t* ends) {
  constexpr unsigned back = crlf ? 9 : 8;  // from a line's LF to the start of its eight bytes
  const __m128i first = _mm_insert_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + ends[0] - back)),
                                         static_cast<long long>(load_le64(w + ends[1] - back)), 1);
  const __m128i second = _mm_insert_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + ends[2] - back)),
                                          static_cast<long long>(load_le64(w + ends[3] - back)), 1);
  const __m256i turned = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,  //
                                          7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1), turned);
}

// The number of each lane of turned_lanes in two halves, negated: the low four digits in the lane's low 32 bits, the
// three above them in its high 32 bits (to be joined as the low half plus the high half times 10000). `positive` gets
// all ones for a lane without a minus.
//   - the LF before the line and all after it are cleared by setting every bit from its lowest one on (x | -x), and
//     so is the minus, which marks the line negative;
//   - the lane's eight digit values become the two halves by products of neighbours: times 1 and 10 for pairs of
//     bytes, times 1 and 100 for pairs of those. The first products have negated weights, so the halves come out
//     negated; a line without a minus negates its number back.
//
// `odd` gets the high bit set in some byte of each lane that holds no fast line: a line holds digits, after a
// minus or not, one to seven bytes, the LF before it in its lane. So a lane is odd when a byte before its first LF
// is no digit (0x76 more than a digit's value has its high bit clear; that of any other byte is set, saturated)
// and not the minus right before that LF, or when it has no LF at all (eight bytes or more). An empty line, whose
// lane starts with its LF, is not told here (line_ends leaves it out).
WAVCSV_TARGET_AVX2 inline __m256i negated_halves(__m256i x, __m256i& positive, __m256i& odd) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lf = _mm256_cmpeq_epi8(x, _mm256_set1_epi8('\n'));
  const __m256i before = _mm256_or_si256(lf, _mm256_sub_epi64(zero, lf));
  const __m256i minus = _mm256_cmpeq_epi8(x, _mm256_set1_epi8('-'));
  const __m256i values = _mm256_xor_si256(x, _mm256_set1_epi8('0'));
  const __m256i digits = _mm256_andnot_si256(_mm256_or_si256(before, minus), values);
  positive = _mm256_cmpeq_epi64(_mm256_andnot_si256(before, minus), zero);
  // The bytes that are no digit, less those after the first LF and the minus right before it; and lanes without LF.
  const __m256i allowed = _mm256_or_si256(before, _mm256_and_si256(minus, _mm256_srli_epi64(before, 8)));
  odd = _mm256_or_si256(_mm256_andnot_si256(allowed, _mm256_adds_epu8(values, _mm256_set1_epi8(0x76))),
                        _mm256_cmpeq_epi64(before, zero));
  const __m256i v = _mm256_maddubs_epi16(digits, _mm256_set1_epi16(static_cast<short>(0xF6FF)));  // -1, -10
  return _mm256_madd_epi16(v, _mm256_set1_epi32(0x00640001));                                     // 1, 100
}

// The numbers of eight lanes of negated_halves, `a` and then `b`, each the low two bytes of its number: the halves
// (each fits in 16 bits) packed side by side, so that one product of each pair of them by 1 and 10000 makes the
// numbers, in the order a0 a1 b0 b1 | a2 a3 b2 b3; the signs packed in the same way, and the quarters put back in
// the order of the lines.
WAVCSV_TARGET_AVX2 inline __m128i low_bytes_of_eight(__m256i a, __m256i positive_a, __m256i b, __m256i positive_b) {
  const __m256i positive = _mm256_packs_epi32(positive_a, positive_b);
  __m256i v = _mm256_madd_epi16(_mm256_packs_epi32(a, b), _mm256_set1_epi32(10000 << 16 | 1));
  v = _mm256_sub_epi32(_mm256_xor_si256(v, positive), positive);
  const __m256i low_bytes = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                             0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  v = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, low_bytes), _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0));
  return _mm256_castsi256_si128(v);
}

// The samples of four fast lines that end `ends` bytes on from `w`, each read from the eight bytes before its line
// end (turned_lanes), stored low byte first at `out` (eight bytes). The four lanes go as both halves of eight.
template <bool crlf>
WAVCSV_TARGET_AVX2 inline void store_four_lines(const std::uint8_t* w, const std::uint64_t* ends, std::uint8_t* out) {
  __m256i positive;
  __m256i odd;
  const __m256i v = negated_halves(turned_lanes<crlf>(w, ends), positive, odd);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), low_bytes_of_eight(v, positive, v, positive));
}

// The samples of eight lines, as store_four_lines four (16 bytes). Returns the marks of the lines that are no fast
// line, eight bits a line (some of bits 8 * k to 8 * k + 7 on for line k); their samples are stored all the same.
template <bool crlf>
WAVCSV_TARGET_AVX2 inline std::uint64_t store_eight_lines(const std::uint8_t* w, const std::uint64_t* ends,
                                                          std::uint8_t* out) {
  __m256i positive_a;
  __m256i positive_b;
  __m256i odd_a;
  __m256i odd_b;
  const __m256i a = negated_halves(turned_lanes<crlf>(w, ends), positive_a, odd_a);
  const __m256i b = negated_halves(turned_lanes<crlf>(w, ends + 4), positive_b, odd_b);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low_bytes_of_eight(a, positive_a, b, positive_b));
  return byte_marks(odd_a, odd_b);
}

// The lines read from a window, and where the line after them starts.
struct LinesRead {
  std::uint32_t lines;
  std::uint64_t next;
};

// The first lines of the window at `w` (after an LF) read at once, eight of them when there are, else four, up to
// the first that is no fast line; `lfs` the line ends that line_ends gives, at least four. The lines beyond those
// (ends of lines not taken, or 64 where the window has no more LFs: their eight bytes are still in the window) are
// stored too, to be written over. Returns the number of lines read; `next` gets where the line after them starts.
//
// Where a line is no fast line (rare), the number read and `next` are found again from the line ends `all` and the
// marks `odd`, out of the way of the common case.
[[gnu::noinline, gnu::cold]] WAVCSV_TARGET_AVX2 LinesRead lines_before_odd(std::uint64_t all, std::uint64_t odd) {
  const auto read = static_cast<std::uint32_t>(_tzcnt_u64(odd)) / 8;
  for (std::uint32_t k = 1; k < read; ++k) all = _blsr_u64(all);
  return {read, read > 0 ? _tzcnt_u64(all) + 1 : 0};
}

template <bool crlf>
WAVCSV_TARGET_AVX2 inline std::uint32_t read_window(const std::uint8_t* w, std::uint64_t lfs, std::uint8_t* out,
                                                    std::uint64_t& next) {
  const bool eight = _mm_popcnt_u64(lfs) >= 8;
  const std::uint64_t all = lfs;
  std::uint64_t ends[8];
  take_ends<8>(lfs, ends);
  std::uint64_t odd = store_eight_lines<crlf>(w, ends, out);
  const std::uint64_t last = eight ? ends[7] : ends[3];
  if (!eight) odd &= 0xFFFFFFFF;
  if (odd != 0) [[unlikely]] {
    const LinesRead read = lines_before_odd(all, odd);
    next = read.next;
    return read.lines;
  }
  next = last + 1;
  return eight ? 8 : 4;
}

}  // namespace

template <bool crlf>
WAVCSV_TARGET_AVX2 std::uint32_t read_fast_lines_avx2(const std::uint8_t*& p, std::uint8_t* out, std::uint32_t n) {
  const std::uint8_t* const first = p;
  const std::uint8_t* q = p;
  std::uint8_t* o = out;
  std::uint32_t left = n;
  std::uint32_t sample = 0;
  // The lanes look eight bytes back from a line's end: the first lines one after the other, until that stays
  // inside the bytes given.
  while (q - first < 8 && left > 0 && read_fast_line<crlf>(q, sample)) {
    store_le16(o, sample);
    o += 2;
    --left;
  }
  // A window's 64 bytes are no more than the 9 * 32 the caller gives. Its first eight or four lines are read, and the
  // next window starts after them, so that a window takes the same steps whatever the length of its lines.
  if (q - first >= 8) {
    while (left >= 32) {
      const std::uint64_t lfs = window_line_ends<crlf>(q);
      if (_mm_popcnt_u64(lfs) < 4) break;
      std::uint64_t next = 0;
      const std::uint32_t got = read_window<crlf>(q, lfs, o, next);
      q += next;
      o += 2 * got;
      left -= got;
      if (got < 4) break;
    }
  }
  // The rest, and a window the vectors leave, one line after the other.
  while (left > 0 && read_fast_line<crlf>(q, sample)) {
    store_le16(o, sample);
    o += 2;
    --left;
  }
  p = q;
  return static_cast<std::uint32_t>((o - out) / 2);
}

template std::uint32_t read_fast_lines_avx2<false>(const std::uint8_t*&, std::uint8_t*, std::uint32_t);
template std::uint32_t read_fast_lines_avx2<true>(const std::uint8_t*&, std::uint8_t*, std::uint32_t);

WAVCSV_TARGET_AVX2 void store_four_lines_avx2(const std::uint8_t* w, const std::uint64_t (&ends)[4], bool crlf,
                                              std::uint8_t* out) {
  if (crlf) {
    store_four_lines<true>(w, ends, out);
  } else {
    store_four_lines<false>(w, ends, out);
  }
}

WAVCSV_TARGET_AVX2 std::uint64_t store_eight_lines_avx2(const std::uint8_t* w, const std::uint64_t (&ends)[8],
                                                        bool crlf, std::uint8_t* out) {
  return crlf ? store_eight_lines<true>(w, ends, out) : store_eight_lines<false>(w, ends, out);
}

WAVCSV_TARGET_AVX2 std::uint32_t fast_lines_of_window_avx2(const std::uint8_t* w, bool crlf) {
  std::uint8_t out[16];
  std::uint64_t next = 0;
  const std::uint64_t lfs = crlf ? window_line_ends<true>(w) : window_line_ends<false>(w);
  if (_mm_popcnt_u64(lfs) < 4) return 0;
  return crlf ? read_window<true>(w, lfs, out, next) : read_window<false>(w, lfs, out, next);
}

WAVCSV_TARGET_AVX2 WindowMasks window_masks_avx2(const std::uint8_t* w) { return window_masks(w); }

}  // namespace wavcsv::scanner

#endif
