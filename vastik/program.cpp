// vastik as the shared run takes it: its output opened as text (the CSV file), what it says (texts.cpp) and its
// conversion (vastik.cpp).
#include "vastik/texts.h"
#include "vastik/vastik.h"

namespace vastik {

constexpr wavcsv::Program program = {
    .output_mode = "w",
    .words = front_end_words,
    .endings = endings,
    .check_input = check_input,
    .convert = convert,
};

}  // namespace vastik
