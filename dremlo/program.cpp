// dremlo as the shared run takes it: its output opened as bytes (the WAV file), what it says (texts.cpp) and its
// conversion (dremlo.cpp), which reads the CSV file as text.
#include "dremlo/dremlo.h"
#include "dremlo/texts.h"

namespace dremlo {

constexpr wavcsv::Program program = {
    .output_mode = "wb",
    .words = front_end_words,
    .endings = endings,
    .check_input = check_input,
    .convert = convert,
};

}  // namespace dremlo
