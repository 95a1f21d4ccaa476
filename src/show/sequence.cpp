// The fixed order of the fourteen scenes.
#include "scenes/scenes.h"

namespace vexil {

// play_scenes calls entry scene - 1, so scene 7 runs scene_glass_ball; a reorder changes what each
// scene inherits from earlier ones.
const SceneFunction SCENE_SEQUENCE[SCENE_COUNT] = {
    scene_opening,       scene_star,        scene_spike,         scene_picture_fade,
    scene_prince,        scene_brain,       scene_glass_ball,    scene_radio,
    scene_feedback_blob, scene_puzzle_floor, scene_split_screen, scene_whirl,
    scene_rotozoom_house, scene_closing,
};

// Must match SCENE_SEQUENCE position by position: titles also read entry scene - 1, and a dropped
// name would leave a null last entry.
const char* const SCENE_NAMES[SCENE_COUNT] = {
    "opening", "star",          "spike",        "picture fade", "prince", "brain",          "glass ball",
    "radio",   "feedback blob", "puzzle floor", "split screen", "whirl",  "rotozoom house", "closing"};

}  // namespace vexil
