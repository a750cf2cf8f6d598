// dremlo's entry: the shared run over dremlo's table; on Windows wmain, which gets the arguments in UTF-16.
#include "dremlo/dremlo.h"
#include "run/run.h"

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) { return wavcsv::run_main(dremlo::program, argc, argv); }
#else
int main(int argc, char** argv) { return wavcsv::run_main(dremlo::program, argc, argv); }
#endif
