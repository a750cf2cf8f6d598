// What a run holds from the front end to its end: the mode, the two file names and both files.
#pragma once

#include <cstdint>

#include "platform/file_name.h"
#include "streams/byte_io.h"

namespace wavcsv {

enum class Mode : std::uint8_t { interactive, arguments };

struct Session {
  Mode mode = Mode::arguments;
  FileName input_name;   // shown as "indsn=[...]"
  FileName output_name;  // shown as "otdsn=[...]"
  BlockReader input;
  BlockWriter output;
};

}  // namespace wavcsv
