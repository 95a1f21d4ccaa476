// The mode 13h screen: video memory, the DAC, the mode switches, page copy and palette upload.
#include "display/screen.h"

#include <cstdlib>
#include <cstring>

#include "runtime/clock.h"
#include "common/console.h"
#include "show/options.h"
#include "platform/platform.h"

namespace vexil {

namespace {
uint8_t g_screen[PAGE_BYTES];
}

uint8_t* vga_memory = g_screen;
uint8_t vga_dac[PALETTE_BYTES];
uint8_t* palette_scratch = nullptr;

void set_video_mode(int mode) {
  // Setting a mode clears the screen memory.
  std::memset(vga_memory, 0, PAGE_BYTES);
  if (mode == 0x13) {
    std::memset(vga_dac, 0, PALETTE_BYTES);
    if (!screen_open(opt_fullscreen != 0)) fatal_error("Could not open the screen! [SDL]\r\n");
    return;
  }
  screen_close();
  // Text mode starts on a cleared console, with the cursor at the top left.
  if (stdout_is_terminal()) console_printf("\x1b[2J\x1b[H");
}

void upload_palette(const uint8_t* palette) {
  // The DAC keeps only the low 6 bits of each component.
  for (int k = 0; k < PALETTE_BYTES; ++k) vga_dac[k] = palette[k] & 63;
}

void show_page(const uint8_t* page) { std::memcpy(vga_memory, page, PAGE_BYTES); }

void alloc_palette_scratch() {
  if (palette_scratch == nullptr) palette_scratch = static_cast<uint8_t*>(std::calloc(PALETTE_BYTES, 1));
  if (palette_scratch == nullptr) fatal_error("Not enough memory for the palette! [mem]\r\n");
}

void blank_palette() {
  if (palette_scratch == nullptr) alloc_palette_scratch();
  std::memset(palette_scratch, 0, PALETTE_BYTES);
  upload_palette(palette_scratch);
}

void white_palette(uint8_t* palette) {
  std::memset(palette, 63, PALETTE_BYTES);
  upload_palette(palette);
}

}  // namespace vexil
