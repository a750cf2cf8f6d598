// The forms of the loops for the tests that run in each: every form this processor runs, the portable one
// everywhere and the AVX2 one where it has it. A test takes its form as its parameter and hands it to the readers
// it makes; nothing is set for the others.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/loop_form.h"

namespace wavcsv::platform {

inline void PrintTo(LoopForm form, std::ostream* os) { *os << (form == LoopForm::avx2 ? "avx2" : "portable"); }

}  // namespace wavcsv::platform

namespace testing_support {

using wavcsv::platform::LoopForm;

inline const std::vector<LoopForm> loop_forms{wavcsv::platform::loop_forms_run_here().begin(),
                                              wavcsv::platform::loop_forms_run_here().end()};

inline std::string loop_form_name(const ::testing::TestParamInfo<LoopForm>& info) {
  return info.param == LoopForm::avx2 ? "avx2" : "portable";
}

// A test in the form of the loops that its parameter names.
class InLoopForm : public ::testing::TestWithParam<LoopForm> {
 protected:
  LoopForm form() const { return GetParam(); }
};

// Whether the AVX2 steps can be called here.
inline bool runs_avx2() { return wavcsv::platform::fastest_loop_form() == LoopForm::avx2; }

}  // namespace testing_support
