// dremlo: a CSV exchange file to a 16-bit PCM WAV file.
#pragma once

#include "run/program.h"

namespace dremlo {

// dremlo as the shared run takes it (program.cpp): how it opens its files, its texts and its conversion.
extern const wavcsv::Program program;

// The look at the input before the output is opened: the ending of a WAV file given as the input (the programs
// mixed up), none for any other input.
wavcsv::InputCheck check_input(wavcsv::BlockReader& input);

// dremlo's own part of the run, once both files are open: the header lines shown and written, then the
// samples. Returns how the run ends.
const wavcsv::Ending& convert(wavcsv::Console& console, wavcsv::Session& session);

}  // namespace dremlo
