// Data files named as on DOS ("images\cred00.gif"), found under the data directory.
#pragma once

#include <cstdio>
#include <string>

namespace vexil {

// Directory that every data file (and the log) is relative to; "." by default.
void set_data_dir(const char* dir);
const char* data_dir();

// Maps a DOS name to a path under the data directory: the backslash becomes
// "/", and each component is matched case-insensitively against what exists.
// Components with no match keep their own spelling (for files to be created).
// A name that would leave the data directory ("..", an absolute path) maps to
// an empty string.
std::string resolve_data_path(const char* dos_name);

// fopen of resolve_data_path(dos_name); null when it cannot be opened or is
// not a regular file (a folder, a FIFO, a device). A FIFO never blocks the
// open. Written files are never opened through a final symbolic link.
FILE* open_data_file(const char* dos_name, const char* mode);

// Called with the path of every data file open_data_file is asked for (found
// or not), relative to the data directory; null for none.
using DataFileObserver = void (*)(const char* relative_path, bool opened);
void set_data_file_observer(DataFileObserver observer);

}  // namespace vexil
