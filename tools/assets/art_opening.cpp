// Pictures of the first scenes: the opening tunnel, the star, the spike credits, the title.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "art_scenes.h"

namespace vexil::tools {

namespace {

constexpr float PI = 3.14159265f;

}  // namespace

void colour_zero_frame(Canvas* c, int width) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      if (x < width || y < width || x >= c->w - width || y >= c->h - width) set_force(c, x, y, 0);
    }
  }
}

void art_caption(Canvas* c, const char* big, const char* small, const TextStyle& big_style,
                 const TextStyle& small_style) {
  if (!small) {
    draw_text(c, big, FONT_SANS_BOLD, 96, 1, c->w * 0.5f, c->h * 0.5f, c->w, c->h, 0, big_style);
    return;
  }
  float split = c->h * 0.64f;
  draw_text(c, big, FONT_SANS_BOLD, 96, 1, c->w * 0.5f, split * 0.5f + 1, c->w, static_cast<int>(split), 0,
            big_style);
  draw_text(c, small, FONT_SANS_BOLD, 16, 0, c->w * 0.5f, (split + c->h) * 0.5f - 1, c->w,
            static_cast<int>(c->h - split), 0, small_style);
}

void art_env(Canvas* c, int variant) {
  EnvStyle s;
  switch (variant) {
    case ENV_PHONG:
      for (int y = 0; y < c->h; ++y) {
        for (int x = 0; x < c->w; ++x) {
          float r = std::hypot(x + 0.5f - 128, y + 0.5f - 128) / 128.0f;
          // Lit all over, brightest where the normal faces the viewer.
          float t = std::pow(std::max(0.0f, 1.0f - r * 0.8f), 0.8f);
          Colour col = grad(t, {0x140a44, 0x4020a8, 0xa040e0, 0xffa8ff, 0xffffff});
          float spot = std::pow(std::max(0.0f, 1.0f - std::hypot(x - 100.0f, y - 96.0f) / 40.0f), 2.0f);
          pixel(c, x, y) = mix(col, hex(0xffffff), spot);
        }
      }
      return;
    case ENV_SPIKE:
      s = {{0xffa830, 0xc05000, 0x3a1000, 0x000000}, {0x8890a8, 0x303848, 0x040408}, 0x806040, 0xffffff, 40, -0.3f, -0.4f, 6, 0x007878};
      break;
    case ENV_PRINCE:
      s = {{0xc070e0, 0x602080, 0x200830}, {0x906010, 0x302000, 0x000000}, 0x806030, 0xb0a0c0, 30, -0.3f, -0.5f, 0, 0};
      break;
    case ENV_BALL:
      s = {{0x60b8ff, 0x1060c0, 0x002060}, {0x602000, 0x100400}, 0xffffff, 0xffffff, 60, -0.4f, -0.4f, 5, 0xe06010};
      break;
    case ENV_RADIO:
      s = {{0xc8d0d8, 0x707c88, 0x283038}, {0x00804a, 0x002010, 0x000000}, 0x40ffa0, 0xffffff, 50, 0.3f, -0.4f, 6, 0x40ffa0};
      break;
    case ENV_PUZZLE:
      s = {{0x40c0e0, 0x0070a0, 0x002040}, {0x7030b0, 0x200840}, 0xe0ffff, 0xffffff, 45, -0.3f, -0.3f, 4, 0xd0a0ff};
      break;
    case ENV_BITS:
      s = {{0xa030c0, 0x401060, 0x080010}, {0x20c050, 0x006020, 0x000000}, 0xa0ffb0, 0xffffff, 40, -0.3f, -0.4f, 8, 0xa0ffb0};
      break;
    case ENV_WHIRL:
      s = {{0xffe0a0, 0xff8020, 0x703000}, {0x6020a0, 0x200838}, 0xfff0ff, 0xffffff, 40, -0.2f, -0.4f, 5, 0xc070ff};
      break;
    default:
      s = {{0x60c0ff, 0x1060c0, 0x002060}, {0xe06010, 0x602000, 0x100400}, 0xfffff0, 0xffffff, 40, -0.3f, -0.4f, 6, 0xffc060};
      break;
  }
  env_map(c, s);
}

// ---- Opening scene (palette of "images\cyberpnk.gif") ----

void art_opening_logo(Canvas* c, int) {
  // Hollow letters: the objects behind the logo stay in view.
  TextStyle s = text_style({0xffffff}, 0xff9020, 3);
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
  colour_zero_frame(c, 4);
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

// ---- Star scene (palette of "images\imgpal.gif") ----

void art_star_backdrop(Canvas* c, int frame) {
  float phase = frame / 12.0f;
  const int horizon = 124;
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      Colour col;
      if (y < horizon) {
        float r = std::hypot(x - 274.0f, (y - 100.0f) * 1.2f);
        float v = 0.5f + 0.25f * std::sin(r / 11.0f - phase * 2 * PI) + 0.25f * std::sin(x / 37.0f + y / 23.0f + phase * PI);
        float sky = static_cast<float>(y) / horizon;
        col = grad(0.12f + 0.35f * sky + 0.22f * v, {0x000000, 0x140a44, 0x4020a8, 0xa040e0, 0xffa8ff});
      } else {
        float fade = std::min(1.0f, (y - horizon + 1.0f) / 40.0f);
        col = mix(grad(0.1f + 0.1f * fade, {0x000000, 0x140a44, 0x4020a8}), hex(0x80ffff),
                  floor_grid(x, y, horizon, 900.0f, 12.0f, phase) * (0.3f + 0.7f * fade));
      }
      float glow = std::exp(-std::fabs(y - horizon + 0.5f) / 3.0f);
      pixel(c, x, y) = mix(col, hex(0xffa8ff), glow * 0.8f);
    }
  }
}

void art_star_overlay(Canvas* c, int) {
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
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

// ---- Spike scene (the layout shared by "zorpal", "rorpal", "infpal"; drawn in zorpal) ----

void art_spike_backdrop(Canvas* c, int frame) {
  float phase = frame / 6.0f * 2 * PI;
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float dx = x - 75.0f, dy = y - 100.0f;
      float r = std::hypot(dx, dy), th = std::atan2(dy, dx);
      float rings = 0.5f + 0.5f * std::sin(r / 7.0f - phase);
      float spokes = 0.5f + 0.5f * std::sin(8 * th + phase);
      float fall = std::exp(-r / 260.0f);
      float v = (0.18f + 0.32f * rings * rings + 0.15f * spokes) * fall;
      Colour col = grad(v, {0x000000, 0x3a1000, 0xc05000, 0xffa830, 0xfff8e8});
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
  TextStyle s = text_style({0xfff8e8, 0xffa830, 0xc05000}, 0x000000, 1);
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
  TextStyle small = text_style({0xfff8e8, 0xffa830}, 0x000000, 1);
  draw_text(c, BIG[which], FONT_SANS_BOLD, 64, 2, 296, 26, 180, 48, 1, big);
  draw_text(c, SMALL[which], FONT_SANS_BOLD, 14, 0, 296, 66, 200, 16, 1, small);
}

// ---- Title (palette of "images\gorb2.gif") ----

void art_title(Canvas* c, int) {
  const int horizon = 128;
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      Colour col;
      if (y < horizon) {
        col = grad(static_cast<float>(y) / horizon, {0x000000, 0x0a0830, 0x32106c, 0xa02a80, 0xff6a50});
        float r = std::hypot(x - 160.0f, y - 112.0f);
        if (r < 60) {
          bool cut = y > 100 && static_cast<int>((y - 100) * (1 + (y - 100) / 12.0f)) % 9 < 3;
          if (!cut) col = grad((y - 52.0f) / 76.0f, {0xffd070, 0xff6a50, 0xa02a80});
        }
        if (hash01(x, y, 3) > 0.996f && y < 90) col = hex(0xffd070);
      } else {
        col = mix(hex(0x000000), hex(0xff80ff),
                  floor_grid(x, y, horizon, 1200.0f, 14.0f, 0.0f) * std::min(1.0f, 0.3f + (y - horizon + 1.0f) / 50.0f));
      }
      col = mix(col, hex(0xffd070), std::exp(-std::fabs(y - horizon + 0.5f) / 2.0f) * 0.9f);
      pixel(c, x, y) = col;
    }
  }
  TextStyle logo = text_style({0x20407c, 0x90c0f0, 0xffffff, 0x603010, 0xd08030, 0xfff0b0}, 0x020410, 2);
  logo.glow = 0xc020c0;
  logo.glow_px = 6;
  logo.glow_a = 0.9f;
  draw_text(c, "VEXIL", FONT_SANS_OBLIQUE, 110, 4, 160, 58, 300, 96, 0, logo);
  TextStyle sub = text_style({0xc0ffff, 0x00c0e0}, 0x000000, 1);
  draw_text(c, "a qvRender production", FONT_SANS_BOLD, 16, 1, 160, 150, 300, 18, 0, sub);
  draw_text(c, "party version 1999", FONT_SANS_BOLD, 12, 1, 160, 176, 300, 14, 0, sub);
}

}  // namespace vexil::tools
