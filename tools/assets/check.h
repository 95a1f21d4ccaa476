// Checking the files of a pack against the rules of their slots.
#pragma once

#include <string>
#include <vector>

#include "scene_ends.h"
#include "slots.h"

namespace vexil::tools {

// The problems of the file at `path` as the file of `slot` in `pack` (the
// pack is read for the rules that tie files together: a negative palette and
// its picture, a colour table and its palette). Each problem names the rule.
void check_slot_file(const std::string& pack, const SlotRow& slot, const std::string& path,
                     std::vector<std::string>* problems);

// The song's words walked through the sound kit and each scene's end on them.
// False with the kit's reason when it does not load the module.
bool song_scene_ends(const std::string& path, std::vector<SceneEnd>* ends, int* ticks, std::string* why);

// Prints the scene ends, one line each, to `out`.
void print_scene_ends(const std::vector<SceneEnd>& ends, std::FILE* out);

int cmd_check(int argc, char** argv);  // check PACK

}  // namespace vexil::tools
