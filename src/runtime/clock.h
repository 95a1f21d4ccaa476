// The frame clock, the keyboard hook and the exit paths.
#pragma once

#include <cstdint>

namespace vexil {

void tick_handler();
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
[[noreturn]] void fatal_error(const char* message);
// The closing scene's end: stop the clock and the music, text mode, the
// closing lines, unhook the keyboard, exit code 0.
[[noreturn]] void close_show();

}  // namespace vexil
