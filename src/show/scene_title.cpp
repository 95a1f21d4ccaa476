// The window's title and the jump message, from the scene's number and its name.
#include "show/scene_title.h"

#include "platform/platform.h"
#include "scenes/scenes.h"

namespace vexil {

namespace {

// U+00B7, the middle dot, in UTF-8.
constexpr const char* DOT = "\xc2\xb7";

const char* scene_name(int scene) { return scene >= 1 && scene <= SCENE_COUNT ? SCENE_NAMES[scene - 1] : "?"; }

}  // namespace

std::string scene_title(int scene) {
  return std::string("vexil ") + DOT + " " + std::to_string(scene) + " " + scene_name(scene);
}

std::string scene_jump_message(int scene) {
  return "scene " + std::to_string(scene) + " of " + std::to_string(SCENE_COUNT) + " " + DOT + " " +
         scene_name(scene);
}

void show_scene_title(int scene) { screen_set_title(scene_title(scene).c_str()); }

void announce_scene_jump(int scene) { screen_message(scene_jump_message(scene).c_str()); }

}  // namespace vexil
