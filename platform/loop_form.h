// The forms of the loops that have one for AVX2 (the fast sample lines, the UTF-16 packers): which of them this
// processor runs, and the fastest, chosen once at start and handed to the readers as a value.
#pragma once

#include <cstdint>
#include <span>

// The AVX2 forms are built by GCC and Clang for x86-64, each of their functions for AVX2 alone (marked
// WAVCSV_TARGET_AVX2), so that the rest of the programs runs on any x86-64 processor. Elsewhere (another
// processor, MSVC), and in a build configured without them (the CMake option WAVCSV_AVX2=OFF), there is only the
// portable form.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && !defined(WAVCSV_NO_AVX2)
#define WAVCSV_AVX2_BUILT 1
#define WAVCSV_TARGET_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))
#else
#define WAVCSV_AVX2_BUILT 0
#endif

namespace wavcsv::platform {

// Which kernels the loops of a reader take. A reader is given its form when it is made and keeps it.
enum class LoopForm : std::uint8_t { portable, avx2 };

// The forms this processor runs, the fastest first; the portable form, which runs everywhere, last. The avx2
// form is among them where the processor has AVX2 with BMI1, BMI2 and POPCNT, and the system keeps its vector
// registers.
std::span<const LoopForm> loop_forms_run_here();

// The first of them: the form the programs' readers take.
LoopForm fastest_loop_form();

}  // namespace wavcsv::platform
