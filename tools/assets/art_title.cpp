// Pictures of the title picture, shown again by the closing scene.
#include <algorithm>
#include <cmath>

#include "art_scenes.h"

namespace vexil::tools {

// ---- Title (palette of "images\gorb2.gif") ----

void art_title(Canvas* c, int) {
  const int horizon = 128;
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      Colour col;
      if (y < horizon) {
        col = grad(static_cast<float>(y) / horizon, {0x000000, 0x0a0830, 0x32106c, 0xa02a80, 0xff6a50});
        // A disc of radius 60 around (160, 112). This branch stops at the horizon, so its part
        // below row 127 is never drawn.
        float r = std::hypot(x - 160.0f, y - 112.0f);
        if (r < 60) {
          // The product grows faster with each row, so the cuts crowd together downwards: at y =
          // 104 it is 5, which stays solid, and at y = 106 it is 9, which leaves remainder 0 and
          // is cut.
          bool cut = y > 100 && static_cast<int>((y - 100) * (1 + (y - 100) / 12.0f)) % 9 < 3;
          if (!cut) col = grad((y - 52.0f) / 76.0f, {0xffd070, 0xff6a50, 0xa02a80});
        }
        // Tested after the disc, so a star may also land on it. The fixed seed gives the same
        // stars on each run.
        if (hash01(x, y, 3) > 0.996f && y < 90) col = hex(0xffd070);
      } else {
        col = mix(hex(0x000000), hex(0xff80ff),
                  floor_grid(x, y, horizon, 1200.0f, 14.0f, 0.0f) * std::min(1.0f, 0.3f + (y - horizon + 1.0f) / 50.0f));
      }
      // Applied to both halves, so the glow covers the seam at the horizon.
      col = mix(col, hex(0xffd070), std::exp(-std::fabs(y - horizon + 0.5f) / 2.0f) * 0.9f);
      pixel(c, x, y) = col;
    }
  }
  TextStyle logo = text_style({0x20407c, 0x90c0f0, 0xffffff, 0x603010, 0xd08030, 0xfff0b0}, 0x020410, 2);
  logo.glow = 0xc020c0;
  logo.glow_px = 6;
  logo.glow_a = 0.9f;
  draw_text(c, "VEXIL", FONT_SANS_OBLIQUE, 110, 4, 160, 58, 300, 96, 0, logo);
  TextStyle sub = text_style({0xc0ffff, 0x00c0e0}, 0x000000, 1);
  draw_text(c, "a qvRender production", FONT_SANS_BOLD, 16, 1, 160, 150, 300, 18, 0, sub);
  draw_text(c, "party version 1999", FONT_SANS_BOLD, 12, 1, 160, 176, 300, 14, 0, sub);
}

}  // namespace vexil::tools
