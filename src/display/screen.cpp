// The mode 13h screen: video memory, the DAC, the mode switches, page copy and palette upload.
#include "display/screen.h"

#include <cstdlib>
#include <cstring>

#include "common/console.h"
#include "platform/platform.h"

namespace vexil {

uint8_t* palette_scratch = nullptr;

bool set_video_mode(int mode, bool fullscreen) {
  // Setting a mode clears the screen memory.
  std::memset(vga_memory, 0, PAGE_BYTES);
  if (mode == 0x13) {
    std::memset(vga_dac, 0, PALETTE_BYTES);
    return screen_open(fullscreen);
  }
  screen_close();
  // Text mode starts on a cleared console, with the cursor at the top left.
  if (stdout_is_terminal()) console_printf("\x1b[2J\x1b[H");
  return true;
}

void upload_palette(const uint8_t* palette) {
  // The DAC keeps only the low 6 bits of each component.
  for (int k = 0; k < PALETTE_BYTES; ++k) vga_dac[k] = palette[k] & 63;
}

void show_page(const uint8_t* page) { std::memcpy(vga_memory, page, PAGE_BYTES); }

bool alloc_palette_scratch() {
  if (palette_scratch == nullptr) palette_scratch = static_cast<uint8_t*>(std::calloc(PALETTE_BYTES, 1));
  return palette_scratch != nullptr;
}

void blank_palette() {
  if (palette_scratch == nullptr && !alloc_palette_scratch()) return;
  std::memset(palette_scratch, 0, PALETTE_BYTES);
  upload_palette(palette_scratch);
}

void white_palette(uint8_t* palette) {
  std::memset(palette, 63, PALETTE_BYTES);
  upload_palette(palette);
}

}  // namespace vexil
