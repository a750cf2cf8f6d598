// vastik's entry: the shared run over vastik's table; on Windows wmain, which gets the arguments in UTF-16.
#include "run/run.h"
#include "vastik/vastik.h"

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) { return wavcsv::run_main(vastik::program, argc, argv); }
#else
int main(int argc, char** argv) { return wavcsv::run_main(vastik::program, argc, argv); }
#endif
