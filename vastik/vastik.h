// vastik: a 16-bit PCM WAV file to a CSV exchange file.
#pragma once

#include "run/program.h"

namespace vastik {

// vastik as the shared run takes it (program.cpp): how it opens its files, its texts and its conversion.
extern const wavcsv::Program program;

// vastik's own part of the run, once both files are open: the header shown and written, then the samples.
// Returns how the run ends.
const wavcsv::Ending& convert(wavcsv::Console& console, wavcsv::Session& session);

}  // namespace vastik
