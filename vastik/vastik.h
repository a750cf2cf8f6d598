// vastik: a 16-bit PCM WAV file to a CSV exchange file.
#pragma once

#include "run/program.h"

namespace vastik {

// vastik as the shared run takes it (program.cpp): how it opens its files, its texts and its conversion.
extern const wavcsv::Program program;

// The look at the input before the output is opened: a file that does not start as a RIFF WAVE file is refused
// by the header check (codes 14 and 15) after its display, and its output is never opened, so that a file named
// as the output by mistake (the two names swapped) keeps its bytes.
wavcsv::InputCheck check_input(wavcsv::BlockReader& input);

// vastik's own part of the run, once both files are open: the header shown and written, then the samples.
// Returns how the run ends.
const wavcsv::Ending& convert(wavcsv::Console& console, wavcsv::Session& session);

}  // namespace vastik
