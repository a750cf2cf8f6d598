// Runs of ASCII in a UTF-16 stream on a processor with AVX2: 32 units at a time.
#include "text/utf16_decoder.h"

#if WAVCSV_AVX2_BUILT

#include <immintrin.h>

namespace wavcsv {

namespace {

// Packs `pairs` pairs of vectors of units (32 units a pair) at `in` to their low bytes at `out`, when they are all
// ASCII: false, and nothing stored, when one is not. Every vector is loaded before the first store, so `out` may
// be `in` itself.
template <bool big_endian, std::size_t pairs>
WAVCSV_TARGET_AVX2 inline bool pack_ascii_pairs(const std::uint8_t* in, std::uint8_t* out) {
  const __m256i beyond_ascii = _mm256_set1_epi16(static_cast<short>(big_endian ? 0x80FF : 0xFF80));
  __m256i v[2 * pairs];
  __m256i all = _mm256_setzero_si256();
  for (std::size_t k = 0; k < 2 * pairs; ++k) {
    v[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32 * k));
    all = _mm256_or_si256(all, v[k]);
  }
  if (!_mm256_testz_si256(all, beyond_ascii)) return false;
  for (std::size_t k = 0; k < pairs; ++k) {
    __m256i a = v[2 * k];
    __m256i b = v[2 * k + 1];
    if constexpr (big_endian) {
      a = _mm256_srli_epi16(a, 8);
      b = _mm256_srli_epi16(b, 8);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * k),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8));
  }
  return true;
}

}  // namespace

// Each unit of ASCII is 0 to 0x7F: none of the bits of 0xFF80 set. Its low byte is the first of the unit's two, or
// with the high byte first the second, which a shift of each unit moves down. Packing two vectors of units to
// bytes interleaves their halves; a permutation of the four quarters puts them back in order.
template <bool big_endian>
WAVCSV_TARGET_AVX2 std::size_t pack_ascii_units_avx2(const std::uint8_t* in, std::size_t units, std::uint8_t* out) {
  std::size_t i = 0;
  // 128 units a turn while they are all ASCII, then 32; a turn starts at `last` at the latest.
  if (units >= 128) {
    const std::size_t last = units - 128;
    while (i <= last && pack_ascii_pairs<big_endian, 4>(in + 2 * i, out + i)) i += 128;
  }
  while (units - i >= 32 && pack_ascii_pairs<big_endian, 1>(in + 2 * i, out + i)) i += 32;
  return i;
}

template std::size_t pack_ascii_units_avx2<false>(const std::uint8_t*, std::size_t, std::uint8_t*);
template std::size_t pack_ascii_units_avx2<true>(const std::uint8_t*, std::size_t, std::uint8_t*);

}  // namespace wavcsv

#endif
