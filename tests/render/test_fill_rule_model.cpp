// Review of the fillers against a plain transcription of their rules: every row walked from the top corner, every pixel stepped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/table.h"
#include "common/buffers.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "support/case_generator.h"

namespace vexil {
namespace {

// ---- The rules, written out step by step in 32-bit wrap-around arithmetic ----

int32_t add32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t sub32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t shl32(int32_t a, int n) { return static_cast<int32_t>(static_cast<uint32_t>(a) << n); }
// idiv: truncating toward zero; the one quotient that does not fit wraps.
int32_t idiv(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<int64_t>(a) / b); }

struct RefPage {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(PAGE_BYTES, 0);
  std::vector<float> depth = std::vector<float>(PAGE_BYTES, 0.0f);
};

struct RefClip {
  int32_t left, right, top, bottom;
};

// Corners with up to four attributes, x first.
struct RefCorner {
  int32_t y;
  int32_t a[4];
};

template <typename RowVisible, typename Span>
void ref_triangle(RefCorner c0, RefCorner c1, RefCorner c2, int n, RowVisible visible, Span span) {
  if (c1.y < c0.y) std::swap(c0, c1);
  if (c2.y < c0.y) std::swap(c0, c2);
  if (c2.y < c1.y) std::swap(c1, c2);
  int32_t h = add32(sub32(c2.y, c0.y), 1), h01 = add32(sub32(c1.y, c0.y), 1), h12 = add32(sub32(c2.y, c1.y), 1);
  if (h == 0) h = 1;
  if (h01 == 0) h01 = 1;
  if (h12 == 0) h12 = 1;
  int32_t lng[4], up[4], lo[4], acc_l[4], acc_s[4];
  for (int i = 0; i < n; ++i) {
    lng[i] = idiv(shl32(sub32(c2.a[i], c0.a[i]), 6), h);
    up[i] = idiv(shl32(sub32(c1.a[i], c0.a[i]), 6), h01);
    lo[i] = idiv(shl32(sub32(c2.a[i], c1.a[i]), 6), h12);
    acc_l[i] = acc_s[i] = shl32(c0.a[i], 6);
  }
  for (int64_t y = c0.y; y <= c2.y; ++y) {
    for (int i = 0; i < n; ++i) {
      acc_l[i] = add32(acc_l[i], lng[i]);
      if (y <= c1.y) acc_s[i] = add32(acc_s[i], up[i]);
      if (y >= c1.y) acc_s[i] = add32(acc_s[i], lo[i]);
    }
    if (!visible(y)) continue;
    int32_t l[4], r[4];
    const bool short_left = (acc_l[0] >> 6) >= (acc_s[0] >> 6);
    for (int i = 0; i < n; ++i) {
      l[i] = short_left ? acc_s[i] >> 6 : acc_l[i] >> 6;
      r[i] = short_left ? acc_l[i] >> 6 : acc_s[i] >> 6;
    }
    span(static_cast<int32_t>(y), l, r);
  }
}

bool nearer(int32_t z, float stored) { return !(static_cast<double>(z) >= static_cast<double>(stored)); }

void ref_span_flat(RefPage* pg, int32_t y, int32_t xl, int32_t xr, int32_t zl, int32_t zr, uint8_t colour) {
  int32_t d = sub32(xr, xl);
  if (d == 0) d = 1;
  int32_t z = shl32(zl, 8);
  const int32_t dz = idiv(shl32(sub32(zr, zl), 8), d);
  for (int64_t x = xl; x <= xr; ++x) {
    if (x >= 0 && x <= 319) {
      const int p = y * 320 + static_cast<int>(x);
      if (nearer(z, pg->depth[p])) {
        pg->pixels[p] = colour;
        pg->depth[p] = static_cast<float>(z);
      }
    }
    z = add32(z, dz);
  }
}

void ref_span_gouraud(RefPage* pg, const RefClip& c, int32_t y, int32_t xl, int32_t xr, int32_t zl, int32_t zr,
                      int32_t sl, int32_t sr) {
  int32_t d = sub32(xr, xl);
  if (d == 0) d = 1;
  int32_t z = shl32(zl, 8);
  const int32_t dz = idiv(shl32(sub32(zr, zl), 8), d);
  const int32_t s1 = sl == 0 ? 1 : sl;
  int32_t s = shl32(s1, 8);
  const int32_t ds = idiv(shl32(sub32(sr, s1), 8), d);
  for (int64_t x = xl; x <= xr; ++x) {
    if (x >= c.left && x <= c.right && x >= 0 && x <= 319) {
      const int p = y * 320 + static_cast<int>(x);
      if (nearer(z, pg->depth[p])) {
        int32_t colour = s >> 8;
        if (colour < 1) colour = 1;
        pg->pixels[p] = static_cast<uint8_t>(colour);
        pg->depth[p] = static_cast<float>(z);
      }
    }
    z = add32(z, dz);
    s = add32(s, ds);
  }
}

// Texel reads take byte u + v * width as the original addressed it, held to
// the texture's first or last byte only when that address lies outside it.
void ref_span_textured(RefPage* pg, const RefClip& c, int32_t y, int32_t xl, int32_t xr, int32_t ul, int32_t vl,
                       int32_t ur, int32_t vr, int32_t zl, int32_t zr, int32_t width, int32_t rows,
                       const uint8_t* texture, bool blend) {
  int32_t n = add32(sub32(xr, xl), 1);
  if (n == 0) n = 1;
  const int32_t du = idiv(shl32(sub32(ur, ul), 8), n);
  const int32_t dv = idiv(shl32(sub32(vr, vl), 8), n);
  const int32_t dz = idiv(shl32(sub32(zr, zl), 8), n);
  int32_t u = shl32(ul, 8), v = shl32(vl, 8), z = shl32(zl, 8);
  if (y < 0 || y > 199) return;
  for (int64_t x = xl; x <= xr; ++x) {
    if (x >= c.left && x <= c.right && x >= 0 && x <= 319) {
      const int p = y * 320 + static_cast<int>(x);
      if (nearer(z, pg->depth[p])) {
        if (blend) {
          pg->pixels[p] = light_table[pg->pixels[p] * 256 + 220];
        } else {
          const int64_t address = int64_t{u >> 8} + int64_t{v >> 8} * width;
          pg->pixels[p] = texture[std::clamp<int64_t>(address, 0, int64_t{width} * rows - 1)];
        }
        pg->depth[p] = static_cast<float>(z);
      }
    }
    u = add32(u, du);
    v = add32(v, dv);
    z = add32(z, dz);
  }
}

// ---- Random triangles, drawn by the fillers and by the rules ----

using testing::Lcg;

struct Tri {
  int32_t x[3], y[3], z[3], u[3], v[3], s[3];
};

class ReviewFill : public ::testing::Test {
 protected:
  std::vector<uint8_t> page = std::vector<uint8_t>(PAGE_BYTES, 0);
  std::vector<float> zstore = std::vector<float>(PAGE_BYTES, 0.0f);
  std::vector<uint8_t> texture = std::vector<uint8_t>(65536);
  float* saved_zbuffer = nullptr;
  int32_t saved_bytes = 0;
  int32_t saved_clip[4] = {};
  std::vector<uint8_t> saved_light;

  void SetUp() override {
    saved_zbuffer = zbuffer;
    saved_bytes = zbuffer_bytes;
    saved_clip[0] = clip_left;
    saved_clip[1] = clip_right;
    saved_clip[2] = clip_top;
    saved_clip[3] = clip_bottom;
    saved_light.assign(light_table, light_table + LIGHT_TABLE_BYTES);
    zbuffer = zstore.data();
    zbuffer_bytes = PAGE_BYTES * 4;
    for (int i = 0; i < 65536; ++i) texture[i] = static_cast<uint8_t>(i * 7 + (i >> 8) * 13 + 1);
    for (int i = 0; i < 65536; ++i) light_table[i] = static_cast<uint8_t>((i >> 8) * 3 + (i & 255) + 5);
  }
  void TearDown() override {
    zbuffer = saved_zbuffer;
    zbuffer_bytes = saved_bytes;
    clip_left = saved_clip[0];
    clip_right = saved_clip[1];
    clip_top = saved_clip[2];
    clip_bottom = saved_clip[3];
    std::memcpy(light_table, saved_light.data(), LIGHT_TABLE_BYTES);
  }

  void start(RefPage* ref) {
    std::fill(page.begin(), page.end(), 0);
    clear_zbuffer();
    std::memcpy(ref->depth.data(), zbuffer, PAGE_BYTES * 4);
    ref->pixels = page;
  }

  // Pixels and depths must agree bit for bit.
  void expect_same(const RefPage& ref, const char* what, int round) {
    int wrong = 0;
    for (int p = 0; p < PAGE_BYTES && wrong < 4; ++p) {
      uint32_t a, b;
      std::memcpy(&a, &zbuffer[p], 4);
      std::memcpy(&b, &ref.depth[p], 4);
      if (page[p] != ref.pixels[p] || a != b) {
        ADD_FAILURE() << what << " round " << round << ": pixel (" << p % 320 << ", " << p / 320 << ") is "
                      << int(page[p]) << " depth " << zbuffer[p] << ", the rule gives " << int(ref.pixels[p])
                      << " depth " << ref.depth[p];
        ++wrong;
      }
    }
  }
};

// Screen-sized, far-off-screen and thin triangles, at depths that compete.
Tri random_tri(Lcg* g, int kind) {
  Tri t{};
  for (int k = 0; k < 3; ++k) {
    switch (kind % 4) {
      case 0:  // on the page
        t.x[k] = g->in(-20, 340);
        t.y[k] = g->in(-20, 220);
        break;
      case 1:  // reaching far outside it
        t.x[k] = g->in(-3000, 3000);
        t.y[k] = g->in(-900, 1100);
        break;
      case 2:  // thin: two corners on one row
        t.x[k] = g->in(-50, 370);
        t.y[k] = k == 2 ? g->in(-10, 210) : 0;
        break;
      default:  // small
        t.x[k] = g->in(100, 130);
        t.y[k] = g->in(80, 110);
        break;
    }
    t.z[k] = g->in(-3000, 60000);
    t.u[k] = g->in(-40, 300);
    t.v[k] = g->in(-40, 300);
    t.s[k] = g->in(-20, 300);
  }
  if (kind % 4 == 2) t.y[1] = t.y[0];
  return t;
}

RefClip random_clip(Lcg* g, int round) {
  if (round % 3 == 0) return RefClip{0, 320, 0, 200};
  if (round % 3 == 1) return RefClip{0, 160, 0, 200};
  return RefClip{g->in(-10, 200), g->in(100, 330), g->in(-10, 120), g->in(60, 210)};
}

void set_clip(const RefClip& c) {
  clip_left = c.left;
  clip_right = c.right;
  clip_top = c.top;
  clip_bottom = c.bottom;
}

TEST_F(ReviewFill, FlatFillerMatchesTheRuleRowByRow) {
  Lcg g{11};
  for (int round = 0; round < 60; ++round) {
    RefPage ref;
    start(&ref);
    set_clip(random_clip(&g, round));  // the flat filler clips to the page only
    for (int k = 0; k < 6; ++k) {
      const Tri t = random_tri(&g, round + k);
      const int32_t colour = g.in(0, 600);
      fill_tri_flat_z(t.x[0], t.y[0], t.z[0], t.x[1], t.y[1], t.z[1], t.x[2], t.y[2], t.z[2], colour, page.data());
      ref_triangle(
          RefCorner{t.y[0], {t.x[0], t.z[0]}}, RefCorner{t.y[1], {t.x[1], t.z[1]}},
          RefCorner{t.y[2], {t.x[2], t.z[2]}}, 2, [](int64_t y) { return y >= 0 && y <= 199; },
          [&](int32_t y, const int32_t* l, const int32_t* r) {
            ref_span_flat(&ref, y, l[0], r[0], l[1], r[1], static_cast<uint8_t>(colour));
          });
    }
    expect_same(ref, "flat", round);
  }
}

TEST_F(ReviewFill, GouraudFillerMatchesTheRuleRowByRow) {
  Lcg g{22};
  for (int round = 0; round < 60; ++round) {
    RefPage ref;
    start(&ref);
    const RefClip c = random_clip(&g, round);
    set_clip(c);
    for (int k = 0; k < 6; ++k) {
      const Tri t = random_tri(&g, round + k);
      fill_tri_gouraud_z(t.x[0], t.y[0], t.z[0], t.x[1], t.y[1], t.z[1], t.x[2], t.y[2], t.z[2], t.s[0], t.s[1],
                         t.s[2], page.data());
      ref_triangle(
          RefCorner{t.y[0], {t.x[0], t.z[0], t.s[0]}}, RefCorner{t.y[1], {t.x[1], t.z[1], t.s[1]}},
          RefCorner{t.y[2], {t.x[2], t.z[2], t.s[2]}}, 3,
          [&](int64_t y) { return y >= c.top && y <= c.bottom && y >= 0 && y <= 199; },
          [&](int32_t y, const int32_t* l, const int32_t* r) {
            ref_span_gouraud(&ref, c, y, l[0], r[0], l[1], r[1], l[2], r[2]);
          });
    }
    expect_same(ref, "gouraud", round);
  }
}

// Widths 256, 128 and the 320x200 page.
TEST_F(ReviewFill, TexturedAndBlendFillersMatchTheRuleRowByRow) {
  Lcg g{33};
  const int32_t widths[3] = {256, 128, 320};
  for (int round = 0; round < 90; ++round) {
    RefPage ref;
    start(&ref);
    const RefClip c = random_clip(&g, round);
    set_clip(c);
    const int32_t width = widths[round % 3];
    const int32_t rows = width == 320 ? 200 : width;
    for (int k = 0; k < 6; ++k) {
      const Tri t = random_tri(&g, round + k);
      const bool blend = k == 5;
      if (blend)
        fill_tri_blend_z(t.x[0], t.y[0], t.u[0], t.v[0], t.x[1], t.y[1], t.u[1], t.v[1], t.x[2], t.y[2], t.u[2],
                         t.v[2], width, texture.data(), 0, t.z[0], t.z[1], t.z[2], page.data());
      else
        fill_tri_textured_z(t.x[0], t.y[0], t.u[0], t.v[0], t.x[1], t.y[1], t.u[1], t.v[1], t.x[2], t.y[2],
                            t.u[2], t.v[2], width, texture.data(), 0, t.z[0], t.z[1], t.z[2], page.data());
      ref_triangle(
          RefCorner{t.y[0], {t.x[0], t.u[0], t.v[0], t.z[0]}}, RefCorner{t.y[1], {t.x[1], t.u[1], t.v[1], t.z[1]}},
          RefCorner{t.y[2], {t.x[2], t.u[2], t.v[2], t.z[2]}}, 4,
          [&](int64_t y) { return y >= c.top && y <= c.bottom; },
          [&](int32_t y, const int32_t* l, const int32_t* r) {
            ref_span_textured(&ref, c, y, l[0], r[0], l[1], l[2], r[1], r[2], l[3], r[3], width, rows,
                              texture.data(), blend);
          });
    }
    expect_same(ref, "textured and blend", round);
  }
}

}  // namespace
}  // namespace vexil
