// What the tests of the exchange file's text share: a reader over bytes held in memory, in the encoding chosen for
// them or as they stand, and all that a reader hands out.
#pragma once

#include <stdio.h>

#include <string>

#include "formats/csv_reader.h"
#include "formats/csv_text.h"
#include "loop_forms.h"
#include "streams/byte_io.h"
#include "streams/byte_source.h"

namespace testing_support {

inline std::string rest_of(wavcsv::BlockReader& reader) {
  std::string r;
  while (reader.fill(1) > 0) {
    r.append(reinterpret_cast<const char*>(reader.pos()), reader.available());
    reader.advance_to(reader.end());
  }
  return r;
}

// A reader over bytes held in memory.
class Input {
 public:
  // With `chosen`, the encoding is chosen from the first block, as dremlo does; else the bytes are read as they
  // stand. The reader's loops take `form`.
  explicit Input(std::string bytes, bool chosen = false, LoopForm form = wavcsv::platform::fastest_loop_form())
      : bytes_(std::move(bytes)), csv_text_(form), text_(start(chosen)), csv_(text_, form) {}
  wavcsv::CsvReader& csv() { return csv_; }
  // The text not read yet.
  std::string rest() { return rest_of(text_); }

 private:
  wavcsv::BlockReader& start(bool chosen) {
    file_.take(bytes_.empty() ? fopen("/dev/null", "r") : fmemopen(bytes_.data(), bytes_.size(), "r"), true);
    reader_.attach(file_);
    return chosen ? csv_text_.open(reader_, wavcsv::FileForm::bytes) : reader_;
  }

  std::string bytes_;
  wavcsv::FileSource file_;
  wavcsv::BlockReader reader_;
  wavcsv::CsvText csv_text_;
  wavcsv::BlockReader& text_;
  wavcsv::CsvReader csv_;
};

}  // namespace testing_support
