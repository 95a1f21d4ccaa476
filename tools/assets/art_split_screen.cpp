// Pictures of the split screen scene: backdrop, strip, caption, tunnel
// texture and the closing picture of the scene.
#include <algorithm>
#include <cmath>

#include "art_scenes.h"

namespace vexil::tools {

// ---- Split screen (palette of "images\dual.gif") ----

void art_dual_backdrop(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      Colour col;
      if (x < 160) {
        col = grad(0.3f + 0.2f * fbm(x / 12.0f, y / 12.0f, 0, 3, 101), {0x040408, 0x303848, 0x8890a8});
      } else {
        col = grad(0.15f + 0.15f * (y / 200.0f), {0x080010, 0x401060, 0xa030c0});
        // Grid lines every 20 pixels, counted from the right half's own left edge at column 160.
        if ((x - 160) % 20 == 0 || y % 20 == 0) col = mix(col, hex(0xa030c0), 0.5f);
      }
      pixel(c, x, y) = col;
    }
  }
  // The left window, key colour 127, where the tunnel shows.
  for (int y = 0; y < c->h; ++y) {
    // Must follow the first pass, which writes the whole canvas and would paint over the window.
    for (int x = 0; x < 160; ++x) {
      // Distance to a rounded box: an inner box of half size 62 by 72 around (80, 104), widened by
      // a corner radius of 10. Negative d is inside, which gives columns 8 to 151 and rows 22 to
      // 185.
      float dx = std::max(std::fabs(x + 0.5f - 80) - 62, 0.0f), dy = std::max(std::fabs(y + 0.5f - 104) - 72, 0.0f);
      float d = std::hypot(dx, dy) - 10;
      // Inside, the index itself is forced to 127 instead of being matched from a colour; the next
      // 3 pixels outwards form the rim.
      if (d < 0) set_force(c, x, y, 127);
      else if (d < 3) blend(c, x, y, grad(d / 3, {0xa0ffb0, 0x20c050, 0x002008}), 1);
    }
  }
  // The divider goes on last so that it hides the seam between the halves at column 160.
  fill_rect(c, 156, 0, 164, 200, hex(0x8890a8), 1);
  fill_rect(c, 158, 0, 160, 200, hex(0xe0e8f8), 1);
  TextStyle t = text_style({0xffffff, 0x8890a8}, 0x040408, 1);
  draw_text(c, "VEXIL", FONT_SANS_BOLD, 12, 2, 80, 11, 100, 14, 0, t);
}

void art_dual_bits(Canvas* c, int) {
  TextStyle one = text_style({0xffffff, 0xa0ffb0, 0x20c050}, 0x000000, 1);
  TextStyle dim = text_style({0x20c050, 0x006020}, 0x000000, 1);
  for (int row = 0; row < 10; ++row) {
    for (int col = 0; col < 8; ++col) {
      // One hash decides both gaps and brightness: below 0.3 the cell stays empty, above 0.75 it
      // is bright, otherwise dim. The digit uses another seed, so it is drawn independently of the
      // brightness.
      float h = hash01(col, row, 111);
      if (h < 0.3f) continue;
      const char* digit = hash01(col, row, 112) > 0.5f ? "1" : "0";
      // Cells are 20 pixels square and text is placed by its centre: column 3, row 2 lands on (70,
      // 50).
      draw_text(c, digit, FONT_MONO_BOLD, 18, 0, col * 20 + 10.0f, row * 20 + 10.0f, 18, 20, 0, h > 0.75f ? one : dim);
    }
  }
}

void art_dual_caption(Canvas* c, int) {
  TextStyle t = text_style({0xffffff, 0xa0ffb0, 0x20c050}, 0x000000, 2);
  draw_text(c, "DUAL", FONT_SANS_BOLD, 24, 2, 36, 12.5f, 72, 25, 0, t);
}

void art_dual_tunnel(Canvas* c, int) {
  // Both digits are rendered once and their masks reused for all 256 cells.
  TextMask zero, one;
  font_render("0", FONT_MONO_BOLD, 14, 0, &zero);
  font_render("1", FONT_MONO_BOLD, 14, 0, &one);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // Lines sit on the first row and column of each 16-pixel cell only, so the spacing stays
      // even where the 256-pixel texture repeats.
      float line = (x % 16 == 0 || y % 16 == 0) ? 1.0f : 0.0f;
      pixel(c, x, y) = mix(grad(0.12f + 0.1f * fbm(x / 16.0f, y / 16.0f, 16, 2, 121), {0x000000, 0x002008, 0x006020}),
                           hex(0x20c050), line * 0.6f);
    }
  }
  for (int cy = 0; cy < 16; ++cy) {
    for (int cx = 0; cx < 16; ++cx) {
      const TextMask& m = hash01(cx, cy, 122) > 0.5f ? one : zero;
      // Each digit lit from above, some brighter than others.
      float glow = hash01(cx, cy, 123);
      // Centres the mask in its cell: a mask 9 wide starts (16 - 9) / 2 = 3 pixels in.
      int ox = cx * 16 + (16 - m.w) / 2, oy = cy * 16 + (16 - m.h) / 2;
      for (int y = 0; y < m.h; ++y) {
        // The vertical term falls from 0.3 at the top towards 0. With full glow the sum would
        // reach 1.1, hence the cap at 1.
        Colour ink = grad(std::min(1.0f, 0.25f + 0.55f * glow + 0.3f * (1.0f - y / float(m.h))),
                          {0x006020, 0x20c050, 0xa0ffb0, 0xffffff});
        for (int x = 0; x < m.w; ++x) blend(c, ox + x, oy + y, ink, m.a[static_cast<size_t>(y) * m.w + x]);
      }
    }
  }
}

void art_tipze(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      Colour col = grad(y / 200.0f, {0x000000, 0x081040, 0x2050c0});
      float dx = (x - 160.0f) / 60, dy = (y - 90.0f) / 60, r2 = dx * dx + dy * dy;
      // A ball of radius 60 around (160, 90). Only inside it is 1 - r2 positive, so the root below
      // is defined.
      if (r2 < 1) {
        float nz = std::sqrt(1 - r2);
        // Dot product of the surface normal with a light from the upper left, a vector of nearly
        // unit length; the side facing away is held at 0.
        float light = std::max(0.0f, -0.4f * dx - 0.5f * dy + 0.77f * nz);
        col = grad(0.1f + 0.8f * light, {0x100008, 0x701040, 0xf04080, 0xffc0a0});
        // The high power keeps the highlight small: light 0.9 gives a weight of only about 0.08.
        col = mix(col, hex(0xffffff), std::pow(light, 24.0f));
      }
      pixel(c, x, y) = col;
    }
  }
  TextStyle t = text_style({0xffffff, 0x80d0ff, 0x2050c0}, 0x000000, 2);
  draw_text(c, "two of a kind", FONT_SANS_BOLD, 32, 2, 160, 176, 300, 32, 0, t);
}

}  // namespace vexil::tools
