// The checks behind the fuzz targets and their regression replay. The first two run one program's whole run over
// a file made from the input bytes and compare all it wrote with a plain reference reading of the same bytes and
// the expected texts of the tests.
//
// A fuzz input stands for a file this way. Its first byte is the layout byte:
//   - any byte but 0xFE and 0xFF: the rest of the input is the file as it is; an odd one runs the program with
//     the output `-`, standard output (see the checks below);
//   - 0xFF: the rest is a place byte p, a head length h, h head bytes, a two-byte unit and a tail; the file is the
//     head, the unit repeated, then the tail, which starts at 1 MiB - 32 + (p & 0x3F). The tail thus lands on the
//     readers' first block refill, where a line or a sample is split between two blocks;
//   - 0xFE: the rest is a list of pieces, each a length n, a repeat count r (two bytes, low first) and n bytes;
//     the file is each piece r + 1 times, in order, cut at 3 MiB. Long stretches of lines with a different one
//     among them, and more than one refill, are a few bytes of input this way.
// Missing pieces are empty; a missing unit is two spaces. The large layouts are slow to check, so a layout
// byte of its own keeps them rare.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace wavcsv_fuzz {

// The file that `input` stands for, into `file` (its room kept from input to input).
void file_from_input(std::span<const std::uint8_t> input, std::string& file);

// Runs vastik over the file (as `vastik in.wav out.csv`, standard streams in memory) and checks everything it
// writes: the exit code, the whole CSV file, the whole of standard output (the name echo and the header display)
// and the whole of standard error (the counter and the ending's message). With the output `-`, standard output
// holds the CSV alone and standard error all the texts, in the order written. The numbers, the code characters and
// the samples come from a plain reading of the input; every text (comments, display, messages) from
// testing/expected_texts.h. "" when all holds, else what differs first.
std::string check_vastik(std::span<const std::uint8_t> input);

// The dremlo check and the two below run in each form of the readers' loops: the portable one, and the AVX2 one
// where the processor runs it; a problem names the form it came in.

// Runs dremlo over the file as an exchange file and checks the exit code, the whole WAV file (none is made of a
// WAV file given in the exchange file's place), the whole of standard output (the name echo and the display of
// each header line read, with its comment) and the whole of standard error (the ending's message), against a
// byte-by-byte reading of the exchange-file rules and testing/expected_texts.h. With the output `-`, standard
// output holds the WAV file alone (a stream keeps its placeholders there: memory cannot be sought) and standard
// error all the texts.
std::string check_dremlo(std::span<const std::uint8_t> input);

// The input bytes themselves are the text of the next two checks, read from memory by one block reader kept for
// every input, so that each input costs no more than its own bytes.

// Reads the input as sample lines with the reader's sample scanner (as many lines as the input has line ends,
// and two more) and checks the samples against the byte-by-byte reading of the sample-line rules.
std::string check_scanner(std::span<const std::uint8_t> input);

// Reads the input as an exchange file: the encoding it shows, its 13 header lines (the value and the comment of
// each) and the sample lines after them, each checked against the byte-by-byte reading of the rules.
std::string check_header_lines(std::span<const std::uint8_t> input);

}  // namespace wavcsv_fuzz
