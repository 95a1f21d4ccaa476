// Pictures of the star scene: animated backdrop, overlay and caption.
#include <algorithm>
#include <cmath>

#include "art_scenes.h"

namespace vexil::tools {

namespace {

// Paints the layers of one scene straight into the caller's canvas: a backdrop that sets every
// pixel, an overlay of bars, text and brackets, and a caption. Only the backdrop reads its frame
// number, so it alone moves. The overlay's coordinates are fixed for a picture of 320 by 200.
constexpr float PI = 3.14159265f;

}  // namespace

// ---- Star scene (palette of "images\imgpal.gif") ----

void art_star_backdrop(Canvas* c, int frame) {
  float phase = frame / 12.0f;
  const int horizon = 124;
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      Colour col;
      if (y < horizon) {
        float r = std::hypot(x - 274.0f, (y - 100.0f) * 1.2f);
        // The two sines add at most 0.25 each way, so v stays in 0..1 and the gradient position
        // below in 0.56..0.71.
        float v = 0.5f + 0.25f * std::sin(r / 11.0f - phase * 2 * PI) + 0.25f * std::sin(x / 37.0f + y / 23.0f + phase * PI);
        float sky = static_cast<float>(y) / horizon;
        // A lit violet sky from the top down: every patch of it just under
        // the flicker's limit, the rings riding on it.
        col = grad(0.56f + 0.05f * sky + 0.1f * v, {0x000000, 0x140a44, 0x4020a8, 0xa040e0, 0xffa8ff});
      } else {
        // Ramps over 40 rows: 0.025 at row 124, 1 from row 163 down.
        float fade = std::min(1.0f, (y - horizon + 1.0f) / 40.0f);
        col = mix(grad(0.1f + 0.1f * fade, {0x000000, 0x140a44, 0x4020a8}), hex(0x80ffff),
                  floor_grid(x, y, horizon, 900.0f, 12.0f, phase) * (0.3f + 0.7f * fade));
      }
      // The half row centres the glow between rows 123 and 124, which both get exp(-1/6), about
      // 0.85.
      float glow = std::exp(-std::fabs(y - horizon + 0.5f) / 3.0f);
      pixel(c, x, y) = mix(col, hex(0xffa8ff), glow * 0.8f);
    }
  }
}

void art_star_overlay(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      // 199 - y mirrors the bottom bar: rows 0 and 199 both take gradient position 0.
      if (y < 14 || y >= 186) blend(c, x, y, grad((y < 14 ? y : 199 - y) / 14.0f, {0x303850, 0x8090b0, 0xe8f0ff, 0x303850}), 1.0f);
    }
  }
  fill_rect(c, 0, 14, 320, 15, hex(0x00a4c8), 1.0f);
  fill_rect(c, 0, 185, 320, 186, hex(0x00a4c8), 1.0f);
  TextStyle t = text_style({0x05060c, 0x303850}, 0x000000, 0);
  draw_text(c, "VEXIL  -  a qvRender production", FONT_SANS_BOLD, 12, 1, 160, 7, 300, 13, 0, t);
  draw_text(c, "no precalc, every frame in real time", FONT_SANS_BOLD, 12, 1, 160, 193, 300, 13, 0, t);
  // Corner brackets round the star.
  Colour b = hex(0x80ffff);
  const float x0 = 214, y0 = 38, x1 = 316, y1 = 162;
  for (int k = 0; k < 4; ++k) {
    // Bit 0 of k picks the right side, bit 1 the bottom; the signs turn the arms inwards. For k =
    // 3 they run from (316, 162) to x 300 and y 146.
    float cx = (k & 1) ? x1 : x0, cy = (k & 2) ? y1 : y0, sx = (k & 1) ? -1 : 1, sy = (k & 2) ? -1 : 1;
    draw_line(c, cx, cy, cx + 16 * sx, cy, 2, b, 1);
    draw_line(c, cx, cy, cx, cy + 16 * sy, 2, b, 1);
  }
  for (int i = 0; i < 12; ++i) fill_rect(c, 6 + i * 8, 176, 11 + i * 8, 180, hex(i < 8 ? 0xe06010 : 0x303850), 1);
}

void art_star_caption(Canvas* c, int) {
  TextStyle big = text_style({0xffffff, 0x80ffff, 0x00a4c8}, 0x140a44, 2);
  TextStyle small = text_style({0xffc060, 0xe06010}, 0x100400, 1);
  art_caption(c, "STAR", "shine on", big, small);
}

}  // namespace vexil::tools
