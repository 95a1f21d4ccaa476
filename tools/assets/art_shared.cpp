// Pieces several scenes share: captions, the colour-0 frame, the
// environment maps, palette swatches and the shade map.
#include <algorithm>
#include <cmath>

#include "art_scenes.h"

namespace vexil::tools {

// Draws pieces that other scene pictures are built from. The canvas functions paint colours or
// forced indexes into a Canvas, while the last two write finished bytes straight into a caller's
// buffer, which must hold w * h bytes. An environment map is either computed pixel by pixel here
// or described in an EnvStyle and left to env_map. No state is kept between calls, so they can
// come in any order.
void colour_zero_band(Canvas* c, int rows) {
  for (int y = 0; y < rows; ++y) {
    for (int x = 60; x < c->w - 60; ++x) set_force(c, x, y, 0);
  }
}

void art_caption(Canvas* c, const char* big, const char* small, const TextStyle& big_style,
                 const TextStyle& small_style) {
  // Without a small line the big text is centred on the whole canvas, and small_style goes unused.
  if (!small) {
    draw_text(c, big, FONT_SANS_BOLD, 96, 1, c->w * 0.5f, c->h * 0.5f, c->w, c->h, 0, big_style);
    return;
  }
  // The big line gets the top 64% of the height and the small line the rest, each centred in its
  // own band: on a canvas 100 high the split is 64 and the centres are rows 33 and 81.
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
          // Ice blue, lit all over, brightest where the normal faces the
          // viewer: the star stands out of the violet sky by its hue.
          float t = std::pow(std::max(0.0f, 1.0f - r * 0.8f), 0.8f);
          Colour col = grad(t, {0x001018, 0x004468, 0x00a4c8, 0x80ffff, 0xffffff});
          float spot = std::pow(std::max(0.0f, 1.0f - std::hypot(x - 100.0f, y - 96.0f) / 40.0f), 2.0f);
          pixel(c, x, y) = mix(col, hex(0xffffff), spot);
        }
      }
      return;
    case ENV_SPIKE:
      s = {{0xffc840, 0xc07800, 0x3a2000, 0x201000}, {0x8890a8, 0x303848, 0x101420}, 0x806040, 0xffffff, 24, -0.3f, -0.4f, 0, 0};
      break;
    case ENV_PRINCE:
      s = {{0xffe0ff, 0xc070e0, 0x602080}, {0xf0c040, 0x906010, 0x302000}, 0xa08040, 0xffffff, 20, -0.3f, -0.5f, 0, 0};
      break;
    case ENV_BALL:
      // Glass: a deep clear body that lightens towards the edge, a bright
      // rim where the surface turns away, the soft window of the light up
      // on the left and a warm glint through the bottom. Nothing finer than
      // a tenth of the map, so it keeps still when the ball is small.
      for (int y = 0; y < c->h; ++y) {
        for (int x = 0; x < c->w; ++x) {
          float nx = (x + 0.5f - 128) / 128.0f, ny = (y + 0.5f - 128) / 128.0f;
          float r = std::min(1.0f, std::hypot(nx, ny));
          Colour col = grad(0.08f + 0.5f * r * r * r, {0x000410, 0x002060, 0x1060c0, 0x60b8ff, 0xe8f8ff});
          float rim = std::clamp((r - 0.74f) / 0.2f, 0.0f, 1.0f);
          col = mix(col, hex(0xe8f8ff), 0.9f * rim * rim * (3 - 2 * rim));
          float window = std::exp(-(std::pow((nx + 0.36f) / 0.2f, 2.0f) + std::pow((ny + 0.4f) / 0.14f, 2.0f)));
          col = mix(col, hex(0xffffff), std::min(1.0f, 1.4f * window));
          float glint = std::exp(-(std::pow((nx - 0.3f) / 0.22f, 2.0f) + std::pow((ny - 0.5f) / 0.12f, 2.0f)));
          col = mix(col, hex(0xffc060), 0.7f * glint);
          pixel(c, x, y) = col;
        }
      }
      return;
    case ENV_RADIO:
      // The knot's normals point from its centre, so the map is seen whole
      // over the knot, some five texels to a pixel: a green glass lit from
      // the front, dark at the rim, with one soft highlight and two broad
      // rings that part the strands where they cross. Nothing is finer than
      // an eighth of the map.
      for (int y = 0; y < c->h; ++y) {
        for (int x = 0; x < c->w; ++x) {
          float nx = (x + 0.5f - 128) / 128.0f, ny = (y + 0.5f - 128) / 128.0f;
          float r = std::min(1.0f, std::hypot(nx, ny));
          float t = std::pow(1.0f - r * r, 0.7f) * (0.78f + 0.22f * std::cos(r * 9.4f));
          Colour col = grad(t, {0x000804, 0x002a16, 0x007040, 0x30d088, 0xa0ffd0});
          float spot = std::exp(-(std::pow((nx + 0.3f) / 0.3f, 2.0f) + std::pow((ny + 0.32f) / 0.26f, 2.0f)));
          pixel(c, x, y) = mix(col, hex(0xe0fff0), 0.85f * spot);
        }
      }
      return;
    case ENV_PUZZLE:
      s = {{0x40c0e0, 0x0070a0, 0x002040}, {0x7030b0, 0x200840}, 0xe0ffff, 0xffffff, 45, -0.3f, -0.3f, 4, 0xd0a0ff};
      break;
    case ENV_BITS:
      s = {{0xa030c0, 0x401060, 0x080010}, {0x20c050, 0x006020, 0x000000}, 0xa0ffb0, 0xffffff, 40, -0.3f, -0.4f, 8, 0xa0ffb0};
      break;
    case ENV_WHIRL:
      s = {{0xffe0a0, 0xff8020, 0x703000}, {0xc070ff, 0x6020a0, 0x200838}, 0xfff0ff, 0xffffff, 20, -0.2f, -0.4f, 0, 0};
      break;
    default:
      s = {{0x60c0ff, 0x1060c0, 0x002060}, {0xffc060, 0xe06010, 0x602000}, 0xfffff0, 0xffffff, 20, -0.3f, -0.4f, 0, 0};
      break;
  }
  env_map(c, s);
}

// ---- Written as indexes ----

void art_swatch(uint8_t* out, int w, int h, int) {
  // A 16 by 16 grid of palette entries. The inner division must round down before the * 16: at 320
  // by 200, pixel (40, 25) lies in row 2, column 2, entry 34.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out[y * w + x] = static_cast<uint8_t>((y * 16 / h) * 16 + x * 16 / w);
  }
}

void art_shade_map(uint8_t* out, int w, int h, int) {
  // Rows 100-199 are the floor: light-table columns from dark at the horizon
  // (row 100, furthest) to full light at the bottom (nearest), dimmer to the
  // sides. Rows 0-99 mirror them and are not read.
  for (int y = 0; y < h; ++y) {
    // Row 99 takes the value of row 100 and row 0 that of row 199, so t is never negative for pow.
    int fy = y < 100 ? 199 - y : y;
    float t = (fy - 100) / 99.0f;
    for (int x = 0; x < w; ++x) {
      float side = (x - 159.5f) / 160.0f;
      // In the middle, t = 0 gives level 0.04, byte 10, and t = 1 gives 255; at the left edge of
      // the bottom row the side factor of about 0.70 leaves 179.
      float level = (0.04f + 0.96f * std::pow(t, 0.75f)) * (1.0f - 0.3f * side * side);
      out[y * w + x] = static_cast<uint8_t>(std::clamp(std::lround(level * 255), 0L, 255L));
    }
  }
}

}  // namespace vexil::tools
