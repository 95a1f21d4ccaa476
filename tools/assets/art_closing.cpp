// Pictures of the closing cards.
#include <algorithm>
#include <cmath>

#include "art_scenes.h"

namespace vexil::tools {

// ---- Closing pictures (palette of "images\end1.gif") ----

void art_end(Canvas* c, int which) {
  // Sky fills rows 0 to 139 and the neon floor starts at row 140. The gradient and the fade below
  // both measure from this row, so it moves them together.
  const int horizon = 140;
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      Colour col;
      // Card 3 gets plain black so that only its glowing text shows. Another value outside 0 to 2,
      // such as 4, would get the default text below but over the sky and grid.
      if (which == 3) {
        col = hex(0x000000);
      } else if (y < horizon) {
        col = grad(static_cast<float>(y) / horizon, {0x000000, 0x060c30, 0x183080, 0x4080d0});
        // Adding the card number to the seed gives each card its own stars, and the same ones on
        // every run.
        if (hash01(x, y, 131 + which) > 0.994f) col = hex(0xc0e8ff);
      } else {
        // The grid is dimmed near the horizon, where its lines crowd together: the factor is 0.325
        // at row 140 and reaches 1 at row 167, where 0.3 + 28 / 40 passes the cap.
        col = mix(hex(0x000000), hex(0xc040ff),
                  floor_grid(x, y, horizon, 900.0f, 14.0f, 0.0f) * std::min(1.0f, 0.3f + (y - horizon + 1.0f) / 40.0f));
      }
      pixel(c, x, y) = col;
    }
  }
  TextStyle big = text_style({0x20407c, 0x90c0f0, 0xffffff, 0x603010, 0xd08030, 0xfff0b0}, 0x020410, 2);
  TextStyle small = text_style({0xfff0c0, 0xffb050}, 0x100000, 1);
  switch (which) {
    case 0:
      draw_text(c, "VEXIL", FONT_SANS_BOLD, 64, 3, 160, 40, 300, 64, 0, big);
      draw_text(c, "code, graphics and music", FONT_SANS_BOLD, 16, 0, 160, 92, 300, 18, 0, small);
      draw_text(c, "by the vexil crew", FONT_SANS_BOLD, 16, 0, 160, 112, 300, 18, 0, small);
      break;
    case 1:
      draw_text(c, "GREETINGS", FONT_SANS_BOLD, 56, 3, 160, 34, 300, 56, 0, big);
      draw_text(c, "to every crew at the party,", FONT_SANS_BOLD, 16, 0, 160, 84, 300, 18, 0, small);
      draw_text(c, "every board and every diskmag", FONT_SANS_BOLD, 16, 0, 160, 102, 300, 18, 0, small);
      draw_text(c, "keep the scene alive", FONT_SANS_BOLD, 16, 0, 160, 120, 300, 18, 0, small);
      break;
    case 2:
      draw_text(c, "THANKS", FONT_SANS_BOLD, 60, 3, 160, 40, 300, 64, 0, big);
      draw_text(c, "for watching", FONT_SANS_BOLD, 24, 1, 160, 94, 300, 26, 0, small);
      draw_text(c, "released at the party, 1999", FONT_SANS_BOLD, 16, 1, 160, 120, 300, 18, 0, small);
      break;
    default: {
      // The glow fields are set on the style after text_style has built it, and before draw_text
      // reads it.
      TextStyle neon = text_style({0xffffff, 0xffc0ff, 0xc040ff}, 0x401060, 2);
      neon.glow = 0xc040ff;
      neon.glow_px = 8;
      neon.glow_a = 0.9f;
      draw_text(c, "CYA", FONT_SANS_BOLD, 120, 6, 160, 92, 280, 120, 0, neon);
      draw_text(c, "see you at the next party", FONT_SANS_BOLD, 16, 1, 160, 160, 280, 20, 0, small);
      break;
    }
  }
}

}  // namespace vexil::tools
