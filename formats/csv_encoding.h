// The encoding of an exchange file, chosen from its first block before any of it is read as text:
//   - a byte order mark decides: after a UTF-16 or a UTF-8 mark the whole file is read as its Shift_JIS text,
//     U+FEFF dropped wherever it stands (text_reader.h);
//   - a file without a mark is read as UTF-8 too when its 13 header lines are well-formed UTF-8 and hold a
//     character beyond ASCII (LibreOffice saves UTF-8 without a mark); else its bytes are read as they stand. The
//     13 header lines are the first 13 lines that hold something other than white space (a U+FEFF counts as
//     white space there), with the lines before them; they must end in the first block (1 MiB) of a longer
//     input, since the input may be a pipe, not seekable: when they do not, the bytes are read as they stand.
#pragma once

#include <cstdint>
#include <span>

#include "streams/byte_io.h"
#include "text/text_reader.h"

namespace wavcsv {

// The encoding that the bytes of the first block show. A first block shorter than a block is the whole input.
Encoding csv_encoding(std::span<const std::uint8_t> first_block);

// Reads the first block of `input` without handing out a byte of it, so that a pipe is read once, from its
// start, and chooses by it.
Encoding choose_csv_encoding(BlockReader& input);

}  // namespace wavcsv
