// What differs between Windows and POSIX systems. One implementation file per platform.
#pragma once

#include <cstdio>

namespace common::platform {

// Called first in `main`. Each standard stream that has nothing behind it (a closed descriptor, a missing
// handle) is opened on the null device (standard input for reading, the others for writing), so that no file
// the program opens later takes its place and receives console text.
void open_missing_standard_streams();
// Called first in `main`: SIGPIPE and SIGXFSZ are ignored, so a write to a pipe that has lost its reader, or
// past the file-size limit, fails with an error that the writer reports instead of ending the process.
void ignore_write_signals();

// True when the open stream is a folder (POSIX opens a folder for reading; no byte can be read from it).
bool is_directory(std::FILE* stream);
// True when `name` is the very file open as `stream` (the same file through a link counts).
bool same_file(std::FILE* stream, const char* name);
// When `stream` is an interactive console, drops what was typed ahead and not yet read.
void discard_typed_ahead(std::FILE* stream);

}  // namespace common::platform
