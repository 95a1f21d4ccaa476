// The frame clock, the keyboard hook and the exit paths.
#pragma once

namespace vexil {

void tick_handler();
// Returns at the next change of tick_count; Esc ends the show instead.
void wait_tick();
void install_keyboard();
void remove_keyboard();
[[noreturn]] void abort_demo();
[[noreturn]] void fatal_error(const char* message);
// The closing scene's end: stop the clock and the music, text mode, the
// closing lines, unhook the keyboard, exit code 0.
[[noreturn]] void close_show();

}  // namespace vexil
