// Pictures of the brain scene: backdrop, captions and the star sprite.
#include <algorithm>
#include <cmath>

#include "art_scenes.h"

namespace vexil::tools {

// ---- Brain (palette of "images\brainb.gif") ----

void art_brain_backdrop(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float r = std::hypot(x - 160.0f, (y - 100.0f) * 1.3f) / 190.0f;
      pixel(c, x, y) = grad(0.2f + 0.5f * (1 - r), {0x000008, 0x002050, 0x0070b0, 0x40d0ff});
    }
  }
  Rng rng{2026};
  float px[70], py[70];
  for (int i = 0; i < 70; ++i) {
    do {
      px[i] = rng_float(&rng) * 320, py[i] = rng_float(&rng) * 200;
    } while (std::hypot(px[i] - 160, (py[i] - 100) * 1.4f) < 70);
  }
  for (int i = 0; i < 70; ++i) {
    for (int j = i + 1; j < 70; ++j) {
      float d = std::hypot(px[i] - px[j], py[i] - py[j]);
      if (d < 52) draw_line(c, px[i], py[i], px[j], py[j], 1.0f, hex(0x0070b0), 0.9f - d / 80);
    }
  }
  for (int i = 0; i < 70; ++i) {
    fill_disc(c, px[i], py[i], 3.5f, hex(0x002050), 0.8f);
    fill_disc(c, px[i], py[i], 2.0f, hex(0x40d0ff), 1.0f);
    fill_disc(c, px[i], py[i], 0.9f, hex(0xe0ffff), 1.0f);
  }
  colour_zero_band(c, 10);
}

void art_brain_caption(Canvas* c, int which) {
  TextStyle big = text_style({0xfff0f8, 0xffa0d0, 0xd04890, 0x300818, 0xd09020, 0xffe080}, 0x000000, 2);
  TextStyle small = text_style({0xe0ffff, 0x40d0ff}, 0x000008, 1);
  // The brain fills the middle: the words sit at the foot of the card, thin
  // and small, so that they cross only the stem and the lower lobes.
  big.hollow = true;
  big.outline = 0xffa0d0;
  if (which == 0) {
    draw_text(c, "THINK", FONT_SANS_BOLD, 24, 2, 106, 59, 200, 20, 0, big);
  } else {
    draw_text(c, "DREAM", FONT_SANS_BOLD, 24, 2, 106, 78, 200, 20, 0, big);
    draw_text(c, "of a thousand stars", FONT_SANS_BOLD, 12, 0, 106, 93, 200, 14, 0, small);
  }
}

void art_brain_star(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float dx = std::fabs(x + 0.5f - 12), dy = std::fabs(y + 0.5f - 12);
      // A round glow plus a vertical and a horizontal streak. The sum exceeds 1 near the centre,
      // hence the cap.
      float v = std::exp(-std::hypot(dx, dy) / 2.5f) + std::exp(-dx / 1.0f) * std::exp(-dy / 5.0f) +
                std::exp(-dy / 1.0f) * std::exp(-dx / 5.0f);
      v = std::min(v, 1.0f);
      // Faint pixels are left untouched, so the star has no square edge.
      if (v > 0.12f) blend(c, x, y, grad(v, {0x503000, 0xd09020, 0xffe080, 0xffffff}), 1.0f);
    }
  }
}

}  // namespace vexil::tools
