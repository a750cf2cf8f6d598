// What differs between Windows and POSIX systems. One implementation file per platform.
#pragma once

#include <cstdio>

namespace common::platform {

// True when the open stream is a folder (POSIX opens a folder for reading; no byte can be read from it).
bool is_directory(std::FILE* stream);
// True when `name` is the very file open as `stream` (the same file through a link counts).
bool same_file(std::FILE* stream, const char* name);
// When `stream` is an interactive console, drops what was typed ahead and not yet read.
void discard_typed_ahead(std::FILE* stream);

}  // namespace common::platform
