#include <cstdio>

#include "dremlo.h"

int main(int argc, char** argv) { return dremlo::run({argv, static_cast<std::size_t>(argc)}, stdin, stdout, stderr); }
