// Pictures of the prince scene: hall, mask, captions and textures.
#include <algorithm>
#include <cmath>

#include "art_scenes.h"

namespace vexil::tools {

namespace {

constexpr float PI = 3.14159265f;

}  // namespace

// ---- Prince (palette of "images\prince.gif") ----

void art_prince_backdrop(Canvas* c, int) {
  const int floor_y = 150;
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      Colour col;
      if (y < floor_y) {
        col = grad(y / 150.0f, {0x000000, 0x200830, 0x602080});
        // Five gothic windows between pillars.
        float cell = frac(x / 64.0f) * 64 - 32;
        // The arch top is a half circle of radius 24 stretched by 1.2: row 27.2 at the window's
        // middle, about 44.5 at its sides. The clamp keeps the square root from a negative value
        // where cell passes 24.
        float top = 56 - std::sqrt(std::max(0.0f, 24.0f * 24.0f - cell * cell)) * 1.2f;
        // The order of these tests matters: glass first, then a gold frame three pixels larger,
        // then pillars. What none of them claims, such as cell distances from 25 to 27, keeps the
        // wall gradient.
        if (std::fabs(cell) < 22 && y > top && y < 138) {
          col = grad((y - top) / (138 - top), {0x1050a0, 0x001040, 0x000000});
          if (hash01(x, y, 31) > 0.985f) col = hex(0xe0f8ff);
        } else if (std::fabs(cell) < 25 && y > top - 3 && y < 141) {
          col = hex(0xf0c040);
        } else if (std::fabs(cell) > 27) {
          float m = fbm(x / 6.0f, y / 14.0f, 0, 3, 17);
          col = grad(0.35f + 0.4f * m - 0.1f * std::fabs(std::fabs(cell) - 29.5f), {0x303038, 0x8a8a98, 0xe8e8f0});
        }
      } else {
        // Perspective by division: the added 4 keeps dz off zero at the horizon, so depth z falls
        // from 150 at row 150 to about 11 at row 199.
        float dz = y - floor_y + 4.0f, z = 600.0f / dz, wx = (x - 160.0f) * z / 160.0f;
        // Floor is needed because wx is negative left of column 160. A plain cast would round -0.5
        // and 0.5 both to 0 and make the middle squares twice as wide.
        bool dark = (static_cast<int>(std::floor(wx / 10.0f)) + static_cast<int>(std::floor(z / 10.0f))) & 1;
        // Far checks are only a few pixels across, so they are darkened: fade is 0.08 at row 150
        // and reaches 1 at row 196.
        float fade = std::min(1.0f, dz / 50.0f);
        col = dark ? grad(0.3f * fade, {0x000000, 0x602080}) : grad(0.25f + 0.45f * fade, {0x000000, 0x302000, 0x906010, 0xf0c040});
      }
      pixel(c, x, y) = col;
    }
  }
  // Drawn last, since it covers the feet of the pillars on rows 148 and 149.
  fill_rect(c, 0, floor_y - 2, 320, floor_y, hex(0xf0c040), 1);
}

void art_prince_mask(Canvas* c, int) {
  static const char* const LINES[] = {
      "mov esi,[tex]", "mov edi,[page]", "xor eax,eax", "mov al,[esi+ebx]", "mov ah,[shade]",
      "mov al,[lt+eax]", "stosb", "add ebx,edx", "dec ecx", "jnz span", "shr edx,8", "add esi,256",
      "mov bl,ah", "cmp eax,[zb+4*ecx]", "jae skip", "fstp [zb+4*ecx]", "inc edi", "loop row",
      "mov dx,3c8h", "out dx,al", "rep movsd", "ret"};
  TextStyle s = text_style({0xfffff0, 0xf0c040}, 0x000000, 0);
  const int n = sizeof(LINES) / sizeof(LINES[0]);
  // Stepping by 7 through the 22 lines mixes their order without skipping one: row 1 shows entry
  // 7, and rows 22 to 24 repeat rows 0 to 2. This works because 7 and 22 share no factor; a list
  // of 21 would show just 3 lines.
  for (int i = 0; i < 25; ++i) {
    draw_text(c, LINES[(i * 7) % n], FONT_MONO_BOLD, 11, 0, 4, 6 + i * 12.0f, 168, 12, -1, s);
  }
}

// Values of which other than 0, 1 and 2 draw nothing and leave the canvas as it was.
void art_prince_caption(Canvas* c, int which) {
  TextStyle big = text_style({0xfffff0, 0xf0c040, 0x906010, 0x302000, 0xc070e0}, 0x200830, 2);
  TextStyle small = text_style({0xffe0ff, 0xc070e0}, 0x000000, 1);
  // The figure stands in the middle of the screen: words keep to the edges.
  TextStyle line = text_style({0xffe0ff, 0xffffff}, 0x200830, 1);
  if (which == 0) {
    draw_text(c, "LIGHT", FONT_SANS_BOLD, 48, 2, 196, 22, 110, 40, 1, big);
    draw_text(c, "falls on the prince", FONT_SANS_BOLD, 12, 0, 196, 50, 130, 14, 1, small);
  }
  if (which == 1) {
    draw_text(c, "shades of", FONT_SANS_BOLD, 16, 0, 4, 15, 100, 18, -1, line);
    draw_text(c, "the night", FONT_SANS_BOLD, 16, 0, 316, 15, 100, 18, 1, line);
  }
  if (which == 2) {
    draw_text(c, "still standing", FONT_SANS_BOLD, 16, 0, 80, 48, 158, 18, 0, line);
  }
}

void art_prince_marble(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float n = fbm(x / 32.0f, y / 32.0f, 8, 5, 41);
      // The sine's absolute value drops to zero along diagonal lines, 40 apart in x + y before the
      // noise bends them. These become the dark veins; the square root below keeps them thin by
      // rising steeply from zero.
      float vein = std::fabs(std::sin((x + y) / 40.0f * PI + n * 9.0f));
      float cloud = fbm(x / 16.0f, y / 16.0f, 16, 3, 42);
      pixel(c, x, y) = grad(0.2f + 0.45f * std::sqrt(vein) + 0.3f * cloud, {0x000000, 0x303038, 0x8a8a98, 0xe8e8f0, 0xffffff});
    }
  }
}

void art_prince_gold(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      // Large tiles and a slow sheen: the plinth is seen small and must not shimmer.
      float u = frac(x / 128.0f) - 0.5f, v = frac(y / 128.0f) - 0.5f;
      // Diamond distance from the middle of the 128-pixel tile. Below 0.3 is the violet inlay, and
      // the pale rim up to 0.34 is about five pixels wide along the axes.
      float d = std::fabs(u) + std::fabs(v);
      float n = fbm(x / 64.0f, y / 64.0f, 4, 2, 43);
      // One full wave per 256 pixels, so the sheen joins up where a 256-pixel texture repeats.
      float sheen = 0.5f + 0.5f * std::sin((x - y) * 2 * PI / 256);
      Colour col = grad(0.2f + 0.35f * n + 0.35f * sheen, {0x302000, 0x906010, 0xf0c040, 0xfffff0});
      if (d < 0.3f) col = grad(0.2f + 2.2f * d * (0.6f + 0.4f * n), {0x200830, 0x602080, 0xc070e0, 0xffe0ff});
      else if (d < 0.34f) col = hex(0xfffff0);
      pixel(c, x, y) = col;
    }
  }
}

}  // namespace vexil::tools
