// The CRs of CR LF pairs dropped on a processor with AVX2: sixteen bytes at a time.
#include "text/text_mode.h"

#if WAVCSV_AVX2_BUILT

#include <immintrin.h>

#include <array>

namespace wavcsv {
namespace {

// For each set of the eight bytes of a word to drop (bit i: byte i), where the kept ones come from, in order:
// the shuffle that packs them at the word's start (0x80 puts a zero in the bytes after them).
constexpr std::array<std::uint64_t, 256> make_kept_order() {
  std::array<std::uint64_t, 256> order{};
  for (unsigned dropped = 0; dropped < 256; ++dropped) {
    std::uint64_t o = 0;
    unsigned at = 0;
    for (unsigned i = 0; i < 8; ++i) {
      if ((dropped >> i & 1) == 0) o |= std::uint64_t{i} << (8 * at++);
    }
    for (; at < 8; ++at) o |= std::uint64_t{0x80} << (8 * at);
    order[dropped] = o;
  }
  return order;
}

constexpr std::array<std::uint64_t, 256> kept_order = make_kept_order();

}  // namespace

// Each half of the sixteen bytes is packed by its own shuffle (those of the high half moved to its bytes), then
// stored where the kept bytes end; a store reaches no further than the sixteen bytes' own room.
WAVCSV_TARGET_AVX2 std::size_t drop_pair_crs_avx2(const std::uint8_t* bytes, std::size_t n, std::uint8_t*& kept) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i end_of_text = _mm_set1_epi8(0x1A);
  std::uint8_t* out = kept;
  std::size_t i = 0;
  for (; n - i >= 17; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, end_of_text)) != 0) break;
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
    const auto pairs =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(next, lf))));
    const unsigned low = pairs & 0xFF;
    const unsigned high = pairs >> 8;
    const __m128i order = _mm_set_epi64x(static_cast<long long>(kept_order[high] + 0x0808080808080808),
                                         static_cast<long long>(kept_order[low]));
    const __m128i packed = _mm_shuffle_epi8(v, order);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
    out += 8 - _mm_popcnt_u32(low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpackhi_epi64(packed, packed));
    out += 8 - _mm_popcnt_u32(high);
  }
  kept = out;
  return i;
}

}  // namespace wavcsv

#endif
