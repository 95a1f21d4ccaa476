// The mode 13h screen: video memory, the DAC, page copy, palette upload, fades.
#pragma once

#include <cstdint>

#include "common/page.h"
#include "platform/platform.h"  // vga_memory and vga_dac, the screen the display writes

namespace vexil {

extern uint8_t* palette_scratch;  // used only by blank_palette

// 0x13 opens the 320x200 screen (black), fullscreen when asked; false when
// it cannot be opened. 3 is text mode (closes it, clears the console).
bool set_video_mode(int mode, bool fullscreen = false);
void upload_palette(const uint8_t* palette);
void show_page(const uint8_t* page);
// False when the memory cannot be had.
bool alloc_palette_scratch();
void blank_palette();
void white_palette(uint8_t* palette);

// The two fade idioms of the scenes.
// Scale: dst[k] = (src[k] * level) >> 5 for all 768 components.
void palette_scale(uint8_t* dst, const uint8_t* src, int level);
// Step down: every component of work above target (unsigned) decreases by 1.
void palette_step_down(uint8_t* work, const uint8_t* target);
// The same for the first `count` components only.
void palette_step_down_first(uint8_t* work, const uint8_t* target, int32_t count);

}  // namespace vexil
