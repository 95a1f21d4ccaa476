// Pictures of the opening scene: logo, backdrop, tunnel texture and box.
#include <algorithm>
#include <cmath>

#include "art_scenes.h"

namespace vexil::tools {

// ---- Opening scene (palette of "images\cyberpnk.gif") ----

void art_opening_logo(Canvas* c, int) {
  // Hollow letters: the objects behind the logo stay in view.
  TextStyle s = text_style({0xffffff}, 0xb060ff, 2);
  s.hollow = true;
  draw_text(c, "VEXIL", FONT_SANS_OBLIQUE, 80, 4, c->w * 0.5f, c->h * 0.5f, c->w - 2, c->h - 2, 0, s);
}

void art_opening_backdrop(Canvas* c, int) {
  // Steel bars above and below a window whose colour-1 pixels show the tunnel.
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float n = fbm(x / 16.0f, y / 16.0f, 0, 3, 11);
      pixel(c, x, y) = grad(0.15f + 0.25f * n, {0x06080e, 0x3a4256, 0x98a2b8});
    }
  }
  for (int y = 0; y < c->h; y += 4) fill_rect(c, 0, y, c->w, y + 1, hex(0x06080e), 0.35f);
  // Circuit traces in the bars.
  Rng rng{77};
  for (int i = 0; i < 40; ++i) {
    // Traces run in the gaps between the labels of the two bars.
    bool top = i < 24;
    float y = top ? 3 + rng_float(&rng) * 15 : 182 + rng_float(&rng) * 15;
    float x = top ? 92 + rng_float(&rng) * 70 : ((i & 1) ? 2 : 282) + rng_float(&rng) * 10;
    float len = top ? 8 + rng_float(&rng) * 30 : 6 + rng_float(&rng) * 20;
    draw_line(c, x, y, x + len, y, 1.0f, hex(0xff9020), 0.5f);
    fill_disc(c, x + len, y, 1.6f, hex(0xfff0a0), 0.8f);
  }
  TextStyle label = text_style({0xffffff, 0x98a2b8}, 0x06080e, 1);
  draw_text(c, "qvRender", FONT_SANS_BOLD, 12, 1, 14, 14, 120, 14, -1, label);
  draw_text(c, "VEXIL 1999", FONT_SANS_BOLD, 12, 1, 250, 14, 140, 14, 0, label);
  // The window: rounded corners, glowing rim, key colour 1 inside.
  const int x0 = 8, y0 = 22, x1 = 312, y1 = 178, r = 16;
  for (int y = y0 - 4; y < y1 + 4; ++y) {
    for (int x = x0 - 4; x < x1 + 4; ++x) {
      float dx = std::max({x0 + r - (x + 0.5f), 0.0f, (x + 0.5f) - (x1 - r)});
      float dy = std::max({y0 + r - (y + 0.5f), 0.0f, (y + 0.5f) - (y1 - r)});
      float d = std::hypot(dx, dy) - r;  // < 0 inside
      if (d < -1.0f) set_force(c, x, y, 1);
      else if (d < 2.5f) blend(c, x, y, grad((d + 1) / 3.5f, {0xfff0a0, 0xff9020, 0x904000}), 1.0f);
    }
  }
  colour_zero_band(c, 8);
}

void art_opening_tunnel(Canvas* c, int) {
  // Rows follow the angle round the tunnel, columns its depth: both wrap at 256.
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      float n = fbm(x / 32.0f, y / 32.0f, 8, 4, 5);
      float gx = std::fabs(frac(x / 32.0f) - 0.5f) * 32, gy = std::fabs(frac(y / 32.0f) - 0.5f) * 32;
      float line = std::max(0.0f, 1.0f - (16 - std::max(gx, gy)) / 1.6f);
      float inner = std::max(0.0f, 1.0f - (16 - std::max(std::fabs(frac(x / 8.0f) - 0.5f) * 8,
                                                         std::fabs(frac(y / 8.0f) - 0.5f) * 8)) / 0.8f);
      Colour col = grad(0.15f + 0.3f * n, {0x000000, 0x040a30, 0x0a2a78, 0x1c6cd8});
      col = mix(col, hex(0x1c6cd8), inner * 0.35f);
      col = mix(col, hex(0x50c8ff), line);
      int cx = x / 32, cy = y / 32;
      if (hash01(cx, cy, 9) > 0.55f) {
        float nd = std::hypot(std::fabs(frac(x / 32.0f + 0.5f) - 0.5f) * 32, std::fabs(frac(y / 32.0f + 0.5f) - 0.5f) * 32);
        col = mix(col, grad(std::max(0.0f, 1 - nd / 6), {0xff9020, 0xfff0a0}), std::clamp(1.5f - nd / 4, 0.0f, 1.0f));
      }
      pixel(c, x, y) = col;
    }
  }
}

void art_opening_box(Canvas* c, int) {
  bevel_rect(c, 0, 0, 128, 128, 6, hex(0x3a4256), hex(0x98a2b8), hex(0x06080e));
  for (int y = 6; y < 122; ++y) {
    for (int x = 6; x < 122; ++x) {
      float n = fbm(x / 8.0f, y / 8.0f, 0, 3, 21);
      blend(c, x, y, grad(0.3f + 0.3f * n + 0.2f * (1 - y / 128.0f), {0x06080e, 0x3a4256, 0x98a2b8}), 1.0f);
    }
  }
  for (int i = 0; i < 4; ++i) fill_disc(c, (i & 1) ? 115 : 13, (i & 2) ? 115 : 13, 3.0f, hex(0xffffff), 0.9f);
  TextStyle v = text_style({0xfff0a0, 0xff9020, 0x904000}, 0x100018, 3);
  v.glow = 0xe0407a;
  v.glow_px = 5;
  v.glow_a = 0.8f;
  draw_text(c, "V", FONT_SANS_BOLD, 100, 0, 64, 58, 100, 96, 0, v);
  TextStyle t = text_style({0xffffff, 0x50c8ff}, 0x06080e, 1);
  draw_text(c, "qvR", FONT_MONO_BOLD, 16, 0, 64, 110, 60, 18, 0, t);
}

}  // namespace vexil::tools
