#include <cstdio>

#include "vastik.h"

int main(int argc, char** argv) { return vastik::run({argv, static_cast<std::size_t>(argc)}, stdin, stdout, stderr); }
