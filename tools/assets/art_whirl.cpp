// Pictures of the whirl scene backdrop.
#include <algorithm>
#include <cmath>

#include "art_scenes.h"

namespace vexil::tools {

// ---- Whirl (palette of "images\fadeaway.gif") ----

void art_whirl_backdrop(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      // The + 1 keeps log(r) below finite at the centre, where the distance is 0.
      float dx = x - 100.0f, dy = y - 100.0f, r = std::hypot(dx, dy) + 1, th = std::atan2(dy, dx);
      // Three arms on a logarithmic spiral. The factor on th must be whole: atan2 jumps by a full
      // turn at the left, and only whole multiples of that leave no seam.
      float arm = 0.5f + 0.5f * std::sin(3 * th + std::log(r) * 5.0f);
      float fall = std::exp(-r / 200.0f);
      Colour col = arm > 0.5f ? grad((arm - 0.5f) * 1.2f * fall + 0.1f, {0x000000, 0x002028, 0x006070, 0x30c0c0})
                              : grad(arm * 0.6f * fall + 0.05f, {0x000000, 0x200838, 0x6020a0});
      // Replaces the whirl with a dark panel for the letters.
      if (x >= 232) col = grad(0.1f + 0.05f * std::sin(y * 0.5f), {0x040408, 0x303848});
      pixel(c, x, y) = col;
    }
  }
  fill_rect(c, 230, 0, 232, 200, hex(0xff8020), 1);
  TextStyle t = text_style({0xffe0a0, 0xff8020, 0x703000}, 0x000000, 2);
  static const char* const LETTERS[5] = {"W", "H", "I", "R", "L"};
  // Centres 39 rows apart, from row 22 to row 178.
  for (int i = 0; i < 5; ++i) draw_text(c, LETTERS[i], FONT_SANS_BOLD, 34, 0, 276, 22 + i * 39.0f, 60, 38, 0, t);
}

}  // namespace vexil::tools
