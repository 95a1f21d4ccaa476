// Pictures of the glass ball scene: picture, frame, caption and transitions.
#include <algorithm>
#include <cmath>

#include "art_scenes.h"

namespace vexil::tools {

namespace {

constexpr float PI = 3.14159265f;

}  // namespace

// ---- Glass ball (palette of "images\ballback.gif") ----

void art_ball_picture(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      // Polar coordinates around (160, 100) drive both the rings and the rays.
      float dx = x - 160.0f, dy = y - 100.0f, r = std::hypot(dx, dy), th = std::atan2(dy, dx);
      // Rings are 12 pixels wide and alternate: radius 30 falls in ring 2 and is blue, radius 40
      // in ring 3 and is orange.
      bool ring = static_cast<int>(r / 12.0f) & 1;
      // Twelve whole waves around the circle, so the pattern closes without a seam where atan2
      // jumps from pi to -pi.
      float ray = 0.5f + 0.5f * std::sin(th * 12);
      Colour col = ring ? grad(0.35f + 0.4f * ray, {0x100400, 0x602000, 0xe06010, 0xffc060})
                        : grad(0.3f + 0.4f * ray, {0x000410, 0x002060, 0x1060c0, 0x60b8ff});
      bool check = ((x / 20) + (y / 20)) & 1;
      // Beyond radius 110 a board of 20-pixel squares replaces the rings.
      if (r > 110) col = check ? hex(0x8890a0) : hex(0x30343c);
      pixel(c, x, y) = col;
    }
  }
  fill_disc(c, 160, 100, 10, hex(0xfffff0), 1);
}

void art_ball_frame(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float n = fbm(x / 20.0f, y / 20.0f, 0, 3, 61);
      Colour col = grad(0.12f + 0.18f * n + 0.1f * (1 - y / 200.0f), {0x040408, 0x30343c, 0x8890a0});
      // Every fortieth row and column is tinted towards blue, which divides the metal into square
      // plates.
      if (x % 40 == 0 || y % 40 == 0) col = mix(col, hex(0x002060), 0.6f);
      pixel(c, x, y) = col;
    }
  }
  struct Window { float x, y, r; };
  const Window windows[5] = {{160, 100, 88}, {30, 30, 18}, {290, 30, 18}, {30, 170, 18}, {290, 170, 18}};
  for (const Window& w : windows) {
    for (int y = 0; y < c->h; ++y) {
      for (int x = 0; x < c->w; ++x) {
        // Signed distance from the window's edge, measured at the pixel centre: below 0 is the
        // opening, 0 to 8 the metal rim.
        float d = std::hypot(x + 0.5f - w.x, y + 0.5f - w.y) - w.r;
        // Runs from about -1 at the top of the rim to 1 at the bottom, so the gradient position
        // falls downwards. The step at distance 4 splits the rim into two bands.
        float ny = (y + 0.5f - w.y) / (w.r + 8);
        if (d < 0) set_force(c, x, y, 2);
        else if (d < 8) blend(c, x, y, grad(0.5f - 0.45f * ny + 0.1f * (d < 4 ? 1 : -1), {0x040408, 0x30343c, 0x8890a0, 0xe8ecf4, 0xffffff}), 1.0f);
      }
    }
    int rivets = w.r > 50 ? 16 : 6;
    for (int i = 0; i < rivets; ++i) {
      float a = i * 2 * PI / rivets;
      // Rivets sit 13 pixels outside the opening, clear of the 8-pixel rim. For the large window
      // the top and bottom ones are centred at y -1 and 201, so fill_disc has to handle discs that
      // cross the canvas edge.
      fill_disc(c, w.x + std::cos(a) * (w.r + 13), w.y + std::sin(a) * (w.r + 13), 2.0f, hex(0xe8ecf4), 1);
    }
  }
}

void art_ball_caption(Canvas* c, int) {
  TextStyle big = text_style({0xe8f8ff, 0x60b8ff, 0x1060c0, 0x002060, 0xe06010, 0xffc060}, 0x000410, 2);
  TextStyle small = text_style({0xfff0f8, 0xff80c0}, 0x200010, 1);
  art_caption(c, "GLASS", "look right through it", big, small);
}

void art_ball_transition(Canvas* c, int which) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float dx = x - 160.0f, dy = y - 100.0f, r = std::hypot(dx, dy), th = std::atan2(dy, dx);
      Colour col;
      if (which == 0) {
        // The sign of the sine cuts the circle into 32 hard-edged beams of 11.25 degrees,
        // alternately warm and cold, each fading with distance.
        float ray = std::sin(th * 16) > 0 ? 1.0f : 0.0f;
        col = ray > 0 ? grad(0.2f + 0.6f * std::exp(-r / 150), {0x100000, 0x802010, 0xffa040, 0xfffff0})
                      : grad(0.15f + 0.5f * std::exp(-r / 120), {0x000000, 0x102060, 0x3080e0, 0xc0f0ff});
      } else {
        // Ripples repeat about every 38 pixels (6 times 2 pi) and fade outwards through fall.
        float wave = 0.5f + 0.5f * std::sin(r / 6.0f);
        float fall = std::exp(-r / 160.0f);
        col = grad(0.1f + 0.7f * wave * fall, {0x000000, 0x002818, 0x10a060, 0xc0ffd0});
        // A vertical bar 5 pixels wide, columns 158 to 162, from just below the centre to the foot
        // of the picture.
        if (std::fabs(dx) < 3 && dy > 0) col = hex(0xd060ff);
      }
      pixel(c, x, y) = col;
    }
  }
  TextStyle t = which == 0 ? text_style({0xfffff0, 0xffa040, 0x802010}, 0x000000, 2)
                           : text_style({0xfff0ff, 0xd060ff, 0x501080}, 0x000000, 2);
  // The text goes on last because the loop above overwrites every pixel.
  draw_text(c, which == 0 ? "TUNE IN" : "ON AIR", FONT_SANS_BOLD, 64, 2, 160, which == 0 ? 100 : 60, 280, 70, 0, t);
}

}  // namespace vexil::tools
