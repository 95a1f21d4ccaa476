// Pictures of the middle scenes: prince, brain, glass ball, radio and feedback blob.
#include <algorithm>
#include <cmath>

#include "art_scenes.h"

namespace vexil::tools {

namespace {

constexpr float PI = 3.14159265f;

}  // namespace

// ---- Prince (palette of "images\prince.gif") ----

void art_prince_backdrop(Canvas* c, int) {
  const int floor_y = 150;
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      Colour col;
      if (y < floor_y) {
        col = grad(y / 150.0f, {0x000000, 0x200830, 0x602080});
        // Five gothic windows between pillars.
        float cell = frac(x / 64.0f) * 64 - 32;
        float top = 56 - std::sqrt(std::max(0.0f, 24.0f * 24.0f - cell * cell)) * 1.2f;
        if (std::fabs(cell) < 22 && y > top && y < 138) {
          col = grad((y - top) / (138 - top), {0x1050a0, 0x001040, 0x000000});
          if (hash01(x, y, 31) > 0.985f) col = hex(0xe0f8ff);
        } else if (std::fabs(cell) < 25 && y > top - 3 && y < 141) {
          col = hex(0xf0c040);
        } else if (std::fabs(cell) > 27) {
          float m = fbm(x / 6.0f, y / 14.0f, 0, 3, 17);
          col = grad(0.35f + 0.4f * m - 0.1f * std::fabs(std::fabs(cell) - 29.5f), {0x303038, 0x8a8a98, 0xe8e8f0});
        }
      } else {
        float dz = y - floor_y + 4.0f, z = 600.0f / dz, wx = (x - 160.0f) * z / 160.0f;
        bool dark = (static_cast<int>(std::floor(wx / 10.0f)) + static_cast<int>(std::floor(z / 10.0f))) & 1;
        float fade = std::min(1.0f, dz / 50.0f);
        col = dark ? grad(0.3f * fade, {0x000000, 0x602080}) : grad(0.25f + 0.45f * fade, {0x000000, 0x302000, 0x906010, 0xf0c040});
      }
      pixel(c, x, y) = col;
    }
  }
  fill_rect(c, 0, floor_y - 2, 320, floor_y, hex(0xf0c040), 1);
}

void art_prince_mask(Canvas* c, int) {
  static const char* const LINES[] = {
      "mov esi,[tex]", "mov edi,[page]", "xor eax,eax", "mov al,[esi+ebx]", "mov ah,[shade]",
      "mov al,[lt+eax]", "stosb", "add ebx,edx", "dec ecx", "jnz span", "shr edx,8", "add esi,256",
      "mov bl,ah", "cmp eax,[zb+4*ecx]", "jae skip", "fstp [zb+4*ecx]", "inc edi", "loop row",
      "mov dx,3c8h", "out dx,al", "rep movsd", "ret"};
  TextStyle s = text_style({0xfffff0, 0xf0c040}, 0x000000, 0);
  const int n = sizeof(LINES) / sizeof(LINES[0]);
  for (int i = 0; i < 25; ++i) {
    draw_text(c, LINES[(i * 7) % n], FONT_MONO_BOLD, 11, 0, 4, 6 + i * 12.0f, 168, 12, -1, s);
  }
}

void art_prince_caption(Canvas* c, int which) {
  TextStyle big = text_style({0xfffff0, 0xf0c040, 0x906010, 0x302000, 0xc070e0}, 0x200830, 2);
  TextStyle small = text_style({0xffe0ff, 0xc070e0}, 0x000000, 1);
  // The figure stands in the middle of the screen: words keep to the edges.
  TextStyle line = text_style({0xffe0ff, 0xffffff}, 0x200830, 1);
  if (which == 0) {
    draw_text(c, "LIGHT", FONT_SANS_BOLD, 48, 2, 196, 22, 110, 40, 1, big);
    draw_text(c, "falls on the prince", FONT_SANS_BOLD, 12, 0, 196, 50, 130, 14, 1, small);
  }
  if (which == 1) {
    draw_text(c, "shades of", FONT_SANS_BOLD, 16, 0, 4, 15, 100, 18, -1, line);
    draw_text(c, "the night", FONT_SANS_BOLD, 16, 0, 316, 15, 100, 18, 1, line);
  }
  if (which == 2) {
    draw_text(c, "still standing", FONT_SANS_BOLD, 16, 0, 80, 48, 158, 18, 0, line);
  }
}

void art_prince_marble(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float n = fbm(x / 32.0f, y / 32.0f, 8, 5, 41);
      float vein = std::fabs(std::sin((x + y) / 40.0f * PI + n * 9.0f));
      float cloud = fbm(x / 16.0f, y / 16.0f, 16, 3, 42);
      pixel(c, x, y) = grad(0.2f + 0.45f * std::sqrt(vein) + 0.3f * cloud, {0x000000, 0x303038, 0x8a8a98, 0xe8e8f0, 0xffffff});
    }
  }
}

void art_prince_gold(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float u = frac(x / 32.0f) - 0.5f, v = frac(y / 32.0f) - 0.5f;
      float d = std::fabs(u) + std::fabs(v);
      float n = fbm(x / 16.0f, y / 16.0f, 16, 3, 43);
      float sheen = 0.5f + 0.5f * std::sin((x - y) * 2 * PI / 64);
      Colour col = grad(0.2f + 0.35f * n + 0.35f * sheen, {0x302000, 0x906010, 0xf0c040, 0xfffff0});
      if (d < 0.3f) col = grad(0.2f + 2.2f * d * (0.6f + 0.4f * n), {0x200830, 0x602080, 0xc070e0, 0xffe0ff});
      else if (d < 0.36f) col = hex(0xfffff0);
      pixel(c, x, y) = col;
    }
  }
}

// ---- Brain (palette of "images\brainb.gif") ----

void art_brain_backdrop(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float r = std::hypot(x - 160.0f, (y - 100.0f) * 1.3f) / 190.0f;
      pixel(c, x, y) = grad(0.35f * (1 - r), {0x000008, 0x002050, 0x0070b0});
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
  colour_zero_frame(c, 7);
}

void art_brain_caption(Canvas* c, int which) {
  TextStyle big = text_style({0xfff0f8, 0xffa0d0, 0xd04890, 0x300818, 0xd09020, 0xffe080}, 0x000000, 2);
  TextStyle small = text_style({0xe0ffff, 0x40d0ff}, 0x000008, 1);
  // The brain fills the middle: the words sit at the foot of the card, thin.
  big.hollow = true;
  big.outline = 0xffa0d0;
  if (which == 0) {
    draw_text(c, "THINK", FONT_SANS_BOLD, 32, 2, 106, 56, 200, 26, 0, big);
  } else {
    draw_text(c, "DREAM", FONT_SANS_BOLD, 32, 2, 106, 74, 200, 26, 0, big);
    draw_text(c, "of a thousand stars", FONT_SANS_BOLD, 12, 0, 106, 93, 200, 14, 0, small);
  }
}

void art_brain_star(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float dx = std::fabs(x + 0.5f - 12), dy = std::fabs(y + 0.5f - 12);
      float v = std::exp(-std::hypot(dx, dy) / 2.5f) + std::exp(-dx / 1.0f) * std::exp(-dy / 5.0f) +
                std::exp(-dy / 1.0f) * std::exp(-dx / 5.0f);
      v = std::min(v, 1.0f);
      if (v > 0.12f) blend(c, x, y, grad(v, {0x503000, 0xd09020, 0xffe080, 0xffffff}), 1.0f);
    }
  }
}

// ---- Glass ball (palette of "images\ballback.gif") ----

void art_ball_picture(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float dx = x - 160.0f, dy = y - 100.0f, r = std::hypot(dx, dy), th = std::atan2(dy, dx);
      bool ring = static_cast<int>(r / 12.0f) & 1;
      float ray = 0.5f + 0.5f * std::sin(th * 12);
      Colour col = ring ? grad(0.35f + 0.4f * ray, {0x100400, 0x602000, 0xe06010, 0xffc060})
                        : grad(0.3f + 0.4f * ray, {0x000410, 0x002060, 0x1060c0, 0x60b8ff});
      bool check = ((x / 20) + (y / 20)) & 1;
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
      if (x % 40 == 0 || y % 40 == 0) col = mix(col, hex(0x002060), 0.6f);
      pixel(c, x, y) = col;
    }
  }
  struct Window { float x, y, r; };
  const Window windows[5] = {{160, 100, 88}, {30, 30, 18}, {290, 30, 18}, {30, 170, 18}, {290, 170, 18}};
  for (const Window& w : windows) {
    for (int y = 0; y < c->h; ++y) {
      for (int x = 0; x < c->w; ++x) {
        float d = std::hypot(x + 0.5f - w.x, y + 0.5f - w.y) - w.r;
        float ny = (y + 0.5f - w.y) / (w.r + 8);
        if (d < 0) set_force(c, x, y, 2);
        else if (d < 8) blend(c, x, y, grad(0.5f - 0.45f * ny + 0.1f * (d < 4 ? 1 : -1), {0x040408, 0x30343c, 0x8890a0, 0xe8ecf4, 0xffffff}), 1.0f);
      }
    }
    int rivets = w.r > 50 ? 16 : 6;
    for (int i = 0; i < rivets; ++i) {
      float a = i * 2 * PI / rivets;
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
        float ray = std::sin(th * 16) > 0 ? 1.0f : 0.0f;
        col = ray > 0 ? grad(0.2f + 0.6f * std::exp(-r / 150), {0x100000, 0x802010, 0xffa040, 0xfffff0})
                      : grad(0.15f + 0.5f * std::exp(-r / 120), {0x000000, 0x102060, 0x3080e0, 0xc0f0ff});
      } else {
        float wave = 0.5f + 0.5f * std::sin(r / 6.0f);
        float fall = std::exp(-r / 160.0f);
        col = grad(0.1f + 0.7f * wave * fall, {0x000000, 0x002818, 0x10a060, 0xc0ffd0});
        if (std::fabs(dx) < 3 && dy > 0) col = hex(0xd060ff);
      }
      pixel(c, x, y) = col;
    }
  }
  TextStyle t = which == 0 ? text_style({0xfffff0, 0xffa040, 0x802010}, 0x000000, 2)
                           : text_style({0xfff0ff, 0xd060ff, 0x501080}, 0x000000, 2);
  draw_text(c, which == 0 ? "TUNE IN" : "ON AIR", FONT_SANS_BOLD, 64, 2, 160, which == 0 ? 100 : 60, 280, 70, 0, t);
}

// ---- Radio (palette of "images\radiobk.gif") ----

void art_radio_backdrop(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      Colour col = grad(0.1f + 0.12f * (1 - y / 200.0f), {0x020304, 0x283038, 0x707c88});
      // Speaker grille dots.
      float gx = frac(x / 6.0f) - 0.5f, gy = frac(y / 6.0f) - 0.5f;
      if (x < 256 && y < 160 && std::hypot(gx, gy) < 0.28f) col = hex(0x020304);
      float glow = std::exp(-std::hypot(x - 128.0f, y - 84.0f) / 70.0f);
      col = mix(col, hex(0x00804a), 0.35f * glow);
      if (x >= 256) col = grad(0.06f + 0.04f * std::sin(x * 0.8f), {0x000000, 0x002010, 0x00804a});
      pixel(c, x, y) = col;
    }
  }
  fill_rect(c, 256, 0, 258, 200, hex(0x40ffa0), 1);
  // The dial: wood frame, glass scale, numbers and a red needle.
  bevel_rect(c, 4, 162, 252, 198, 3, hex(0x603010), hex(0xb07030), hex(0x200c04));
  fill_rect(c, 9, 167, 247, 193, hex(0x002010), 1);
  for (int i = 0; i <= 40; ++i) {
    float x = 14 + i * 5.7f;
    draw_line(c, x, 168, x, i % 5 == 0 ? 175 : 171, 1, hex(0x40ffa0), 1);
  }
  TextStyle num = text_style({0xe0fff0, 0x40ffa0}, 0x002010, 0);
  static const char* const FREQ[5] = {"88", "92", "96", "100", "104"};
  for (int i = 0; i < 5; ++i) draw_text(c, FREQ[i], FONT_MONO_BOLD, 10, 0, 14 + i * 57.0f, 184, 30, 12, 0, num);
  draw_line(c, 150, 166, 150, 194, 2, hex(0xff8040), 1);
  TextStyle label = text_style({0xfff0e0, 0xff8040}, 0x000000, 1);
  draw_text(c, "FM  MW  SW", FONT_SANS_BOLD, 10, 2, 8, 10, 80, 12, -1, label);
}

void art_radio_symbols(Canvas* c, int) {
  static const char* const ITEMS[14] = {"FM", "88", "92", "MW", "540", "SW", "7.2", "LW", "96", "MHz", "100", "kHz", "104", "108"};
  TextStyle s = text_style({0xe0fff0, 0x40ffa0, 0x00804a}, 0x000000, 1);
  for (int i = 0; i < 14; ++i) {
    float cy = (i + 0.5f) * c->h / 14.0f;
    draw_text(c, ITEMS[i], FONT_MONO_BOLD, 13, 0, 16, cy - 3, 30, 14, 0, s);
    for (int x = 2; x < 30; ++x) {
      float y = cy + 8 + 2.0f * std::sin(x * 0.7f + i);
      blend(c, x, static_cast<int>(y), hex(0xff8040), 1.0f);
    }
  }
}

void art_radio_caption(Canvas* c, int which) {
  TextStyle big = text_style({0xe0fff0, 0x40ffa0, 0x00804a, 0x002010, 0xc02000, 0xff8040}, 0x000000, 2);
  TextStyle small = text_style({0xfff0d8, 0xf0c080}, 0x200c04, 1);
  // The radio fills the screen: thin lines of type, big words hollow.
  big.outline = 0x40ffa0;
  switch (which) {
    case 0: draw_text(c, "keep watching", FONT_SANS_BOLD, 16, 2, 140, 20, 280, 18, 0, small); break;
    case 1:
      big.hollow = true;
      draw_text(c, "STAY", FONT_SANS_BOLD, 48, 2, 4, 22, 176, 44, -1, big);
      draw_text(c, "tuned for more", FONT_SANS_BOLD, 12, 0, 4, 58, 176, 14, -1, small);
      break;
    case 2:
      big.hollow = true;
      draw_text(c, "VEXIL FM", FONT_SANS_BOLD, 48, 2, 4, 22, 208, 44, -1, big);
      draw_text(c, "all night long", FONT_SANS_BOLD, 12, 0, 4, 52, 208, 14, -1, small);
      break;
    default:
      big.hollow = true;
      draw_text(c, "ON AIR", FONT_SANS_BOLD, 48, 2, 4, 22, 176, 44, -1, big);
      draw_text(c, "the signal is clear", FONT_SANS_BOLD, 12, 0, 4, 52, 176, 14, -1, small);
      break;
  }
}

void art_radio_grill(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float gx = frac(x / 8.0f) - 0.5f, gy = frac(y / 8.0f) - 0.5f, d = std::hypot(gx, gy);
      float brushed = fbm(x / 2.0f, y / 16.0f, 64, 3, 71);
      Colour col = grad(0.3f + 0.4f * brushed + 0.25f * (1 - y / 128.0f), {0x020304, 0x283038, 0x707c88, 0xc8d0d8, 0xffffff});
      if (d < 0.3f) col = grad(d / 0.3f, {0x020304, 0x283038, 0x707c88});
      else if (d < 0.36f && gy < 0) col = hex(0xffffff);
      pixel(c, x, y) = col;
    }
  }
}

void art_radio_wood(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float n = fbm(x / 32.0f, y / 8.0f, 4, 4, 73);
      float ring = 0.5f + 0.5f * std::sin((y + n * 40.0f) / 3.0f);
      pixel(c, x, y) = grad(0.15f + 0.55f * ring * ring + 0.3f * n, {0x200c04, 0x603010, 0xb07030, 0xf0c080, 0xfff0d8});
    }
  }
}

// ---- Feedback blob (palette of "images\feedbw.gif", entries 0-191) ----

void art_feed_frame(Canvas* c, int) {
  std::fill(c->alpha.begin(), c->alpha.end(), 1.0f);
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      bool stripe = static_cast<int>((x + y) / 10.0f) & 1;
      pixel(c, x, y) = stripe ? grad(y / 200.0f, {0xffffff, 0x808080}) : hex(0x101010);
    }
  }
  // See-through areas: a big rounded window and four portholes.
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float dx = std::max(std::fabs(x + 0.5f - 160) - 100, 0.0f), dy = std::max(std::fabs(y + 0.5f - 100) - 52, 0.0f);
      float d = std::hypot(dx, dy) - 24;
      for (int k = 0; k < 4; ++k) {
        float px = (k & 1) ? 300 : 20, py = (k & 2) ? 180 : 20;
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
      float u = x * 2 * PI / 256, v = y * 2 * PI / 256;
      float n = fbm(x / 32.0f, y / 32.0f, 8, 3, 81);
      float p = std::sin(2 * u + 3 * n) + std::sin(3 * v + std::sin(u)) + std::sin(u + v + 4 * n);
      float t = 0.5f + p / 6;
      pixel(c, x, y) = t < 0.5f ? grad(0.2f + t * 1.4f, {0x080010, 0x401080, 0xa040e0, 0xffc0ff})
                                : grad((t - 0.5f) * 1.8f + 0.1f, {0x100400, 0x803000, 0xff9020, 0xffffc0});
    }
  }
}

}  // namespace vexil::tools
