// Writes a benchmark input: a stereo 16-bit PCM WAV at 44100 Hz with the canonical 44-byte header.
//
//   make_wav noise|sine SAMPLES OUT.wav [SEED]
//
// SAMPLES counts 16-bit samples (both channels together), so the data chunk is 2 * SAMPLES bytes; it must be
// even. "noise" is uniform white noise over the whole 16-bit range from a seeded xorshift64* generator, the
// same bytes for the same seed on every machine. "sine" is a quiet 441 Hz tone of amplitude 100, the right
// channel a quarter period behind the left.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testing/wav_builder.h"

namespace {

using testing_support::put_le;

constexpr std::uint32_t rate = 44100;
constexpr std::uint16_t channels = 2;

int usage() {
  std::fputs("usage: make_wav noise|sine SAMPLES OUT.wav [SEED]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) return usage();
  bool noise = std::strcmp(argv[1], "noise") == 0;
  if (!noise && std::strcmp(argv[1], "sine") != 0) return usage();
  char* end = nullptr;
  unsigned long long samples = std::strtoull(argv[2], &end, 10);
  if (*end != '\0' || samples % channels != 0 || samples > 0x7FFFFFF0ull / 2) return usage();
  std::uint64_t state = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 20241222;
  if (state == 0) state = 1;

  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  std::string header = testing_support::wav_header({.channels = channels, .samplerate = rate}, samples * 2);
  std::fwrite(header.data(), 1, header.size(), out);

  constexpr std::size_t frames_per_block = 1 << 16;
  std::string block;
  block.reserve(frames_per_block * channels * 2);
  const double step = 2.0 * 3.14159265358979323846 * 441.0 / rate;
  std::uint64_t frame = 0;
  const std::uint64_t frames = samples / channels;
  while (frame < frames) {
    std::size_t n = frames - frame < frames_per_block ? static_cast<std::size_t>(frames - frame) : frames_per_block;
    block.clear();
    for (std::size_t i = 0; i < n; ++i, ++frame) {
      if (noise) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        std::uint64_t r = state * 0x2545F4914F6CDD1Dull;
        put_le(block, r >> 32, 4);
      } else {
        double phase = step * static_cast<double>(frame % 100);  // 441 Hz repeats every 100 frames
        put_le(block, static_cast<std::uint16_t>(std::lround(100.0 * std::sin(phase))), 2);
        put_le(block, static_cast<std::uint16_t>(std::lround(100.0 * std::sin(phase - 3.14159265358979323846 / 2))), 2);
      }
    }
    std::fwrite(block.data(), 1, block.size(), out);
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
