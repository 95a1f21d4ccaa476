// Pictures of the radio scene: backdrop, symbols, captions and textures.
#include <algorithm>
#include <cmath>

#include "art_scenes.h"

namespace vexil::tools {

// ---- Radio (palette of "images\radiobk.gif") ----

void art_radio_backdrop(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      Colour col = grad(0.3f + 0.25f * (1 - y / 200.0f), {0x020304, 0x283038, 0x707c88});
      // Speaker grille dots.
      float gx = frac(x / 6.0f) - 0.5f, gy = frac(y / 6.0f) - 0.5f;
      if (x < 256 && y < 160 && std::hypot(gx, gy) < 0.28f) col = hex(0x020304);
      float glow = std::exp(-std::hypot(x - 128.0f, y - 84.0f) / 70.0f);
      col = mix(col, hex(0x00804a), 0.5f * glow);
      // The symbol strip and the dial are the only parts of the page that
      // nothing bright passes over: there it is lit nearly to the flicker's
      // limit, the wall elsewhere stays dark under the set and the captions.
      if (x >= 256) col = grad(0.55f + 0.06f * std::sin(x * 0.8f), {0x000000, 0x002010, 0x00804a, 0x40ffa0});
      pixel(c, x, y) = col;
    }
  }
  fill_rect(c, 256, 0, 258, 200, hex(0x40ffa0), 1);
  // The dial: wood frame, glass scale, numbers and a red needle.
  bevel_rect(c, 4, 162, 252, 198, 3, hex(0x603010), hex(0xb07030), hex(0x200c04));
  fill_rect(c, 9, 167, 247, 193, hex(0x005030), 1);
  for (int i = 0; i <= 40; ++i) {
    float x = 14 + i * 5.7f;
    draw_line(c, x, 168, x, i % 5 == 0 ? 175 : 171, 1, hex(0x40ffa0), 1);
  }
  TextStyle num = text_style({0xe0fff0, 0x40ffa0}, 0x002010, 0);
  static const char* const FREQ[5] = {"88", "92", "96", "100", "104"};
  for (int i = 0; i < 5; ++i) draw_text(c, FREQ[i], FONT_MONO_BOLD, 10, 0, 14 + i * 57.0f, 184, 30, 12, 0, num);
  draw_line(c, 150, 166, 150, 194, 2, hex(0xff8040), 1);
  TextStyle label = text_style({0xfff0e0, 0xff8040}, 0x000000, 1);
  draw_text(c, "FM  MW  SW", FONT_SANS_BOLD, 10, 2, 8, 10, 80, 12, -1, label);
}

void art_radio_symbols(Canvas* c, int) {
  static const char* const ITEMS[14] = {"FM", "88", "92", "MW", "540", "SW", "7.2", "LW", "96", "MHz", "100", "kHz", "104", "108"};
  TextStyle s = text_style({0xe0fff0, 0x40ffa0, 0x00804a}, 0x000000, 1);
  for (int i = 0; i < 14; ++i) {
    // The height is split into 14 equal cells, one per entry of ITEMS, and cy is the middle of a
    // cell. A change in the number of entries must also reach this divisor and the loop.
    float cy = (i + 0.5f) * c->h / 14.0f;
    draw_text(c, ITEMS[i], FONT_MONO_BOLD, 13, 0, 16, cy - 3, 30, 14, 0, s);
    for (int x = 2; x < 30; ++x) {
      // The wave swings two rows either side of cy + 8, which keeps it below the text. Adding i
      // shifts its phase, so neighbouring rows differ.
      float y = cy + 8 + 2.0f * std::sin(x * 0.7f + i);
      blend(c, x, static_cast<int>(y), hex(0xff8040), 1.0f);
    }
  }
}

// Any value of which other than 0, 1 or 2 draws the "ON AIR" caption.
void art_radio_caption(Canvas* c, int which) {
  TextStyle big = text_style({0xe0fff0, 0x40ffa0, 0x00804a, 0x002010, 0xc02000, 0xff8040}, 0x000000, 2);
  TextStyle small = text_style({0xfff0d8, 0xf0c080}, 0x200c04, 1);
  // The radio fills the screen: thin lines of type, big words hollow.
  big.outline = 0x40ffa0;
  switch (which) {
    case 0: draw_text(c, "keep watching", FONT_SANS_BOLD, 16, 2, 140, 20, 280, 18, 0, small); break;
    case 1:
      big.hollow = true;
      draw_text(c, "STAY", FONT_SANS_BOLD, 48, 2, 4, 22, 176, 44, -1, big);
      draw_text(c, "tuned for more", FONT_SANS_BOLD, 12, 0, 4, 58, 176, 14, -1, small);
      break;
    case 2:
      big.hollow = true;
      draw_text(c, "VEXIL FM", FONT_SANS_BOLD, 48, 2, 4, 22, 208, 44, -1, big);
      draw_text(c, "all night long", FONT_SANS_BOLD, 12, 0, 4, 52, 208, 14, -1, small);
      break;
    default:
      big.hollow = true;
      draw_text(c, "ON AIR", FONT_SANS_BOLD, 48, 2, 4, 22, 176, 44, -1, big);
      draw_text(c, "the signal is clear", FONT_SANS_BOLD, 12, 0, 4, 52, 176, 14, -1, small);
      break;
  }
}

// The front of the radio model, in three bands: the speaker grille (rows
// 0-79), the tuning dial (rows 80-111) and brushed chrome for the knobs,
// handle and aerial (rows 112-127).
void art_radio_grill(Canvas* c, int) {
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float gx = frac(x / 8.0f) - 0.5f, gy = frac(y / 8.0f) - 0.5f, d = std::hypot(gx, gy);
      float brushed = fbm(x / 2.0f, y / 16.0f, 64, 3, 71);
      Colour col = grad(0.35f + 0.3f * brushed + 0.2f * (1 - y / 80.0f), {0x020304, 0x283038, 0x707c88, 0xc8d0d8, 0xffffff});
      if (d < 0.3f) col = grad(d / 0.3f, {0x020304, 0x020304, 0x283038});
      else if (d < 0.36f && gy < 0) col = hex(0xc8d0d8);
      // A bright rim round the grille.
      if (x < 3 || x > 124 || y < 3 || y > 76) col = grad(0.8f - 0.1f * (x < 3 || y < 3), {0x283038, 0xc8d0d8, 0xffffff});
      pixel(c, x, y) = col;
    }
  }
  // The dial: a chrome frame round a lit glass scale with ticks and a red needle.
  fill_rect(c, 0, 80, 128, 112, hex(0xc8d0d8), 1);
  fill_rect(c, 3, 83, 125, 109, hex(0x00804a), 1);
  fill_rect(c, 4, 84, 124, 108, hex(0x002010), 1);
  for (int i = 0; i <= 20; ++i) {
    float x = 8 + i * 5.6f;
    draw_line(c, x, 86, x, i % 5 == 0 ? 96 : 91, 1.5f, hex(0xe0fff0), 1);
  }
  fill_rect(c, 6, 100, 122, 102, hex(0x40ffa0), 1);
  draw_line(c, 70, 84, 70, 108, 3, hex(0xff8040), 1);
  for (int y = 112; y < 128; ++y)
    for (int x = 0; x < c->w; ++x)
      pixel(c, x, y) = grad(0.5f + 0.45f * std::sin(x / 128.0f * 6.2832f), {0x283038, 0x707c88, 0xc8d0d8, 0xffffff});
}

void art_radio_wood(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float n = fbm(x / 32.0f, y / 8.0f, 4, 4, 73);
      // Without noise the bands repeat about every 19 rows. The noise shifts them by up to 40 rows
      // per unit of n, which bends them into grain.
      float ring = 0.5f + 0.5f * std::sin((y + n * 40.0f) / 3.0f);
      // Squaring ring narrows the light bands and widens the dark ones: 0.5 counts as 0.25, while
      // 1 stays 1.
      pixel(c, x, y) = grad(0.15f + 0.55f * ring * ring + 0.3f * n, {0x200c04, 0x603010, 0xb07030, 0xf0c080, 0xfff0d8});
    }
  }
}

}  // namespace vexil::tools
