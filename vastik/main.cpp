#include <cstdio>

#include "platform.h"
#include "vastik.h"

int main(int argc, char** argv) {
  wavcsv::platform::open_missing_standard_streams();
  wavcsv::platform::ignore_write_signals();
  return vastik::run({argv, static_cast<std::size_t>(argc)}, stdin, stdout, stderr);
}
