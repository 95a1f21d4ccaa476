// The scene a viewer is watching, named in the window's title and in the message of a jump.
#pragma once

#include <string>

namespace vexil {

// "vexil · 7 glass ball": the window's title while scene `scene` (1-14) plays.
std::string scene_title(int scene);
// "scene 7 of 14 · glass ball": the message shown on a jump to it.
std::string scene_jump_message(int scene);
// Puts scene_title(scene) on the window.
void show_scene_title(int scene);
// Shows scene_jump_message(scene) over the picture.
void announce_scene_jump(int scene);

}  // namespace vexil
