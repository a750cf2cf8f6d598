// Loads and stores of little-endian numbers at any address: one memcpy on a little-endian machine.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace wavcsv {

// Turns integers into bytes and back, with the lowest byte first except in load_be16. The
// machine's byte order picks the branch at compile time; the shifting branch gives the same result
// on other machines. memcpy, unlike a pointer cast, needs no alignment. Nothing checks lengths, so
// the caller must provide the full width at `p`.
inline std::uint16_t load_le16(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
  }
}

inline std::uint32_t load_le32(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else {
    // Each byte is widened to unsigned first: shifted as an int, a top byte of 0x80 or more would
    // reach the sign bit.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
  }
}

// The one big-endian load: a UTF-16 unit of a file that puts the high byte first.
inline std::uint16_t load_be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

inline std::uint64_t load_le64(const std::uint8_t* p) {
  std::uint64_t w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&w, p, 8);
  } else {
    // Shifts run up to 56, so the byte must be 64 bits wide beforehand.
    for (unsigned i = 0; i < 8; ++i) w |= std::uint64_t{p[i]} << (8 * i);
  }
  return w;
}

inline void store_le64(std::uint8_t* p, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 8);
  } else {
    for (unsigned i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

// Keeps only the low 16 bits of `v`: 0x12345 is stored as 45 23.
inline void store_le16(std::uint8_t* p, std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    auto s = static_cast<std::uint16_t>(v);
    std::memcpy(p, &s, 2);
  } else {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
  }
}

inline void store_le32(std::uint8_t* p, std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 4);
  } else {
    for (unsigned i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

}  // namespace wavcsv
