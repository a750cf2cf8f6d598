// Which form the loops that have one for AVX2 take: chosen once from the processor, or by the tests.
#pragma once

#include <cstdint>

// The AVX2 forms are built by GCC and Clang for x86-64, each of their functions for AVX2 alone, so that the rest
// of the programs runs on any x86-64 processor. Elsewhere (another processor, MSVC), and in a build configured
// without them (WAVCSV_AVX2=OFF), there is only the portable form.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && !defined(WAVCSV_NO_AVX2)
#define WAVCSV_AVX2_BUILT 1
#define WAVCSV_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))
#else
#define WAVCSV_AVX2_BUILT 0
#endif

namespace wavcsv::platform {

enum class LoopForm : std::uint8_t { portable, avx2 };

// The fastest form this processor runs: avx2 where it has AVX2 with BMI1, BMI2 and POPCNT, and the system keeps
// its vector registers; else portable.
LoopForm fastest_loop_form();

// The form the loops take: the fastest, chosen at start, unless the tests chose another.
LoopForm loop_form();

// For the tests: the loops take `form` from here on. False, and nothing changes, where the processor cannot run
// it.
bool take_loop_form(LoopForm form);

}  // namespace wavcsv::platform
