// Pictures of the rotozoom layers and house scene: frame, strip and layers.
#include <algorithm>
#include <cmath>

#include "art_scenes.h"

namespace vexil::tools {

namespace {

constexpr float PI = 3.14159265f;

}  // namespace

// ---- Rotozoom layers and house (palette of "images\fadepth.gif") ----

void art_house_frame(Canvas* c, int) {
  // Everything of colour 0 shows the two layers.
  std::fill(c->alpha.begin(), c->alpha.end(), 0.0f);
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      int d = std::min(std::min(x, 319 - x), std::min(y, 199 - y));
      if (d < 12) blend(c, x, y, grad(d / 12.0f, {0x1a4050, 0xb8eef4, 0x3a90a0, 0x1a4050}), 1);
    }
  }
  for (int k = 0; k < 4; ++k) {
    float cx = (k & 1) ? 308 : 12, cy = (k & 2) ? 188 : 12;
    fill_disc(c, cx, cy, 20, hex(0x3a90a0), 1);
    fill_disc(c, cx, cy, 14, hex(0xe06010), 1);
    fill_disc(c, cx, cy, 6, hex(0xffc060), 1);
  }
  draw_ring(c, 160, 100, 84, 3, hex(0xb8eef4), 1);
}

void art_house_strip(Canvas* c, int) {
  TextStyle t = text_style({0xfffff0, 0xffc060, 0xe06010}, 0x000410, 2);
  // Two copies of the strip run at the bottom, at times 320 pixels apart:
  // the text keeps to the first 320 columns and the rest is clear, so the
  // copies never print over each other.
  draw_text(c, "greetings to every coder,", FONT_SANS_BOLD, 14, 0, 4, 8, 312, 14, -1, t);
  draw_text(c, "pixeller and tracker out there", FONT_SANS_BOLD, 14, 0, 4, 22, 312, 14, -1, t);
}

void art_house_layer(Canvas* c, int which) {
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      Colour col;
      if (which == 0) {
        bool check = ((x / 32) + (y / 32)) & 1;
        float r = std::hypot(frac(x / 32.0f) - 0.5f, frac(y / 32.0f) - 0.5f);
        float n = fbm(x / 16.0f, y / 16.0f, 16, 3, 141);
        // Checks that differ in hue more than in light: the layer slides in
        // blocks as large as a flash patch, so their light stays close.
        col = grad((check ? 0.36f : 0.26f) + 0.15f * n + 0.1f * (0.5f - r), {0x000410, 0x002060, 0x1060c0, 0x60c0ff});
        if (check) col = mix(col, hex(0x602000), 0.35f);
        if (std::fabs(r - 0.32f) < 0.05f) col = grad(0.6f - std::fabs(r - 0.32f) * 6, {0x1060c0, 0x60c0ff, 0xe8f8ff});
      } else {
        // Soft green waves with one bright ring: seen through, they tint the first layer.
        float s = 0.5f + 0.25f * std::sin((x + y) * 2 * PI / 64) + 0.25f * std::sin((x - 2 * y) * 2 * PI / 128);
        col = grad(s, {0x001008, 0x006040, 0x20c080, 0xc0ffe0});
        float ring = std::fabs(std::hypot(x - 128.0f, y - 128.0f) - 80);
        if (ring < 6) col = grad(ring / 6, {0xfffff0, 0xffc060, 0xe06010});
      }
      pixel(c, x, y) = col;
    }
  }
}

}  // namespace vexil::tools
