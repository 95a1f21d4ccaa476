// The frame clock, the keyboard hook and the exit paths.
#pragma once

#include <cstdint>

namespace vexil {

void tick_handler();
// A jump to another scene, asked for while a scene plays (a key of the
// window): the next wait_tick throws it instead of waiting, and the scene
// loop catches it. Everything a scene holds is static or unwinds.
struct SceneJump {
  int where;  // a SeekKey
};
void request_scene_jump(int where);
// The fast-forward ends at the next wait_tick: what a scene does before its
// first tick (loading its pictures) takes no time on the clock going live.
void go_live_at_next_tick();
// Returns at the next change of tick_count; Esc ends the show instead.
void wait_tick();
// The end of a scene's frame, in the order every scene keeps: the page goes
// to the screen, the wait for the next tick, then the palette computed for
// this frame is uploaded and Esc is looked at once more. The screen is
// refreshed at the tick boundary inside the wait, so a new page is first
// seen under the palette uploaded at the end of the frame before, and a
// palette under the page drawn after it.
void end_frame(const uint8_t* page, const uint8_t* palette);
void install_keyboard();
void remove_keyboard();
[[noreturn]] void abort_demo();
// The Esc path with another exit code (a stop that is not the viewer's).
[[noreturn]] void abort_show(int code);
// Arms the song watchdog, for a run nobody can stop with a key (headless,
// also -record and -trace without a window), from the loaded song: a run
// whose song has gone past the show's end takes the Esc path with exit code
// 1 and a message on stderr. Live in a window the viewer has Esc.
void start_song_watch(bool unattended);
[[noreturn]] void fatal_error(const char* message);
// The closing scene's end: stop the clock and the music, text mode, the
// closing lines, unhook the keyboard, exit code 0.
[[noreturn]] void close_show();

}  // namespace vexil
