// Scenes by number or name, and --list-scenes: where each scene starts in the song and how long it lasts.
#pragma once

#include <string>

namespace vexil {

// A scene given on the command line: its number (1 to 14) or its name,
// case folded, with a dash or an underscore for a space ("Glass-Ball");
// 0 when it is neither.
int scene_from_text(const std::string& text);
// The names in order, for a message: "opening, star, ..., closing".
std::string scene_name_list();

// --list-scenes, for a run that plays every scene unseen: from here the
// console is held; at the closing scene's end the list goes to stdout and
// the program ends with exit code 0 (1, with the held console, when the
// show did not run to its end).
void start_scene_list();
// The start of `scene` (1..14): its first tick and the song words it finds.
void mark_scene_start(int scene);
// Whether this run is the scene list's, which must pass every scene's start.
bool listing_scenes();

}  // namespace vexil
