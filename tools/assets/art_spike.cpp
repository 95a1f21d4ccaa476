// Pictures of the spike scene: backdrops, symbol strip and credits.
#include <algorithm>
#include <cmath>

#include "art_scenes.h"

namespace vexil::tools {

namespace {

constexpr float PI = 3.14159265f;

}  // namespace

// ---- Spike scene (the layout shared by "zorpal", "rorpal", "infpal"; drawn in zorpal) ----

void art_spike_backdrop(Canvas* c, int frame) {
  float phase = frame / 6.0f * 2 * PI;
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float dx = x - 75.0f, dy = y - 100.0f;
      float r = std::hypot(dx, dy), th = std::atan2(dy, dx);
      float rings = 0.5f + 0.5f * std::sin(r / 7.0f - phase);
      float spokes = 0.5f + 0.5f * std::sin(8 * th + phase);
      float fall = std::exp(-r / 420.0f);
      float v = (0.30f + 0.38f * rings * rings + 0.17f * spokes) * fall;
      // Above and below the credits' band right of the spike, and along the
      // top and bottom edges over it, nothing passes over the picture: there
      // it is lit up to the flicker's limit.
      float away = std::fabs(dy);
      float open = std::max(std::clamp((away - 46.0f) / 12.0f, 0.0f, 1.0f) * std::clamp((x - 140.0f) / 30.0f, 0.0f, 1.0f),
                            std::clamp((away - 80.0f) / 8.0f, 0.0f, 1.0f));
      v += 0.7f * open * (1.0f - v);
      Colour col = grad(v, {0x000000, 0x3a2000, 0xc07800, 0xffc840, 0xfff8e8});
      // A faint hexagonal grid in the second hue at the right.
      float hx = x / 14.0f, hy = y / 12.0f + (static_cast<int>(std::floor(hx)) & 1) * 0.5f;
      float edge = std::min(std::min(frac(hx), 1 - frac(hx)), std::min(frac(hy), 1 - frac(hy)));
      float grid = std::max(0.0f, 1 - edge * 10) * std::clamp((x - 150) / 120.0f, 0.0f, 1.0f);
      pixel(c, x, y) = mix(col, hex(0x007878), grid * 0.7f);
    }
  }
}

void art_spike_symbols(Canvas* c, int) {
  static const char* const GLYPHS[11] = {"3F", "A7", "<>", "0D", "%%", "E4", "::", "9B", "##", "C0", "+="};
  TextStyle s = text_style({0xfff8e8, 0xffc840, 0xc07800}, 0x000000, 1);
  for (int i = 0; i < 11; ++i) {
    float cy = (i + 0.5f) * c->h / 11.0f;
    draw_text(c, GLYPHS[i], FONT_MONO_BOLD, 18, 0, 16, cy, 30, 20, 0, s);
    fill_rect(c, 2, cy + 10, 30, cy + 11, hex(0x007878), 1);
  }
}

void art_spike_credit(Canvas* c, int which) {
  // The spike turns about the left third of the card: the credit keeps to
  // the right, and its big word is hollow.
  static const char* const BIG[3] = {"CODE", "GRAPHICS", "MUSIC"};
  static const char* const SMALL[3] = {"coded by the vexil crew", "pixelled by the vexil crew",
                                       "tracked by the vexil crew"};
  TextStyle big = text_style({0xffffff}, 0xe0e8f8, 2);
  big.hollow = true;
  TextStyle small = text_style({0xfff8e8, 0xffc840}, 0x000000, 1);
  // Right edge at column 262 of the card: clear of the symbol strip.
  draw_text(c, BIG[which], FONT_SANS_BOLD, 64, 2, 262, 26, 160, 48, 1, big);
  draw_text(c, SMALL[which], FONT_SANS_BOLD, 14, 0, 262, 66, 200, 16, 1, small);
}

}  // namespace vexil::tools
