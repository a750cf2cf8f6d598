// libFuzzer target: the exchange-file reader alone, in memory: the encoding, the header lines and the samples.
#include <cstdio>
#include <cstdlib>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem = wavcsv_fuzz::check_header_lines({data, size});
  if (!problem.empty()) {
    std::fprintf(stderr, "header: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
