// libFuzzer target: the exchange-file reader's sample scanner alone, in memory, over the input bytes as sample lines.
#include <cstdio>
#include <cstdlib>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem = wavcsv_fuzz::check_scanner({data, size});
  if (!problem.empty()) {
    std::fprintf(stderr, "scanner: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
