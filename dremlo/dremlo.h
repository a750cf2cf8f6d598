// dremlo: a CSV exchange file to a 16-bit PCM WAV file.
#pragma once

#include <cstdint>

#include "platform/loop_form.h"
#include "run/program.h"

namespace dremlo {

// dremlo as the shared run takes it (program.cpp): how it opens its files, its texts and its conversion.
extern const wavcsv::Program program;

// The look at the input before the output is opened: the ending of a WAV file given as the input (the programs
// mixed up), none for any other input.
wavcsv::InputCheck check_input(wavcsv::BlockReader& input);

// dremlo's own part of the run, once both files are open: the header lines shown and written, then the
// samples, read by the loops of the fastest form this processor runs. Returns how the run ends.
const wavcsv::Ending& convert(wavcsv::Console& console, wavcsv::Session& session);

// convert() with the readers' loops in `form` (one that this processor runs, platform/loop_form.h), and with
// the most samples a stream is read to as below: convert() takes the fastest form and wavcsv::stream_sample_limit,
// a test or a fuzz check the form it checks.
const wavcsv::Ending& convert_with(wavcsv::Console& console, wavcsv::Session& session, wavcsv::platform::LoopForm form,
                                   std::uint32_t stream_limit);

// convert() with the most samples that a CSV file with a stream's placeholder on line 13 is read to (at most
// 0x7FFFFFFF): convert() takes wavcsv::stream_sample_limit, a test a small number. At that many the lines end as
// a file's announced ones do (with the tail line of an odd placeholder).
const wavcsv::Ending& convert_with_stream_limit(wavcsv::Console& console, wavcsv::Session& session,
                                                std::uint32_t stream_limit);

}  // namespace dremlo
