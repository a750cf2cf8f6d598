// vastik as the shared run takes it: its output opened as bytes (the CSV file, whose line ends the conversion
// puts), what it says (texts.cpp) and its conversion (vastik.cpp).
#include "vastik/texts.h"
#include "vastik/vastik.h"

namespace vastik {

constexpr wavcsv::Program program = {
    .output_mode = "wb",
    .words = front_end_words,
    .endings = endings,
    .check_input = check_input,
    .convert = convert,
};

}  // namespace vastik
