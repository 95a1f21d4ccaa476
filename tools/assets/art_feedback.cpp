// Pictures of the feedback blob scene: frame, caption and texture.
#include <algorithm>
#include <cmath>

#include "art_scenes.h"

namespace vexil::tools {

namespace {

constexpr float PI = 3.14159265f;

}  // namespace

// ---- Feedback blob (palette of "images\feedbw.gif", entries 0-191) ----

void art_feed_frame(Canvas* c, int) {
  // The picture starts fully opaque and the second pass cuts the holes by clearing alpha. Filling
  // after that pass would close them again.
  std::fill(c->alpha.begin(), c->alpha.end(), 1.0f);
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      // Stripes follow x + y, so they run diagonally: sums 0 to 9 are dark, 10 to 19 light, and so
      // on.
      bool stripe = static_cast<int>((x + y) / 10.0f) & 1;
      pixel(c, x, y) = stripe ? grad(y / 200.0f, {0xffffff, 0x808080}) : hex(0x101010);
    }
  }
  // See-through areas: a big rounded window and four portholes.
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      // Distance to a 200 by 104 core, less 24, gives a rounded window spanning x 36 to 284 and y
      // 24 to 176. At (40, 100), dx is 19.5 and dy 0, so d is -4.5: inside.
      float dx = std::max(std::fabs(x + 0.5f - 160) - 100, 0.0f), dy = std::max(std::fabs(y + 0.5f - 100) - 52, 0.0f);
      float d = std::hypot(dx, dy) - 24;
      for (int k = 0; k < 4; ++k) {
        float px = (k & 1) ? 300 : 20, py = (k & 2) ? 180 : 20;
        // Taking the smallest distance joins the window and portholes into one shape, so one test
        // below handles both holes and rims.
        d = std::min(d, std::hypot(x + 0.5f - px, y + 0.5f - py) - 12);
      }
      if (d < 0) c->alpha[static_cast<size_t>(y) * c->w + x] = 0;
      else if (d < 4) pixel(c, x, y) = grad(d / 4, {0xffffff, 0x404040});
    }
  }
}

void art_feed_caption(Canvas* c, int) {
  TextStyle big = text_style({0xffc0ff, 0xa040e0, 0x401080, 0xff9020, 0xffffc0}, 0x080010, 2);
  TextStyle small = text_style({0xffffff, 0x808080}, 0x040404, 1);
  art_caption(c, "FEEDBACK", "loop the loop", big, small);
}

void art_feed_texture(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      // Both angles make one turn in 256 pixels and are used only in whole multiples, so the waves
      // meet at the tile's edges.
      float u = x * 2 * PI / 256, v = y * 2 * PI / 256;
      float n = fbm(x / 32.0f, y / 32.0f, 8, 3, 81);
      float p = std::sin(2 * u + 3 * n) + std::sin(3 * v + std::sin(u)) + std::sin(u + v + 4 * n);
      float t = 0.5f + p / 6;
      // With p from -3 to 3, t runs from 0 to 1. The violet ramp ends near 0.9 and the orange one
      // starts at 0.1, which leaves a sharp border at t = 0.5.
      pixel(c, x, y) = t < 0.5f ? grad(0.2f + t * 1.4f, {0x080010, 0x401080, 0xa040e0, 0xffc0ff})
                                : grad((t - 0.5f) * 1.8f + 0.1f, {0x100400, 0x803000, 0xff9020, 0xffffc0});
    }
  }
}

}  // namespace vexil::tools
