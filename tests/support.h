// The test suites' own helpers (Shift_JIS expectations, text streams in their Windows form) over the shared test
// support library: scratch folders and files (scratch_files.h) and WAV fixtures (wav_builder.h).
#pragma once

#include <string>
#include <string_view>

#include "testing/scratch_files.h"
#include "testing/wav_builder.h"

namespace testing_support {

// The Shift_JIS bytes of a UTF-8 text, converted by the C library's iconv (independently of the programs'
// own compiled literals).
std::string sjis(std::string_view utf8);
// A text converted from one encoding to another by iconv (names as iconv takes them, "UTF-16LE" and so on).
std::string recode(std::string_view text, const char* from, const char* to);

// Every LF turned into CR LF when the programs under test write text streams the Windows way
// (WAVCSV_TEXT_CRLF=1 in the environment); the bytes unchanged otherwise.
std::string text_form(std::string_view bytes);

}  // namespace testing_support
