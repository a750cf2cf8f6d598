// dremlo as the shared run takes it: its files opened as text (the CSV file) and as bytes (the WAV file), what
// it says (texts.cpp) and its conversion (dremlo.cpp).
#include "dremlo/dremlo.h"
#include "dremlo/texts.h"

namespace dremlo {

constexpr wavcsv::Program program = {
    .input_mode = "r",
    .output_mode = "wb",
    .words = front_end_words,
    .endings = endings,
    .check_input = check_input,
    .convert = convert,
};

}  // namespace dremlo
