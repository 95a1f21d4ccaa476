// Per-scene palettes, laid out as ramps rising in brightness so that the
// brightening lines (+10, +20 on the index) glow in the ramp's own hue.
#include "palette_scenes.h"

#include <cstring>

#include "palette_design.h"

namespace vexil::tools {

namespace {

// The three credit palettes of the spike scene share one layout: 0-95 the
// main hue, 96-159 the second hue, 160-223 chrome, 224-255 hot white, so
// the same pictures read in each.
void spike_family(uint8_t* p, uint32_t dark, uint32_t mid, uint32_t light, uint32_t second) {
  // Five stops over 96 entries put one about every 24 entries: dark near 24, mid near 48, light
  // near 71. The warm white at the end is the same for each caller.
  palette_ramp(p, 0, 96, {0x000000, dark, mid, light, 0xfff8e8});
  palette_ramp(p, 96, 64, {0x000000, second, 0xe0ffff});
  palette_ramp(p, 160, 64, {0x040408, 0x303848, 0x8890a8, 0xe0e8f8, 0xffffff});
  // Starting from light tints the lower part of the hot range with the caller's main hue before it
  // reaches white.
  palette_ramp(p, 224, 32, {light, 0xffffff});
}

}  // namespace

void make_palette(PaletteId id, uint8_t* p) {
  std::memset(p, 0, 768);
  switch (id) {
    case PAL_OPENING:
      // The Gouraud ramps start at a deep colour: a ring's unlit side is
      // navy or plum, never a black bar. Entry 0 stays black.
      // Their tops stop short of white: the objects turn under a palette
      // that flickers every frame, and a patch of white would flash.
      palette_ramp(p, 1, 126, {0x081040, 0x0a2a78, 0x1450b0, 0x1c6cd8, 0x50c8ff});
      palette_set(p, 127, 0xff8020);
      palette_ramp(p, 128, 63, {0x300c50, 0x400c60, 0x601470, 0x901e90, 0xe0407a, 0xff9a40});
      palette_ramp(p, 191, 33, {0x06080e, 0x3a4256, 0x98a2b8, 0xffffff});
      palette_ramp(p, 224, 32, {0x281000, 0x904000, 0xff9020, 0xfff0a0});
      break;
    case PAL_STAR:
      palette_ramp(p, 0, 64, {0x000000, 0x140a44, 0x4020a8, 0xa040e0, 0xffa8ff});
      palette_ramp(p, 64, 64, {0x001018, 0x004468, 0x00a4c8, 0x80ffff, 0xffffff});
      palette_ramp(p, 128, 64, {0x100400, 0x602000, 0xe06010, 0xffc060, 0xffffe0});
      palette_ramp(p, 192, 64, {0x05060c, 0x303850, 0x8090b0, 0xe8f0ff, 0xffffff});
      break;
    case PAL_ZOR: spike_family(p, 0x3a2000, 0xc07800, 0xffc840, 0x007878); break;
    case PAL_ROR: spike_family(p, 0x3a0830, 0xc03878, 0xff90d0, 0x5030c0); break;
    case PAL_INF: spike_family(p, 0x002050, 0x0078d0, 0x60e0ff, 0x40a020); break;
    case PAL_TITLE:
      palette_ramp(p, 0, 64, {0x000000, 0x0a0830, 0x32106c, 0xa02a80, 0xff6a50, 0xffd070});
      palette_ramp(p, 64, 64, {0x000000, 0x300840, 0xc020c0, 0xff80ff, 0xffffff});
      palette_ramp(p, 128, 64, {0x020410, 0x20407c, 0x90c0f0, 0xffffff, 0x603010, 0xd08030, 0xfff0b0});
      palette_ramp(p, 192, 64, {0x000000, 0x004860, 0x00c0e0, 0xc0ffff});
      break;
    case PAL_PRINCE:
      palette_ramp(p, 0, 64, {0x000000, 0x200830, 0x602080, 0xc070e0, 0xffe0ff});
      palette_ramp(p, 64, 64, {0x000000, 0x302000, 0x906010, 0xf0c040, 0xfffff0});
      palette_ramp(p, 128, 64, {0x000000, 0x303038, 0x8a8a98, 0xe8e8f0, 0xffffff});
      palette_ramp(p, 192, 64, {0x000000, 0x001040, 0x1050a0, 0x60b0ff, 0xe0f8ff});
      break;
    case PAL_BRAIN:
      // Faces turned from the light fill with shade 0, which is colour 0:
      // a deep oxblood under the ramp's first shade, so the unlit side reads
      // as the brain's own shadow (and the beat's red lands on it) instead of
      // a hole. Its blue stays 0, which is all the fades from white wait for.
      palette_set(p, 0, 0x401000);
      palette_ramp(p, 1, 126, {0x3c0c24, 0x742048, 0xa84070, 0xc86890, 0xe090b0});
      palette_ramp(p, 127, 65, {0x000008, 0x002050, 0x0070b0, 0x40d0ff, 0xe0ffff});
      palette_ramp(p, 192, 64, {0x000000, 0x503000, 0xd09020, 0xffe080, 0xffffff});
      break;
    case PAL_BALL:
      palette_set(p, 1, 0x060810);
      palette_set(p, 2, 0x0a1428);
      palette_ramp(p, 3, 64, {0x000410, 0x002060, 0x1060c0, 0x60b8ff, 0xe8f8ff});
      palette_ramp(p, 67, 64, {0x100400, 0x602000, 0xe06010, 0xffc060, 0xfffff0});
      palette_ramp(p, 131, 64, {0x040408, 0x30343c, 0x8890a0, 0xe8ecf4, 0xffffff});
      palette_ramp(p, 195, 25, {0x100020, 0x6020a0, 0xd080ff});
      // The glass tint: the shells filter what lies behind them through it.
      palette_set(p, 220, 0x68b0d0);
      palette_ramp(p, 221, 35, {0x200010, 0xa02060, 0xff80c0, 0xfff0f8});
      break;
    case PAL_TRANS0:
      palette_ramp(p, 0, 80, {0x000000, 0x102060, 0x3080e0, 0xc0f0ff});
      palette_ramp(p, 80, 80, {0x100000, 0x802010, 0xffa040, 0xfffff0});
      for (int i = 160; i < 256; ++i) palette_set(p, i, 0xffffff);
      break;
    case PAL_TRANS1:
      palette_ramp(p, 0, 80, {0x000000, 0x002818, 0x10a060, 0xc0ffd0});
      palette_ramp(p, 80, 80, {0x080010, 0x501080, 0xd060ff, 0xfff0ff});
      for (int i = 160; i < 256; ++i) palette_set(p, i, 0xffffff);
      break;
    case PAL_RADIO:
      palette_ramp(p, 0, 64, {0x000000, 0x200c04, 0x603010, 0xb07030, 0xf0c080, 0xfff0d8});
      palette_ramp(p, 64, 64, {0x020304, 0x283038, 0x707c88, 0xc8d0d8, 0xffffff});
      palette_ramp(p, 128, 64, {0x000000, 0x002010, 0x00804a, 0x40ffa0, 0xe0fff0});
      palette_ramp(p, 192, 64, {0x000000, 0x400000, 0xc02000, 0xff8040, 0xfff0e0});
      break;
    case PAL_FEED:
      palette_ramp(p, 1, 63, {0x040404, 0x808080, 0xffffff});
      palette_ramp(p, 64, 64, {0x080010, 0x401080, 0xa040e0, 0xffc0ff});
      palette_ramp(p, 128, 64, {0x100400, 0x803000, 0xff9020, 0xffffc0});
      for (int i = 192; i < 256; ++i) palette_set(p, i, 0xffffff);
      break;
    case PAL_PLANE:
      palette_ramp(p, 0, 64, {0x000000, 0x002040, 0x0070a0, 0x40c0e0, 0xe0ffff});
      palette_ramp(p, 64, 64, {0x000000, 0x402000, 0xc07010, 0xffd060, 0xfffff0});
      palette_ramp(p, 128, 64, {0x000000, 0x303038, 0x8a8a98, 0xe8e8f0, 0xffffff});
      palette_ramp(p, 192, 64, {0x000000, 0x200840, 0x7030b0, 0xd0a0ff, 0xffffff});
      break;
    case PAL_PORTRAIT:
      palette_ramp(p, 0, 66, {0x000000, 0x101838, 0x504080, 0xc07090, 0xffc090, 0xfff8e8});
      for (int i = 66; i < 256; ++i) palette_set(p, i, 0xffffff);
      break;
    case PAL_DUAL:
      palette_ramp(p, 0, 64, {0x000000, 0x002008, 0x006020, 0x20c050, 0xa0ffb0, 0xffffff});
      palette_ramp(p, 64, 63, {0x000008, 0x001848, 0x1050b0, 0x60b0ff, 0xe0f0ff});
      palette_set(p, 127, 0x102010);
      palette_ramp(p, 128, 64, {0x080010, 0x401060, 0xa030c0, 0xff90ff, 0xffffff});
      palette_ramp(p, 192, 64, {0x040408, 0x303848, 0x8890a8, 0xe0e8f8, 0xffffff});
      break;
    case PAL_TIPZE:
      palette_ramp(p, 0, 64, {0x000000, 0x081040, 0x2050c0, 0x80d0ff, 0xffffff});
      palette_ramp(p, 64, 64, {0x100008, 0x701040, 0xf04080, 0xffc0a0, 0xffffff});
      for (int i = 128; i < 256; ++i) palette_set(p, i, 0xffffff);
      break;
    case PAL_WHIRL:
      palette_ramp(p, 0, 64, {0x000000, 0x002028, 0x006070, 0x30c0c0, 0xd0ffff});
      palette_ramp(p, 64, 64, {0x000000, 0x200838, 0x6020a0, 0xc070ff, 0xfff0ff});
      palette_ramp(p, 128, 64, {0x040408, 0x303848, 0x8890a8, 0xe0e8f8, 0xffffff});
      palette_ramp(p, 192, 64, {0x100400, 0x703000, 0xff8020, 0xffe0a0});
      break;
    case PAL_HOUSE:
      palette_ramp(p, 1, 63, {0x000410, 0x002060, 0x1060c0, 0x60c0ff, 0xe8f8ff});
      palette_ramp(p, 64, 64, {0x100400, 0x602000, 0xe06010, 0xffc060, 0xfffff0});
      // Teal steel: the frame's chrome, and what blue seen through green becomes.
      palette_ramp(p, 128, 64, {0x040810, 0x1a4050, 0x3a90a0, 0xb8eef4, 0xffffff});
      palette_ramp(p, 192, 64, {0x001008, 0x006040, 0x20c080, 0xc0ffe0});
      break;
    case PAL_END:
      palette_ramp(p, 0, 64, {0x000000, 0x060c30, 0x183080, 0x4080d0, 0xc0e8ff});
      palette_ramp(p, 64, 64, {0x100000, 0x601008, 0xe05020, 0xffb050, 0xfff0c0});
      palette_ramp(p, 128, 64, {0x020410, 0x20407c, 0x90c0f0, 0xffffff, 0x603010, 0xd08030, 0xfff0b0});
      palette_ramp(p, 192, 64, {0x000000, 0x401060, 0xc040ff, 0xffc0ff});
      break;
    case PAL_SHADE:
      palette_ramp(p, 0, 256, {0x000000, 0xffffff});
      break;
    case PAL_COUNT: break;
  }
}

}  // namespace vexil::tools
