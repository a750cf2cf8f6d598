// Runs of ASCII in a UTF-16 stream on a processor with AVX2: 32 units at a time.
#include "text/utf16_decoder.h"

#if WAVCSV_AVX2_BUILT

#include <immintrin.h>

namespace wavcsv {

// Each unit of ASCII is 0 to 0x7F: none of the bits of 0xFF80 set. Its low byte is the first of the unit's two, or
// with the high byte first the second, which a shift of each unit moves down. Packing two vectors of units to
// bytes interleaves their halves; a permutation of the four quarters puts them back in order.
template <bool big_endian>
WAVCSV_TARGET_AVX2 std::size_t pack_ascii_units_avx2(const std::uint8_t* in, std::size_t units, std::uint8_t* out) {
  const __m256i beyond_ascii = _mm256_set1_epi16(static_cast<short>(big_endian ? 0x80FF : 0xFF80));
  std::size_t i = 0;
  // 64 units a turn while they are all ASCII, then 32.
  for (; units - i >= 64; i += 64) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i + 32));
    __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i + 64));
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i + 96));
    if (!_mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d)), beyond_ascii)) break;
    if constexpr (big_endian) {
      a = _mm256_srli_epi16(a, 8);
      b = _mm256_srli_epi16(b, 8);
      c = _mm256_srli_epi16(c, 8);
      d = _mm256_srli_epi16(d, 8);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 32),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(c, d), 0xD8));
  }
  for (; units - i >= 32; i += 32) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i + 32));
    if (!_mm256_testz_si256(_mm256_or_si256(a, b), beyond_ascii)) break;
    if constexpr (big_endian) {
      a = _mm256_srli_epi16(a, 8);
      b = _mm256_srli_epi16(b, 8);
    }
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
  }
  return i;
}

template std::size_t pack_ascii_units_avx2<false>(const std::uint8_t*, std::size_t, std::uint8_t*);
template std::size_t pack_ascii_units_avx2<true>(const std::uint8_t*, std::size_t, std::uint8_t*);

}  // namespace wavcsv

#endif
