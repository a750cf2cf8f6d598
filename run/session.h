// What a run holds from the front end to its end: the mode, the two file names and both files.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/file_name.h"
#include "streams/byte_io.h"
#include "streams/byte_source.h"
#include "text/text_mode.h"

namespace wavcsv {

enum class Mode : std::uint8_t { interactive, arguments };

// Where the output goes: a file opened by its name; standard output itself (named `-` in argument mode); or the
// file that standard output is open on, opened by a name of it (/dev/stdout, or `x.csv` with `> x.csv`). With
// the data on standard output, the texts that would go there go to standard error.
enum class OutputTo : std::uint8_t { named_file, standard_output, file_of_standard_output };

// Standard output as the run found it.
struct StandardOutput {
  std::FILE* file = nullptr;
  bool missing = false;  // it had no descriptor when the process started (the null device stands in since)
  bool closes = false;   // as the output (or behind a name of its file), it is closed with it: the process's own
};

struct Session {
  Mode mode = Mode::arguments;
  StandardOutput standard_output;
  OutputTo output_to = OutputTo::named_file;
  FileName input_name;   // shown as "indsn=[...]"
  FileName output_name;  // shown as "otdsn=[...]"
  FileSource input_file;
  std::uint64_t input_size = 0;           // the input's bytes where it is a regular file; 0 where nobody knows them
  FileForm input_form = FileForm::bytes;  // how the input gives a text: text mode for a Windows disk file by name
  BlockReader input;                      // reads input_file
  BlockWriter output;
};

}  // namespace wavcsv
