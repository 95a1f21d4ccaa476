// Shapes, noise, text, environment maps and quantizing on the pack's drawing canvas.
#include "art_canvas.h"

#include <algorithm>
#include <cmath>

namespace vexil::tools {

// Sizes all three planes to w * h in row order, so one index, y * w + x, serves them all. Earlier
// drawing and forced indexes are dropped.
void canvas_init(Canvas* c, int w, int h, Colour fill, float alpha) {
  c->w = w;
  c->h = h;
  c->rgb.assign(static_cast<size_t>(w) * h, fill);
  c->alpha.assign(static_cast<size_t>(w) * h, alpha);
  c->force.assign(static_cast<size_t>(w) * h, -1);
}

// Does no clipping, unlike blend, so (x, y) must lie on the canvas. Writing through the reference
// leaves coverage and forced index as they were.
Colour& pixel(Canvas* c, int x, int y) { return c->rgb[static_cast<size_t>(y) * c->w + x]; }

void blend(Canvas* c, int x, int y, Colour col, float a) {
  // Shapes pass boxes that hang over the edges and rely on this clipping.
  if (x < 0 || y < 0 || x >= c->w || y >= c->h || a <= 0.0f) return;
  a = std::min(a, 1.0f);
  size_t i = static_cast<size_t>(y) * c->w + x;
  c->rgb[i] = mix(c->rgb[i], col, a);
  // Half coverage over half gives 0.5 + 0.5 * 0.5 = 0.75. The colour is mixed with the old one
  // even where the old coverage is 0, so a clear canvas's fill tints soft edges.
  c->alpha[i] = a + c->alpha[i] * (1.0f - a);
}

// The index is kept apart from the colour: later blends do not remove it, and a negative index
// hands the pixel back to colour matching.
void set_force(Canvas* c, int x, int y, int index) {
  if (x < 0 || y < 0 || x >= c->w || y >= c->h) return;
  c->force[static_cast<size_t>(y) * c->w + x] = static_cast<int16_t>(index);
}

Colour grad_v(float t, const std::vector<uint32_t>& stops) {
  int n = static_cast<int>(stops.size());
  if (n == 1) return hex(stops[0]);
  // Needs at least one stop. With three stops, t = 0.75 becomes 1.5: halfway between the second
  // and the third.
  t = std::clamp(t, 0.0f, 1.0f) * (n - 1);
  // At t = 1 the cap keeps k + 1 on the last stop, reached with weight 1.
  int k = std::min(static_cast<int>(t), n - 2);
  return mix(hex(stops[k]), hex(stops[k + 1]), t - k);
}

Colour grad(float t, std::initializer_list<uint32_t> stops) { return grad_v(t, std::vector<uint32_t>(stops)); }

void fill_rect(Canvas* c, float x0, float y0, float x1, float y1, Colour col, float a) {
  int ix0 = std::max(0, static_cast<int>(std::floor(x0))), iy0 = std::max(0, static_cast<int>(std::floor(y0)));
  int ix1 = std::min(c->w, static_cast<int>(std::ceil(x1))), iy1 = std::min(c->h, static_cast<int>(std::ceil(y1)));
  for (int y = iy0; y < iy1; ++y) {
    // Share of the row inside the rectangle: with y0 = 2.25, row 2 gets 0.75. Multiplied by cx it
    // is the covered area of the pixel.
    float cy = std::clamp(std::min(y + 1.0f, y1) - std::max(static_cast<float>(y), y0), 0.0f, 1.0f);
    for (int x = ix0; x < ix1; ++x) {
      float cx = std::clamp(std::min(x + 1.0f, x1) - std::max(static_cast<float>(x), x0), 0.0f, 1.0f);
      blend(c, x, y, col, a * cx * cy);
    }
  }
}

void fill_disc(Canvas* c, float cx, float cy, float r, Colour col, float a) {
  int x0 = static_cast<int>(std::floor(cx - r - 1)), x1 = static_cast<int>(std::ceil(cx + r + 1));
  int y0 = static_cast<int>(std::floor(cy - r - 1)), y1 = static_cast<int>(std::ceil(cy + r + 1));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      // Coverage ramps over one pixel, measured from pixel centres: full at r - 0.5, half at r,
      // none at r + 0.5.
      blend(c, x, y, col, a * std::clamp(r - d + 0.5f, 0.0f, 1.0f));
    }
  }
}

void draw_ring(Canvas* c, float cx, float cy, float r, float width, Colour col, float a) {
  int x0 = static_cast<int>(std::floor(cx - r - width - 1)), x1 = static_cast<int>(std::ceil(cx + r + width + 1));
  int y0 = static_cast<int>(std::floor(cy - r - width - 1)), y1 = static_cast<int>(std::ceil(cy + r + width + 1));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // Distance to the circle line itself, inward or outward, so width straddles r evenly.
      float d = std::fabs(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r);
      blend(c, x, y, col, a * std::clamp(width * 0.5f - d + 0.5f, 0.0f, 1.0f));
    }
  }
}

void draw_line(Canvas* c, float x0, float y0, float x1, float y1, float width, Colour col, float a) {
  float minx = std::min(x0, x1) - width - 1, maxx = std::max(x0, x1) + width + 1;
  float miny = std::min(y0, y1) - width - 1, maxy = std::max(y0, y1) + width + 1;
  float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  for (int y = static_cast<int>(std::floor(miny)); y <= static_cast<int>(std::ceil(maxy)); ++y) {
    for (int x = static_cast<int>(std::floor(minx)); x <= static_cast<int>(std::ceil(maxx)); ++x) {
      float px = x + 0.5f - x0, py = y + 0.5f - y0;
      // Nearest point on the segment; clamping t rounds the ends. A line of no length keeps t at 0
      // and draws a dot instead of dividing by zero.
      float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
      float d = std::hypot(px - t * dx, py - t * dy);
      blend(c, x, y, col, a * std::clamp(width * 0.5f - d + 0.5f, 0.0f, 1.0f));
    }
  }
}

void bevel_rect(Canvas* c, int x0, int y0, int x1, int y1, int edge, Colour face, Colour light, Colour dark) {
  for (int y = std::max(0, y0); y < std::min(c->h, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(c->w, x1); ++x) {
      // Measured from the unclipped corners, so a panel partly off the canvas does not grow a
      // bevel along the cut.
      int dl = x - x0, dt = y - y0, dr = x1 - 1 - x, db = y1 - 1 - y;
      Colour col = face;
      // Comparing both sides mitres the corners, with ties going to light: in a 10 by 10 panel
      // with edge 2, (9, 0) is light and (9, 1) dark.
      if (std::min(dl, dt) < edge && std::min(dl, dt) <= std::min(dr, db)) col = light;
      else if (std::min(dr, db) < edge) col = dark;
      blend(c, x, y, col, 1.0f);
    }
  }
}

float frac(float v) { return v - std::floor(v); }

float floor_grid(int x, int y, int horizon, float z_scale, float cell, float phase) {
  if (y < horizon) return 0.0f;
  // dz starts at 1 on the horizon row, so the depth stays finite. Column 160 is the centre, and wx
  // reaches z at column 320.
  float dz = y - horizon + 1.0f, z = z_scale / dz, wx = (x - 160.0f) * z / 160.0f;
  float gz = frac(z / cell + phase), gx = frac(wx / cell);
  // Both fall off from the nearest line. Across keeps its width on screen, about 23 pixels to each
  // side, while along widens with depth until, past z = 35, it no longer drops to 0 between lines.
  float across = 1 - std::min(gx, 1 - gx) * cell / z * 7, along = 1 - std::min(gz, 1 - gz) * 70 / z;
  return std::clamp(std::max(across, along), 0.0f, 1.0f);
}

TextStyle text_style(std::vector<uint32_t> fill, uint32_t outline, int outline_px) {
  TextStyle s;
  s.fill = std::move(fill);
  s.outline = outline;
  s.outline_px = outline_px;
  return s;
}

// Each step can be undone, so different inputs give different results; 0 stays 0.
uint32_t hash32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

float hash01(int x, int y, uint32_t seed) {
  uint32_t h = hash32(static_cast<uint32_t>(x) * 0x9E3779B1U ^ hash32(static_cast<uint32_t>(y) + seed * 0x85EBCA77U));
  // The top 24 bits fit a float exactly, which keeps the result below 1.
  return (h >> 8) / 16777216.0f;
}

float vnoise(float x, float y, int period, uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto cell = [&](int cx, int cy) {
    // The second modulo brings negative cells into range: with period 8, -1 becomes 7. Cell 8
    // becomes 0, which closes the seam.
    if (period > 0) cx = ((cx % period) + period) % period, cy = ((cy % period) + period) % period;
    return hash01(cx, cy, seed);
  };
  float a = cell(ix, iy), b = cell(ix + 1, iy), c = cell(ix, iy + 1), d = cell(ix + 1, iy + 1);
  return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty;
}

float fbm(float x, float y, int period, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * vnoise(x, y, period, seed + o * 101);
    norm += amp;
    // The period doubles with the coordinates, so every octave repeats over the same span; 0 stays
    // 0 and never wraps.
    x *= 2, y *= 2, period *= 2, amp *= 0.5f;
  }
  // Three octaves weigh 0.875 together; dividing brings the sum back to 0..1. At least one octave
  // is needed.
  return sum / norm;
}

uint32_t rng_next(Rng* r) {
  // SplitMix64: the state only steps by a constant and the mixing works on a copy, so any seed
  // will do, 0 included.
  uint64_t z = (r->state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

float rng_float(Rng* r) { return (rng_next(r) >> 8) / 16777216.0f; }

namespace {

// Max of the mask over a disc of radius r, fading linearly with distance when cone is set.
std::vector<float> spread(const std::vector<float>& a, int w, int h, int r, bool cone) {
  std::vector<float> out(a.size(), 0.0f);
  if (r <= 0) return a;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float best = 0;
      for (int dy = -r; dy <= r; ++dy) {
        int sy = y + dy;
        if (sy < 0 || sy >= h) continue;
        for (int dx = -r; dx <= r; ++dx) {
          int sx = x + dx;
          if (sx < 0 || sx >= w) continue;
          float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
          if (d > r + 0.5f) continue;
          float v = a[static_cast<size_t>(sy) * w + sx];
          // With r = 2, a full pixel at distance 2 gives 0.5 on the flat disc, whose rim is soft,
          // and 0.33 on the cone.
          v *= cone ? std::max(0.0f, 1.0f - d / (r + 1.0f)) : std::clamp(r + 0.5f - d, 0.0f, 1.0f);
          best = std::max(best, v);
        }
      }
      out[static_cast<size_t>(y) * w + x] = best;
    }
  }
  return out;
}

}  // namespace

int draw_text(Canvas* c, const char* text, FontFace face, int max_size, int tracking, float cx, float cy,
              int max_w, int max_h, int align, const TextStyle& style) {
  int m = style.outline_px + style.glow_px;
  TextMask t;
  // The margins come off the box first, so outline and glow fit too. On failure nothing has been
  // drawn.
  if (font_fit(text, face, max_size, tracking, max_w - 2 * m, max_h - 2 * m, &t) < 0) return -1;
  int w = t.w + 2 * m, h = t.h + 2 * m;
  std::vector<float> ink(static_cast<size_t>(w) * h, 0.0f);
  for (int y = 0; y < t.h; ++y) {
    for (int x = 0; x < t.w; ++x) ink[static_cast<size_t>(y + m) * w + x + m] = t.a[static_cast<size_t>(y) * t.w + x];
  }
  std::vector<float> outline = spread(ink, w, h, style.outline_px, false);
  std::vector<float> glow = style.glow_px > 0 ? spread(outline, w, h, style.glow_px, true) : std::vector<float>();
  // Aligns the ink, not the margin: ink 100 wide with m = 4 and its right edge at 300 gets left =
  // 196 and runs from 200 to 300.
  int left = static_cast<int>(std::lround(align < 0 ? cx - m : align > 0 ? cx - w + m : cx - w * 0.5f));
  int top = static_cast<int>(std::lround(cy - h * 0.5f));
  for (int y = 0; y < h; ++y) {
    // The gradient spans the ink rows only; a single row takes the middle colour.
    Colour fill = grad_v(t.h > 1 ? static_cast<float>(y - m) / (t.h - 1) : 0.5f, style.fill);
    for (int x = 0; x < w; ++x) {
      size_t i = static_cast<size_t>(y) * w + x;
      if (!glow.empty()) blend(c, left + x, top + y, hex(style.glow), glow[i] * style.glow_a);
      if (style.outline_px > 0) blend(c, left + x, top + y, hex(style.outline), outline[i]);
      if (style.hollow && ink[i] > 0.5f) {
        // Hollow letters: the outline alone, what lies behind shows inside.
        int px = left + x, py = top + y;
        // Clears the glow and outline just blended here. This write bypasses blend, so it needs
        // its own bounds test.
        if (px >= 0 && py >= 0 && px < c->w && py < c->h) c->alpha[static_cast<size_t>(py) * c->w + px] = 0.0f;
        continue;
      }
      blend(c, left + x, top + y, fill, ink[i]);
    }
  }
  return 0;
}

void env_map(Canvas* c, const EnvStyle& s) {
  float lx = s.spot_x, ly = s.spot_y, lz = 1.0f;
  float ln = std::sqrt(lx * lx + ly * ly + lz * lz);
  lx /= ln, ly /= ln, lz /= ln;
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      float nx = (x + 0.5f - c->w * 0.5f) / (c->w * 0.5f), ny = (y + 0.5f - c->h * 0.5f) / (c->h * 0.5f);
      float r2 = nx * nx + ny * ny;
      // Pixels outside the sphere's disc, such as the corners, take the normal at its rim, which
      // keeps the root below real.
      if (r2 > 0.999f) {
        float k = std::sqrt(0.999f / r2);
        nx *= k, ny *= k, r2 = 0.999f;
      }
      float nz = std::sqrt(1.0f - r2);
      // The view direction (0, 0, 1) mirrored about the normal. Canvas y grows downward, hence the
      // sign change for up.
      float rx = 2 * nz * nx, ry = 2 * nz * ny, rz = 2 * nz * nz - 1;
      float up = -ry;
      Colour col;
      if (up >= 0) {
        col = grad_v(std::pow(up, 0.7f), s.sky);
      } else {
        col = grad_v(std::pow(-up, 0.6f), s.ground);
        if (s.grid > 0) {
          float gx = rx / (-ry + 0.05f) * s.grid, gz = rz / (-ry + 0.05f) * s.grid;
          float fx = std::fabs(gx - std::round(gx)), fz = std::fabs(gz - std::round(gz));
          // Lines fade out an eighth of a cell away, and also towards the horizon, from up =
          // -0.25.
          float line = std::max(0.0f, 1.0f - std::min(fx, fz) * 8.0f) * std::min(1.0f, -up * 4.0f);
          col = mix(col, hex(s.grid_colour), line * 0.8f);
        }
      }
      col = add(col, scale(hex(s.horizon), std::exp(-std::fabs(up) * 14.0f)));
      // spot_size is an exponent: a larger value gives a smaller highlight.
      float spec = std::pow(std::max(0.0f, nx * lx + ny * ly + nz * lz), s.spot_size);
      col = add(col, scale(hex(s.spot), spec));
      col = {std::min(col.r, 1.0f), std::min(col.g, 1.0f), std::min(col.b, 1.0f)};
      pixel(c, x, y) = col;
    }
  }
}

void quantize(const Canvas* c, const uint8_t* palette6, const uint8_t* allowed, float dither,
              bool transparent_zero, uint8_t* out) {
  static const int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  ColourMatch m;
  match_init(&m, palette6, allowed);
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      size_t i = static_cast<size_t>(y) * c->w + x;
      // Forced pixels come first, so neither coverage nor the allowed list affects them.
      if (c->force[i] >= 0) {
        out[i] = static_cast<uint8_t>(c->force[i]);
      } else if (transparent_zero && c->alpha[i] < 0.5f) {
        out[i] = 0;
      } else {
        // Offsets run evenly from -0.469 to 0.469 times dither and average zero, so overall
        // brightness holds; at 0.035 that is about 0.016 either way.
        float d = ((BAYER[y & 3][x & 3] + 0.5f) / 16.0f - 0.5f) * dither;
        Colour col = c->rgb[i];
        out[i] = static_cast<uint8_t>(match_cube(&m, {col.r + d, col.g + d, col.b + d}));
      }
    }
  }
}

}  // namespace vexil::tools
