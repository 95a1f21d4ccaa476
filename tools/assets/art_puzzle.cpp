// Pictures of the last scenes: puzzle floor, split screen, whirl, house and the closing pictures.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "art_scenes.h"

namespace vexil::tools {

namespace {

constexpr float PI = 3.14159265f;

}  // namespace

// ---- Puzzle floor (palette of "images\plane.gif") ----

void art_puzzle_tile(Canvas* c, int) {
  // The floor reads the 64x64 tile at the top left; the whole picture repeats it.
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      int tx = x % 64, ty = y % 64;
      float u = tx - 31.5f, v = ty - 31.5f;
      float edge = std::min(std::min(tx, 63 - tx), std::min(ty, 63 - ty));
      float diamond = std::fabs(u) + std::fabs(v);
      Colour col = grad(0.45f + 0.15f * fbm(tx / 8.0f, ty / 8.0f, 8, 2, 91), {0x002040, 0x0070a0, 0x40c0e0});
      if (diamond < 20) col = grad(0.3f + diamond / 40, {0x402000, 0xc07010, 0xffd060});
      else if (diamond < 23) col = hex(0xfffff0);
      if (edge < 2) col = hex(0xffd060);
      else if (edge < 3) col = hex(0x402000);
      pixel(c, x, y) = col;
    }
  }
}

void art_puzzle_piece(Canvas* c, int) {
  // A jigsaw piece: knobs at the top and right, sockets at the left and bottom.
  auto inside = [](float x, float y) {
    bool in = x > 28 && x < 132 && y > 28 && y < 132;
    if (std::hypot(x - 80, y - 22) < 18) in = true;
    if (std::hypot(x - 138, y - 80) < 18) in = true;
    if (std::hypot(x - 34, y - 80) < 16) in = false;
    if (std::hypot(x - 80, y - 126) < 16) in = false;
    return in;
  };
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      if (!inside(x + 0.5f, y + 0.5f)) continue;
      // Distance to the edge (searched in a small window) gives the bevel.
      float best = 8;
      for (int dy = -7; dy <= 7; ++dy) {
        for (int dx = -7; dx <= 7; ++dx) {
          if (!inside(x + 0.5f + dx, y + 0.5f + dy)) best = std::min(best, std::sqrt(static_cast<float>(dx * dx + dy * dy)));
        }
      }
      // Only the bevelled rim is drawn: the tumbling puzzle shows through.
      if (best >= 6) continue;
      float light = 0.55f + 0.25f * ((160 - x - y) / 160.0f);
      if (best < 7) light += (1 - best / 7) * ((x + y < 160) ? 0.35f : -0.35f);
      blend(c, x, y, grad(light, {0x000000, 0x402000, 0xc07010, 0xffd060, 0xfffff0}), 1.0f);
    }
  }
}

void art_portrait(Canvas* c, int) {
  // A profile facing right, the eye at the centre of the page (the zoom's centre).
  static const float OUTLINE[][2] = {
      {120, 200}, {118, 170}, {112, 150}, {96, 130}, {90, 100}, {96, 66}, {116, 42}, {146, 30},
      {176, 34},  {196, 50},  {204, 70}, {206, 84}, {220, 108}, {212, 112}, {210, 122}, {216, 130},
      {210, 134}, {212, 142}, {204, 150}, {190, 152}, {182, 160}, {180, 176}, {186, 200}};
  // Corners cut three times (Chaikin) for a smooth outline.
  std::vector<std::pair<float, float>> outline;
  for (const auto& p : OUTLINE) outline.push_back({p[0], p[1]});
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<std::pair<float, float>> next;
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
      auto [x0, y0] = outline[i];
      auto [x1, y1] = outline[i + 1];
      if (i == 0) next.push_back(outline[0]);
      next.push_back({0.75f * x0 + 0.25f * x1, 0.75f * y0 + 0.25f * y1});
      next.push_back({0.25f * x0 + 0.75f * x1, 0.25f * y0 + 0.75f * y1});
    }
    next.push_back(outline.back());
    outline = next;
  }
  const int n = static_cast<int>(outline.size());
  auto in_head = [&](float x, float y) {
    bool in = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
      float xi = outline[i].first, yi = outline[i].second, xj = outline[j].first, yj = outline[j].second;
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float r = std::hypot(x - 150.0f, y - 90.0f);
      Colour col = grad(std::clamp(r / 180, 0.0f, 1.0f), {0x504080, 0x101838, 0x000000});
      if (r < 80) col = grad(r / 80, {0xc07090, 0x504080});
      if ((y % 4) == 0 && r > 80) col = mix(col, hex(0x000000), 0.5f);
      float rim = std::clamp((x - 120.0f) / 95.0f, 0.0f, 1.0f);
      Colour skin = grad(0.12f + 0.8f * std::pow(rim, 1.4f), {0x000000, 0x101838, 0xc07090, 0xffc090, 0xfff8e8});
      // Hair: dark strands over the back of the head.
      if (x < 156 && y < 84 + (x - 96) * 0.15f) {
        skin = grad(0.08f + 0.14f * (0.5f + 0.5f * std::sin(x * 0.9f + y * 0.35f)), {0x000000, 0x504080});
      }
      // Coverage of the head from four samples, for a smooth edge.
      int inside = 0;
      for (int k = 0; k < 4; ++k) inside += in_head(x + 0.25f + 0.5f * (k & 1), y + 0.25f + 0.5f * (k >> 1));
      pixel(c, x, y) = mix(col, skin, inside / 4.0f);
    }
  }
  // The eye and the brow.
  for (int y = 92; y < 108; ++y) {
    for (int x = 150; x < 176; ++x) {
      float u = (x - 163.0f) / 12.0f, v = (y - 100.0f) / 5.0f;
      if (u * u + v * v < 1) pixel(c, x, y) = hex(0xfff8e8);
      if (std::hypot(x - 168.0f, y - 100.0f) < 4.0f) pixel(c, x, y) = hex(0x101838);
    }
  }
  draw_line(c, 148, 88, 178, 86, 3, hex(0x101838), 1);
}

// ---- Split screen (palette of "images\dual.gif") ----

void art_dual_backdrop(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      Colour col;
      if (x < 160) {
        col = grad(0.3f + 0.2f * fbm(x / 12.0f, y / 12.0f, 0, 3, 101), {0x040408, 0x303848, 0x8890a8});
      } else {
        col = grad(0.15f + 0.15f * (y / 200.0f), {0x080010, 0x401060, 0xa030c0});
        if ((x - 160) % 20 == 0 || y % 20 == 0) col = mix(col, hex(0xa030c0), 0.5f);
      }
      pixel(c, x, y) = col;
    }
  }
  // The left window, key colour 127, where the tunnel shows.
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < 160; ++x) {
      float dx = std::max(std::fabs(x + 0.5f - 80) - 62, 0.0f), dy = std::max(std::fabs(y + 0.5f - 104) - 72, 0.0f);
      float d = std::hypot(dx, dy) - 10;
      if (d < 0) set_force(c, x, y, 127);
      else if (d < 3) blend(c, x, y, grad(d / 3, {0xa0ffb0, 0x20c050, 0x002008}), 1);
    }
  }
  fill_rect(c, 156, 0, 164, 200, hex(0x8890a8), 1);
  fill_rect(c, 158, 0, 160, 200, hex(0xe0e8f8), 1);
  TextStyle t = text_style({0xffffff, 0x8890a8}, 0x040408, 1);
  draw_text(c, "VEXIL", FONT_SANS_BOLD, 12, 2, 80, 11, 100, 14, 0, t);
}

void art_dual_bits(Canvas* c, int) {
  TextStyle one = text_style({0xffffff, 0xa0ffb0, 0x20c050}, 0x000000, 1);
  TextStyle dim = text_style({0x20c050, 0x006020}, 0x000000, 1);
  for (int row = 0; row < 10; ++row) {
    for (int col = 0; col < 8; ++col) {
      float h = hash01(col, row, 111);
      if (h < 0.3f) continue;
      const char* digit = hash01(col, row, 112) > 0.5f ? "1" : "0";
      draw_text(c, digit, FONT_MONO_BOLD, 18, 0, col * 20 + 10.0f, row * 20 + 10.0f, 18, 20, 0, h > 0.75f ? one : dim);
    }
  }
}

void art_dual_caption(Canvas* c, int) {
  TextStyle t = text_style({0xffffff, 0xa0ffb0, 0x20c050}, 0x000000, 2);
  draw_text(c, "DUAL", FONT_SANS_BOLD, 24, 2, 36, 12.5f, 72, 25, 0, t);
}

void art_dual_tunnel(Canvas* c, int) {
  TextMask zero, one;
  font_render("0", FONT_MONO_BOLD, 14, 0, &zero);
  font_render("1", FONT_MONO_BOLD, 14, 0, &one);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      float line = (x % 16 == 0 || y % 16 == 0) ? 1.0f : 0.0f;
      pixel(c, x, y) = mix(grad(0.12f + 0.1f * fbm(x / 16.0f, y / 16.0f, 16, 2, 121), {0x000000, 0x002008, 0x006020}),
                           hex(0x20c050), line * 0.6f);
    }
  }
  for (int cy = 0; cy < 16; ++cy) {
    for (int cx = 0; cx < 16; ++cx) {
      const TextMask& m = hash01(cx, cy, 122) > 0.5f ? one : zero;
      // Each digit lit from above, some brighter than others.
      float glow = hash01(cx, cy, 123);
      int ox = cx * 16 + (16 - m.w) / 2, oy = cy * 16 + (16 - m.h) / 2;
      for (int y = 0; y < m.h; ++y) {
        Colour ink = grad(std::min(1.0f, 0.25f + 0.55f * glow + 0.3f * (1.0f - y / float(m.h))),
                          {0x006020, 0x20c050, 0xa0ffb0, 0xffffff});
        for (int x = 0; x < m.w; ++x) blend(c, ox + x, oy + y, ink, m.a[static_cast<size_t>(y) * m.w + x]);
      }
    }
  }
}

void art_tipze(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      Colour col = grad(y / 200.0f, {0x000000, 0x081040, 0x2050c0});
      float dx = (x - 160.0f) / 60, dy = (y - 90.0f) / 60, r2 = dx * dx + dy * dy;
      if (r2 < 1) {
        float nz = std::sqrt(1 - r2);
        float light = std::max(0.0f, -0.4f * dx - 0.5f * dy + 0.77f * nz);
        col = grad(0.1f + 0.8f * light, {0x100008, 0x701040, 0xf04080, 0xffc0a0});
        col = mix(col, hex(0xffffff), std::pow(light, 24.0f));
      }
      pixel(c, x, y) = col;
    }
  }
  TextStyle t = text_style({0xffffff, 0x80d0ff, 0x2050c0}, 0x000000, 2);
  draw_text(c, "two of a kind", FONT_SANS_BOLD, 32, 2, 160, 176, 300, 32, 0, t);
}

// ---- Whirl (palette of "images\fadeaway.gif") ----

void art_whirl_backdrop(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float dx = x - 100.0f, dy = y - 100.0f, r = std::hypot(dx, dy) + 1, th = std::atan2(dy, dx);
      float arm = 0.5f + 0.5f * std::sin(3 * th + std::log(r) * 5.0f);
      float fall = std::exp(-r / 200.0f);
      Colour col = arm > 0.5f ? grad((arm - 0.5f) * 1.2f * fall + 0.1f, {0x000000, 0x002028, 0x006070, 0x30c0c0})
                              : grad(arm * 0.6f * fall + 0.05f, {0x000000, 0x200838, 0x6020a0});
      if (x >= 232) col = grad(0.1f + 0.05f * std::sin(y * 0.5f), {0x040408, 0x303848});
      pixel(c, x, y) = col;
    }
  }
  fill_rect(c, 230, 0, 232, 200, hex(0xff8020), 1);
  TextStyle t = text_style({0xffe0a0, 0xff8020, 0x703000}, 0x000000, 2);
  static const char* const LETTERS[5] = {"W", "H", "I", "R", "L"};
  for (int i = 0; i < 5; ++i) draw_text(c, LETTERS[i], FONT_SANS_BOLD, 34, 0, 276, 22 + i * 39.0f, 60, 38, 0, t);
}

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
        col = grad((check ? 0.45f : 0.15f) + 0.25f * n + 0.2f * (0.5f - r), {0x000410, 0x002060, 0x1060c0, 0x60c0ff});
        if (std::fabs(r - 0.32f) < 0.05f) col = grad(1 - std::fabs(r - 0.32f) * 12, {0x1060c0, 0x60c0ff, 0xe8f8ff});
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

// ---- Closing pictures (palette of "images\end1.gif") ----

void art_end(Canvas* c, int which) {
  const int horizon = 140;
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      Colour col;
      if (which == 3) {
        col = hex(0x000000);
      } else if (y < horizon) {
        col = grad(static_cast<float>(y) / horizon, {0x000000, 0x060c30, 0x183080, 0x4080d0});
        if (hash01(x, y, 131 + which) > 0.994f) col = hex(0xc0e8ff);
      } else {
        col = mix(hex(0x000000), hex(0xc040ff),
                  floor_grid(x, y, horizon, 900.0f, 14.0f, 0.0f) * std::min(1.0f, 0.3f + (y - horizon + 1.0f) / 40.0f));
      }
      pixel(c, x, y) = col;
    }
  }
  TextStyle big = text_style({0x20407c, 0x90c0f0, 0xffffff, 0x603010, 0xd08030, 0xfff0b0}, 0x020410, 2);
  TextStyle small = text_style({0xfff0c0, 0xffb050}, 0x100000, 1);
  switch (which) {
    case 0:
      draw_text(c, "VEXIL", FONT_SANS_BOLD, 64, 3, 160, 40, 300, 64, 0, big);
      draw_text(c, "code, graphics and music", FONT_SANS_BOLD, 16, 0, 160, 92, 300, 18, 0, small);
      draw_text(c, "by the vexil crew", FONT_SANS_BOLD, 16, 0, 160, 112, 300, 18, 0, small);
      break;
    case 1:
      draw_text(c, "GREETINGS", FONT_SANS_BOLD, 56, 3, 160, 34, 300, 56, 0, big);
      draw_text(c, "to every crew at the party,", FONT_SANS_BOLD, 16, 0, 160, 84, 300, 18, 0, small);
      draw_text(c, "every board and every diskmag", FONT_SANS_BOLD, 16, 0, 160, 102, 300, 18, 0, small);
      draw_text(c, "keep the scene alive", FONT_SANS_BOLD, 16, 0, 160, 120, 300, 18, 0, small);
      break;
    case 2:
      draw_text(c, "THANKS", FONT_SANS_BOLD, 60, 3, 160, 40, 300, 64, 0, big);
      draw_text(c, "for watching", FONT_SANS_BOLD, 24, 1, 160, 94, 300, 26, 0, small);
      draw_text(c, "released at the party, 1999", FONT_SANS_BOLD, 16, 1, 160, 120, 300, 18, 0, small);
      break;
    default: {
      TextStyle neon = text_style({0xffffff, 0xffc0ff, 0xc040ff}, 0x401060, 2);
      neon.glow = 0xc040ff;
      neon.glow_px = 8;
      neon.glow_a = 0.9f;
      draw_text(c, "CYA", FONT_SANS_BOLD, 120, 6, 160, 92, 280, 120, 0, neon);
      draw_text(c, "see you at the next party", FONT_SANS_BOLD, 16, 1, 160, 160, 280, 20, 0, small);
      break;
    }
  }
}

// ---- Written as indexes ----

void art_swatch(uint8_t* out, int w, int h, int) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out[y * w + x] = static_cast<uint8_t>((y * 16 / h) * 16 + x * 16 / w);
  }
}

void art_shade_map(uint8_t* out, int w, int h, int) {
  // Rows 100-199 are the floor: light-table columns from dark at the horizon
  // (row 100, furthest) to full light at the bottom (nearest), dimmer to the
  // sides. Rows 0-99 mirror them and are not read.
  for (int y = 0; y < h; ++y) {
    int fy = y < 100 ? 199 - y : y;
    float t = (fy - 100) / 99.0f;
    for (int x = 0; x < w; ++x) {
      float side = (x - 159.5f) / 160.0f;
      float level = (0.04f + 0.96f * std::pow(t, 0.75f)) * (1.0f - 0.3f * side * side);
      out[y * w + x] = static_cast<uint8_t>(std::clamp(std::lround(level * 255), 0L, 255L));
    }
  }
}

}  // namespace vexil::tools
