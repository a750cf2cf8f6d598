// Windows' text mode as a filter of the bytes of a text: each CR LF read as LF, and the text ended at its first
// 0x1A byte, as the C runtime there reads a disk file opened as text. The filter runs on every platform; which
// files are read through it is the platform's to say (platform.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/loop_form.h"
#include "streams/byte_io.h"
#include "streams/byte_source.h"

namespace wavcsv {

// How a file gives its text: its bytes as they stand, or as Windows' text mode reads them.
enum class FileForm : std::uint8_t { bytes, text_mode };

// The text of the reader below it as text mode reads it: a CR right before an LF is dropped, any other CR kept,
// and the first 0x1A byte ends the text. The bytes are taken where the reader holds them, so the input is read a
// block at a time however many CRs the text loses.
class TextModeFilter final : public ByteSource {
 public:
  // The CRs of CR LF pairs are dropped by the loop of `form`.
  explicit TextModeFilter(platform::LoopForm form = platform::LoopForm::portable) : form_(form) {}

  // Reads `below` from where it stands: a filter serves one input after another.
  void start(BlockReader& below);

  std::size_t read(std::uint8_t* out, std::size_t n) override;

 private:
  platform::LoopForm form_;
  BlockReader* below_ = nullptr;
  bool ended_ = false;  // at a 0x1A
};

#if WAVCSV_AVX2_BUILT
// The AVX2 way of dropping the CRs of CR LF pairs (text_mode_avx2.cpp): the `n` bytes at `bytes` sixteen at a time
// while the byte after the sixteen is among them too and the sixteen hold no 0x1A, their kept bytes stored from `kept`
// on, which has room for `n` bytes and is moved to the end of those stored. Returns the number of bytes taken.
WAVCSV_TARGET_AVX2 std::size_t drop_pair_crs_avx2(const std::uint8_t* bytes, std::size_t n, std::uint8_t*& kept);
#endif

}  // namespace wavcsv
