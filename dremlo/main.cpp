#include <cstdio>

#include "dremlo.h"
#include "platform.h"

int main(int argc, char** argv) {
  common::platform::open_missing_standard_streams();
  common::platform::report_failed_writes();
  return dremlo::run({argv, static_cast<std::size_t>(argc)}, stdin, stdout, stderr);
}
