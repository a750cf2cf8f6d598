// Choosing the loops' form from the processor's features.
#include "platform/loop_form.h"

namespace wavcsv::platform {
namespace {

bool runs_avx2() {
#if WAVCSV_AVX2_BUILT
  // The features may be asked before the runtime's own constructors have run.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
         __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

LoopForm chosen = fastest_loop_form();

}  // namespace

LoopForm fastest_loop_form() { return runs_avx2() ? LoopForm::avx2 : LoopForm::portable; }

LoopForm loop_form() { return chosen; }

bool take_loop_form(LoopForm form) {
  if (form == LoopForm::avx2 && !runs_avx2()) return false;
  chosen = form;
  return true;
}

}  // namespace wavcsv::platform
