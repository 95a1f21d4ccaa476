// The fourteen scenes, called once each in this order.
#pragma once

namespace vexil {

// Declares the scene entry points and a table type that lets them be run by index; order matters,
// since the split screen loads the picture the whirl draws over.
void scene_opening();        // 1
void scene_star();           // 2
void scene_spike();          // 3
void scene_picture_fade();   // 4
void scene_prince();         // 5
void scene_brain();          // 6
void scene_glass_ball();     // 7
void scene_radio();          // 8
void scene_feedback_blob();  // 9
void scene_puzzle_floor();   // 10
void scene_split_screen();   // 11
void scene_whirl();          // 12
void scene_rotozoom_house(); // 13
// Never returns, so nothing can run after it.
[[noreturn]] void scene_closing();  // 14

using SceneFunction = void (*)();
constexpr int SCENE_COUNT = 14;
extern const SceneFunction SCENE_SEQUENCE[SCENE_COUNT];
// The scenes' names as the viewer reads them (window title, messages, lists).
extern const char* const SCENE_NAMES[SCENE_COUNT];

}  // namespace vexil
