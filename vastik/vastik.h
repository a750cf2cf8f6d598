// vastik: a 16-bit PCM WAV file to a CSV exchange file.
#pragma once

#include <cstdint>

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

// convert() with the most samples that a stream of unknown length is read to: convert() takes
// wavcsv::stream_sample_limit, a test a small number. At that many the samples end as a file's announced ones
// do (with the tail of an odd placeholder).
const wavcsv::Ending& convert_with_stream_limit(wavcsv::Console& console, wavcsv::Session& session,
                                                std::uint32_t stream_limit);

}  // namespace vastik
