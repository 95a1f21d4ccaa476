// The window's keys and what they do, one row each, as --help and the F1 list show them.
#include "platform/platform.h"

namespace vexil {

// Each row fits the F1 list: 11 columns of keys and 38 of text within the
// 320 pixels of the overlay.
const WindowKeyRow WINDOW_KEYS[WINDOW_KEY_COUNT] = {
    {"Esc", "end the show"},
    {"Space, P", "pause and resume"},
    {"+, -", "volume up and down by 10 %"},
    {"M", "mute and unmute"},
    {"Alt+Enter", "fullscreen and window"},
    {"F12", "screenshot (vexil-NNNN.png)"},
    {"F1", "show and hide these keys"},
    {"Right, PgDn", "start of the next scene"},
    {"Left, PgUp", "start of this scene"},
    {"Home", "start of the show"},
};

}  // namespace vexil
