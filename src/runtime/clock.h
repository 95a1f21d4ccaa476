// The frame clock, the keyboard hook and the exit paths.
#pragma once

namespace vexil {

void tick_handler();
// Returns at the next change of tick_count; Esc ends the show instead.
void wait_tick();
void install_keyboard();
void remove_keyboard();
[[noreturn]] void abort_demo();
// The Esc path with another exit code (a stop that is not the viewer's).
[[noreturn]] void abort_show(int code);
// Arms the song watchdog of a headless run (also -record and -trace without a
// window) from the loaded song: a run whose song has gone past the show's
// end takes the Esc path with exit code 1 and a message on stderr.
void start_song_watch();
[[noreturn]] void fatal_error(const char* message);
// The closing scene's end: stop the clock and the music, text mode, the
// closing lines, unhook the keyboard, exit code 0.
[[noreturn]] void close_show();

}  // namespace vexil
