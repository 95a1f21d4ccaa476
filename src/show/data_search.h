// Where the data pack is: the folder named on the command line or in the environment, else the places searched.
#pragma once

#include <string>
#include <vector>

namespace vexil {

// True when `dir` holds a data pack: the song file and the pictures folder,
// matched without regard to case as every data file is.
bool data_pack_present(const std::string& dir);

// The places searched, in order, when neither -data nor VEXIL_DATA names
// the pack: the current directory ("."), the build tree the binary sits in
// (exe_dir/data), the installed pack (exe_dir/<bin to share>/vexil), then
// each absolute entry of xdg_data_dirs with "/vexil" (null or empty:
// /usr/local/share and /usr/share). Duplicates are dropped.
std::vector<std::string> data_search_places(const std::string& exe_dir, const char* xdg_data_dirs);

// The folder of the running binary, "" when it cannot be read.
std::string running_binary_dir();

// Chooses the data directory once, before the music loads: the folder given
// by -data (given_dir non-null), else $VEXIL_DATA when set and not empty,
// else the first of data_search_places that holds the pack. A folder named
// by -data or VEXIL_DATA is used as named. When the chosen folder does not
// hold the pack, one line on standard error names the places tried and how
// to give the folder; the data directory is then left where the start-up
// will fail to find the song, and the console reads as it always did.
void choose_data_dir(const char* given_dir);

}  // namespace vexil
