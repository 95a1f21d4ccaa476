// The show's spine: start-up steps, the scene sequence, and the port's options.
#pragma once

namespace vexil {

// main's body: banner, options, music, buffers, tables, preload, display,
// clock, scenes. Ends the program through an exit path.
[[noreturn]] void run_show(int argc, char** argv);

// Pieces of start-up, also used by tests and the fast-forward.
void build_tables();               // the table builders in their fixed order
void start_display_and_clock();    // screen, black palette, keyboard, playback, tick
void play_scenes(int first, int last);  // scenes first..last (1-based), sets current_scene
void hand_window_icon();           // the pack's logo as the window's icon

}  // namespace vexil
