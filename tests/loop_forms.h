// The two forms of the loops for the tests that run in each: the portable form everywhere, the AVX2 form where
// the processor runs it (elsewhere those tests are skipped).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/loop_form.h"

namespace wavcsv::platform {

inline void PrintTo(LoopForm form, std::ostream* os) { *os << (form == LoopForm::avx2 ? "avx2" : "portable"); }

}  // namespace wavcsv::platform

namespace testing_support {

using wavcsv::platform::LoopForm;

inline const LoopForm loop_forms[] = {LoopForm::portable, LoopForm::avx2};

inline std::string loop_form_name(const ::testing::TestParamInfo<LoopForm>& info) {
  return info.param == LoopForm::avx2 ? "avx2" : "portable";
}

// A test in the form of the loops that its parameter names; afterwards the loops take the fastest form again.
class InLoopForm : public ::testing::TestWithParam<LoopForm> {
 protected:
  void SetUp() override {
    if (!wavcsv::platform::take_loop_form(GetParam())) GTEST_SKIP() << "this processor does not run the AVX2 form";
  }
  void TearDown() override { wavcsv::platform::take_loop_form(wavcsv::platform::fastest_loop_form()); }
};

// Whether the AVX2 steps can be called here.
inline bool runs_avx2() { return wavcsv::platform::fastest_loop_form() == LoopForm::avx2; }

}  // namespace testing_support
