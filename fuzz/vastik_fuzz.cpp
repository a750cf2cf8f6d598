// libFuzzer target: vastik's whole run over a file made from the input (see harness.h for the layout byte).
#include <cstdio>
#include <cstdlib>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem = wavcsv_fuzz::check_vastik({data, size});
  if (!problem.empty()) {
    std::fprintf(stderr, "vastik: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
