// The loops' forms this processor runs, from its features, found once.
#include "platform/loop_form.h"

#include <array>
#include <cstddef>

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

struct FormsRunHere {
  std::array<LoopForm, 2> forms;
  std::size_t count;
};

// Found at the first question, which may come before main (the tests list the forms then).
const FormsRunHere& forms_run_here() {
  static const FormsRunHere found =
      runs_avx2() ? FormsRunHere{{LoopForm::avx2, LoopForm::portable}, 2} : FormsRunHere{{LoopForm::portable}, 1};
  return found;
}

}  // namespace

std::span<const LoopForm> loop_forms_run_here() { return {forms_run_here().forms.data(), forms_run_here().count}; }

LoopForm fastest_loop_form() { return forms_run_here().forms[0]; }

}  // namespace wavcsv::platform
