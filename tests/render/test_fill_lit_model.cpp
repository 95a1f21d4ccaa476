// The lit filler, the paint-under filler and the warp grid against plain row-by-row models of their rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "assets/table.h"
#include "common/buffers.h"
#include "common/page.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "support/render_state.h"
#include "support/triangle_walk_model.h"

namespace vexil {
namespace {

// The models below walk every row and every pixel one at a time, exactly in
// the order the rules are written: no skipped rows, no fast paths. Inputs are
// kept small enough that no product leaves 32 bits, so 64-bit arithmetic
// here gives the 32-bit results.

// ---- lit textured filler -------------------------------------------------

int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

void model_lit_span(int y, int xl, int xr, int ul, int vl, int sl, int ur, int vr, int sr,
                    int tex_width, const uint8_t* texture, uint8_t* dest, float* depth, int zl,
                    int zr) {
  int64_t n = int64_t{xr} - xl + 1;
  if (n == 0) n = 1;
  const int64_t du = (int64_t{ur - ul} * 256) / n;
  const int64_t dv = (int64_t{vr - vl} * 256) / n;
  const int64_t ds = (int64_t{sr - sl} * 256) / n;
  const int64_t dz = (int64_t{zr - zl} * 256) / n;
  int64_t u = int64_t{ul} * 256, v = int64_t{vl} * 256, s = int64_t{sl} * 256,
          z = int64_t{zl} * 256;
  if (y < 0 || y > 199) return;
  // A 320-wide texture is a 320x200 page; the others are square.
  const int64_t rows = tex_width == 320 ? 200 : tex_width;
  for (int x = xl; x <= xr; ++x) {
    if (clip_left <= x && x <= clip_right && 0 <= x && x <= 319) {
      // The filler's own clamp to 320 and 200, then the address the
      // original read, held inside textures smaller than that.
      const int64_t U = clamp64(u >> 8, 0, 320);
      const int64_t V = clamp64(v >> 8, 0, 200);
      const int64_t S = clamp64(s >> 8, 0, 255);
      const uint8_t t = texture[clamp64(U + V * tex_width, 0, tex_width * rows - 1)];
      float& stored = depth[y * 320 + x];
      if (testing::nearer(static_cast<int32_t>(z), stored)) {
        dest[y * 320 + x] = light_table[t * 256 + S];
        stored = static_cast<float>(z);
      }
    }
    u += du;
    v += dv;
    s += ds;
    z += dz;
  }
}

struct LitCorner {
  int x, y, u, v, s, z;
};

// x, u, v and s in 256ths, z in 64ths, rows inside the clip rectangle.
void model_lit_triangle(LitCorner c0, LitCorner c1, LitCorner c2, int tex_width,
                        const uint8_t* texture, uint8_t* dest, float* depth) {
  static const int shifts[5] = {8, 8, 8, 8, 6};
  auto corner = [](const LitCorner& c) { return testing::WalkCorner{c.y, {c.x, c.u, c.v, c.s, c.z}}; };
  testing::walk_triangle(
      corner(c0), corner(c1), corner(c2), 5, shifts, [](int64_t y) { return clip_top <= y && y < clip_bottom; },
      [&](int32_t y, const int32_t* l, const int32_t* r) {
        model_lit_span(y, l[0], r[0], l[1], l[2], l[3], r[1], r[2], r[3], tex_width, texture, dest, depth, l[4],
                       r[4]);
      });
}

// ---- paint-under filler and warp grid -----------------------------------

void model_under_span(int xa, int xb, int y, int64_t ua, int64_t ub, int64_t va, int64_t vb,
                      uint8_t* dest, const uint8_t* texture) {
  if (xa == xb) return;
  if (xb < xa) {
    std::swap(xa, xb);
    std::swap(ua, ub);
    std::swap(va, vb);
  }
  const int64_t du = (ub - ua) / (xb - xa);
  const int64_t dv = (vb - va) / (xb - xa);
  int64_t u = ua, v = va;
  for (int x = xa; x < xb; ++x) {
    if (0 <= x && x < 320 && dest[y * 320 + x] == 0) {
      const int64_t at = ((v >> 16) * 256 + (u >> 16)) & 0xFFFF;
      dest[y * 320 + x] = texture[at];
    }
    u += du;
    v += dv;
  }
}

struct UnderCorner {
  int x, y, u, v;
};

void model_under_triangle(UnderCorner c0, UnderCorner c1, UnderCorner c2, uint8_t* dest,
                          const uint8_t* texture) {
  if (c1.y < c0.y) std::swap(c0, c1);
  if (c2.y < c1.y) std::swap(c1, c2);
  if (c1.y < c0.y) std::swap(c0, c1);
  if (c2.y == c0.y) return;
  const int64_t F = 65536;
  const int64_t h = c2.y - c0.y, h01 = c1.y - c0.y, h12 = c2.y - c1.y;
  const int64_t lx = (int64_t{c2.x - c0.x} * F) / h, lu = (int64_t{c2.u - c0.u} * F) / h,
                lv = (int64_t{c2.v - c0.v} * F) / h;
  const int64_t ux = h01 ? (int64_t{c1.x - c0.x} * F) / h01 : 0,
                uu = h01 ? (int64_t{c1.u - c0.u} * F) / h01 : 0,
                uv = h01 ? (int64_t{c1.v - c0.v} * F) / h01 : 0;
  const int64_t wx = h12 ? (int64_t{c2.x - c1.x} * F) / h12 : 0,
                wu = h12 ? (int64_t{c2.u - c1.u} * F) / h12 : 0,
                wv = h12 ? (int64_t{c2.v - c1.v} * F) / h12 : 0;
  int64_t ax = c0.x * F, au = c0.u * F, av = c0.v * F;
  const UnderCorner& first_short = h01 == 0 ? c1 : c0;
  int64_t bx = first_short.x * F, bu = first_short.u * F, bv = first_short.v * F;
  for (int y = c0.y; y < c1.y; ++y) {
    if (0 <= y && y < 200)
      model_under_span(static_cast<int>(ax >> 16), static_cast<int>(bx >> 16), y, au, bu, av, bv,
                       dest, texture);
    ax += lx, au += lu, av += lv;
    bx += ux, bu += uu, bv += uv;
  }
  for (int y = c1.y; y <= c2.y; ++y) {
    if (0 <= y && y < 200)
      model_under_span(static_cast<int>(ax >> 16), static_cast<int>(bx >> 16), y, au, bu, av, bv,
                       dest, texture);
    ax += lx, au += lu, av += lv;
    bx += wx, bu += wu, bv += wv;
  }
}

// One call of the grid from phase `phase`: the grid points and the page.
void model_warp_grid(float phase, int32_t gu[9][9], int32_t gv[9][9], uint8_t* dest,
                     const uint8_t* texture) {
  for (int c = 0; c <= 8; ++c)
    for (int r = 0; r <= 8; ++r) {
      gu[c][r] = static_cast<int32_t>(std::sin((r + c) * 0.5 + phase) * 16 + 32 * c);
      gv[c][r] = static_cast<int32_t>(std::cos((c - r) * 0.5 + phase) * 16 + 32 * r);
    }
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const int yt = 25 * r, yb = yt + 25, xl = 40 * c, xr = xl + 40;
      model_under_triangle({xl, yt, gu[c][r], gv[c][r]}, {xr, yt, gu[c + 1][r], gv[c + 1][r]},
                           {xr, yb, gu[c + 1][r + 1], gv[c + 1][r + 1]}, dest, texture);
      model_under_triangle({xl, yt, gu[c][r], gv[c][r]}, {xl, yb, gu[c][r + 1], gv[c][r + 1]},
                           {xr, yb, gu[c + 1][r + 1], gv[c + 1][r + 1]}, dest, texture);
    }
}

// ---- fixtures -------------------------------------------------------------

class LitFillModel : public ::testing::Test {
 protected:
  std::vector<float> depth_code = std::vector<float>(PAGE_BYTES);
  std::vector<float> depth_model = std::vector<float>(PAGE_BYTES);
  std::vector<uint8_t> saved_table = std::vector<uint8_t>(LIGHT_TABLE_BYTES);
  void SetUp() override {
    std::memcpy(saved_table.data(), light_table, LIGHT_TABLE_BYTES);
    std::mt19937 gen(77);
    for (int i = 0; i < 65536; ++i) light_table[i] = static_cast<uint8_t>(gen());
    testing::draw_against(depth_code.data());
    std::memset(depth_code.data(), 0xFF, PAGE_BYTES * 4);
    std::memset(depth_model.data(), 0xFF, PAGE_BYTES * 4);
  }
  void TearDown() override {
    std::memcpy(light_table, saved_table.data(), LIGHT_TABLE_BYTES);
    testing::clip_to_page();
  }
};

int first_difference(const uint8_t* a, const uint8_t* b, int n) {
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return i;
  return -1;
}

int first_depth_difference(const float* a, const float* b, int n) {
  for (int i = 0; i < n; ++i)
    if (std::memcmp(&a[i], &b[i], 4) != 0) return i;
  return -1;
}

// Random triangles of every size, partly off the page, over one another,
// under clip rectangles that cut any side, on both texture widths the
// scenes pass: page and depth buffer equal the model's after every one.
TEST_F(LitFillModel, LitTrianglesMatchTheRowByRowModel) {
  std::mt19937 gen(2024);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  struct Clip {
    int l, r, t, b;
  };
  const Clip clips[] = {{0, 320, 0, 200}, {0, 319, 0, 199}, {40, 250, 30, 150}, {-10, 400, -5, 260}};
  const int widths[] = {256, 128};
  std::vector<uint8_t> texture(65536);
  for (auto& t : texture) t = static_cast<uint8_t>(gen());
  int drawn = 0;
  for (const Clip& clip : clips) {
    for (int width : widths) {
      clip_left = clip.l, clip_right = clip.r, clip_top = clip.t, clip_bottom = clip.b;
      std::vector<uint8_t> page_code(PAGE_BYTES, 0), page_model(PAGE_BYTES, 0);
      std::memset(depth_code.data(), 0xFF, PAGE_BYTES * 4);
      std::memset(depth_model.data(), 0xFF, PAGE_BYTES * 4);
      for (int k = 0; k < 300; ++k) {
        const int spread = k % 3 == 0 ? 400 : 60;  // large and small triangles
        const int cx = pick(-40, 360), cy = pick(-40, 240);
        LitCorner c[3];
        for (auto& p : c) {
          p.x = cx + pick(-spread, spread);
          p.y = cy + pick(-spread / 2, spread / 2);
          p.u = pick(-30, width + 80);
          p.v = pick(-30, width + 80);
          p.s = pick(-60, 320);
          p.z = pick(-500, 3000);
        }
        fill_tri_textured_lit_z(c[0].x, c[0].y, c[0].u, c[0].v, c[0].s, c[1].x, c[1].y, c[1].u,
                                c[1].v, c[1].s, c[2].x, c[2].y, c[2].u, c[2].v, c[2].s, width,
                                texture.data(), c[0].z, c[1].z, c[2].z, page_code.data());
        model_lit_triangle(c[0], c[1], c[2], width, texture.data(), page_model.data(),
                           depth_model.data());
        const int at = first_difference(page_code.data(), page_model.data(), PAGE_BYTES);
        ASSERT_EQ(at, -1) << "triangle " << k << " width " << width << " clip " << clip.l << ","
                          << clip.r << "," << clip.t << "," << clip.b << " pixel (" << at % 320
                          << ", " << at / 320 << ")";
        ASSERT_EQ(first_depth_difference(depth_code.data(), depth_model.data(), PAGE_BYTES), -1)
            << "triangle " << k;
      }
      drawn += PAGE_BYTES - static_cast<int>(std::count(page_code.begin(), page_code.end(), 0));
    }
  }
  EXPECT_GT(drawn, 100000);  // the cases really cover the page
}

// Spans called on their own, the ends given either way round and off the page.
TEST_F(LitFillModel, LitSpansMatchTheModel) {
  std::mt19937 gen(99);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  std::vector<uint8_t> texture(65536);
  for (auto& t : texture) t = static_cast<uint8_t>(gen());
  std::vector<uint8_t> page_code(PAGE_BYTES, 0), page_model(PAGE_BYTES, 0);
  clip_left = 10, clip_right = 300, clip_top = 0, clip_bottom = 200;
  for (int k = 0; k < 3000; ++k) {
    const int y = pick(-3, 202);
    int xl = pick(-50, 340), xr = pick(-50, 340);
    if (xr < xl) std::swap(xl, xr);
    const int width = k % 2 ? 256 : 128;
    const int ul = pick(-40, 340), vl = pick(-40, 240), sl = pick(-40, 300);
    const int ur = pick(-40, 340), vr = pick(-40, 240), sr = pick(-40, 300);
    const int zl = pick(-20, 900), zr = pick(-20, 900);
    span_textured_lit_z(y, xl, xr, ul, vl, sl, ur, vr, sr, width, texture.data(),
                        page_code.data(), zl, zr);
    model_lit_span(y, xl, xr, ul, vl, sl, ur, vr, sr, width, texture.data(), page_model.data(),
                   depth_model.data(), zl, zr);
    ASSERT_EQ(first_difference(page_code.data(), page_model.data(), PAGE_BYTES), -1) << k;
    ASSERT_EQ(first_depth_difference(depth_code.data(), depth_model.data(), PAGE_BYTES), -1) << k;
  }
}

// Spans whose ends lie on, or one past, the first and last texel the lit
// filler may read without a clamp (the texture's last column and row, the
// cap of 320 and 200 on the 320-wide page, light-table column 255), at
// several lengths and with the left end cut off by the clip: each equals the
// model, so the spans read unclamped only where no clamp could change a texel.
TEST_F(LitFillModel, SpansWithEndsOnTheUnclampedBoundsMatchTheModel) {
  struct Bounds {
    int width, last_u, last_v;
  };
  const Bounds bounds[] = {{256, 255, 255}, {128, 127, 127}, {320, 319, 199}};
  std::mt19937 gen(3);
  std::vector<uint8_t> texture(65536);
  for (auto& t : texture) t = static_cast<uint8_t>(gen());
  clip_left = 20, clip_right = 319, clip_top = 0, clip_bottom = 200;
  int cases = 0;
  for (const Bounds& b : bounds) {
    // Each end's coordinate on a bound or one past it.
    const int us[] = {0, -1, b.last_u, b.last_u + 1};
    const int vs[] = {0, -1, b.last_v, b.last_v + 1};
    const int ss[] = {0, -1, 255, 256};
    const int lengths[] = {1, 2, 9, 40};
    for (int i = 0; i < 4; ++i)
      for (int len : lengths)
        for (int left_cut = 0; left_cut < 2; ++left_cut) {
          std::vector<uint8_t> page_code(PAGE_BYTES, 0), page_model(PAGE_BYTES, 0);
          std::memset(depth_code.data(), 0xFF, PAGE_BYTES * 4);
          std::memset(depth_model.data(), 0xFF, PAGE_BYTES * 4);
          const int xl = left_cut ? 15 : 30, xr = xl + len - 1, y = 7 + i;
          // One end on the bound, the other well inside, both ways round.
          const int ul = us[i], ur = b.last_u / 2, vl = b.last_v / 3, vr = vs[i];
          const int sl = ss[i], sr = 128;
          span_textured_lit_z(y, xl, xr, ul, vl, sl, ur, vr, sr, b.width, texture.data(),
                              page_code.data(), 100, 900);
          model_lit_span(y, xl, xr, ul, vl, sl, ur, vr, sr, b.width, texture.data(),
                         page_model.data(), depth_model.data(), 100, 900);
          span_textured_lit_z(y + 20, xl, xr, ur, vr, sr, ul, vl, sl, b.width, texture.data(),
                              page_code.data(), 900, 100);
          model_lit_span(y + 20, xl, xr, ur, vr, sr, ul, vl, sl, b.width, texture.data(),
                         page_model.data(), depth_model.data(), 900, 100);
          ASSERT_EQ(first_difference(page_code.data(), page_model.data(), PAGE_BYTES), -1)
              << "width " << b.width << " case " << i << " length " << len << " cut "
              << left_cut;
          ASSERT_EQ(first_depth_difference(depth_code.data(), depth_model.data(), PAGE_BYTES),
                    -1);
          ++cases;
        }
  }
  EXPECT_EQ(cases, 3 * 4 * 4 * 2);
}

// A span from far left of the page to far right has more pixels than a
// 32-bit count holds: the count wraps round and so do the steps. The pixels
// on the page then follow the 32-bit arithmetic of the span, texel by texel
// clamped, and no read leaves a texture allocated to its exact size.
TEST_F(LitFillModel, SpansWhosePixelCountWrapsReadInsideTheTexture) {
  auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
  // Truncating division; INT_MIN / -1 wraps round to INT_MIN.
  auto divide = [](int32_t a, int32_t n) {
    return n == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a / n;
  };
  std::mt19937 gen(8);
  std::vector<uint8_t> texture(128 * 128);  // exactly the 128-wide texture
  for (auto& t : texture) t = static_cast<uint8_t>(gen());
  clip_left = 0, clip_right = 319, clip_top = 0, clip_bottom = 200;
  struct Case {
    int32_t xl, xr;
  };
  const Case cases[] = {{INT32_MIN + 5, INT32_MAX - 3},
                        {-2000000000, 2000000000},
                        {INT32_MIN, INT32_MAX},
                        {-1200000000, 1200000000}};
  int drawn = 0;
  for (const Case& k : cases) {
    std::vector<uint8_t> page(PAGE_BYTES, 0);
    std::memset(depth_code.data(), 0xFF, PAGE_BYTES * 4);
    const int y = 50, ul = 3, ur = 120, vl = 5, vr = 100, sl = 10, sr = 200, zl = 10, zr = 20;
    span_textured_lit_z(y, k.xl, k.xr, ul, vl, sl, ur, vr, sr, 128, texture.data(), page.data(),
                        zl, zr);
    int32_t n = wrap(int64_t{k.xr} - k.xl + 1);
    if (n == 0) n = 1;
    const int32_t du = divide(wrap(int64_t{ur - ul} * 256), n);
    const int32_t dv = divide(wrap(int64_t{vr - vl} * 256), n);
    const int32_t ds = divide(wrap(int64_t{sr - sl} * 256), n);
    for (int x = 0; x < 320; ++x) {
      const int32_t skip = wrap(int64_t{x} - k.xl);
      const int64_t u = wrap(int64_t{ul} * 256 + int64_t{skip} * du) >> 8;
      const int64_t v = wrap(int64_t{vl} * 256 + int64_t{skip} * dv) >> 8;
      const int64_t sh = wrap(int64_t{sl} * 256 + int64_t{skip} * ds) >> 8;
      const int64_t at = clamp64(clamp64(u, 0, 320) + clamp64(v, 0, 200) * 128, 0, 16383);
      const uint8_t want = light_table[texture[at] * 256 + clamp64(sh, 0, 255)];
      // The depth of every pixel is new, so each one is drawn.
      ASSERT_EQ(page[y * 320 + x], want) << "span " << k.xl << ".." << k.xr << " x " << x;
      ++drawn;
    }
  }
  EXPECT_EQ(drawn, 4 * 320);
}

// Random paint-under triangles over a page with holes of 0, and a texture
// with zero texels: the page equals the model's after every triangle.
TEST(UnderFillModel, TrianglesMatchTheRowByRowModel) {
  std::mt19937 gen(5);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  std::vector<uint8_t> texture(65536);
  for (auto& t : texture) t = static_cast<uint8_t>(gen() % 4 == 0 ? 0 : gen());
  std::vector<uint8_t> page_code(PAGE_BYTES), page_model;
  for (auto& p : page_code) p = static_cast<uint8_t>(gen() % 3 == 0 ? gen() : 0);
  page_model = page_code;
  for (int k = 0; k < 3000; ++k) {
    const int spread = k % 4 == 0 ? 300 : 50;
    const int cx = pick(-30, 350), cy = pick(-30, 230);
    UnderCorner c[3];
    for (auto& p : c) {
      p.x = cx + pick(-spread, spread);
      p.y = cy + pick(-spread / 2, spread / 2);
      p.u = pick(-300, 600);
      p.v = pick(-300, 600);
    }
    if (k % 5 == 0) c[1].y = c[0].y;  // flat tops and bottoms
    if (k % 7 == 0) c[2].y = c[1].y;
    fill_tri_textured_under(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[0].u, c[0].v,
                            c[1].u, c[1].v, c[2].u, c[2].v, page_code.data(), texture.data());
    model_under_triangle(c[0], c[1], c[2], page_model.data(), texture.data());
    const int at = first_difference(page_code.data(), page_model.data(), PAGE_BYTES);
    ASSERT_EQ(at, -1) << "triangle " << k << " pixel (" << at % 320 << ", " << at / 320 << ")";
    // Refill some holes so that later triangles still find pixels to paint.
    if (k % 50 == 49)
      for (int i = 0; i < PAGE_BYTES; i += 3) page_code[i] = page_model[i] = 0;
  }
}

// Forty calls of the grid from its start phase over a picture with holes:
// each call's grid points, phase and page equal the model's.
TEST(WarpGridModel, CallsMatchTheModelFromPhase13) {
  const float saved_phase = WARP_PHASE;
  std::mt19937 gen(11);
  std::vector<uint8_t> texture(65536);
  for (auto& t : texture) t = static_cast<uint8_t>(gen() % 9 == 0 ? 0 : gen());
  std::vector<uint8_t> picture(PAGE_BYTES);
  for (int i = 0; i < PAGE_BYTES; ++i) picture[i] = ((i / 320) / 17 + (i % 320) / 23) % 2 ? 0 : 5;
  WARP_PHASE = 1.3f;
  float phase = 1.3f;
  int32_t gu[9][9], gv[9][9];
  for (int call = 0; call < 40; ++call) {
    std::vector<uint8_t> page_code = picture, page_model = picture;
    draw_warp_grid(page_code.data(), texture.data());
    model_warp_grid(phase, gu, gv, page_model.data(), texture.data());
    phase = static_cast<float>(phase + 0.15);
    for (int c = 0; c <= 8; ++c)
      for (int r = 0; r <= 8; ++r) {
        ASSERT_EQ(warp_u[c][r], gu[c][r]) << call << " " << c << " " << r;
        ASSERT_EQ(warp_v[c][r], gv[c][r]) << call << " " << c << " " << r;
      }
    ASSERT_EQ(WARP_PHASE, phase) << call;
    const int at = first_difference(page_code.data(), page_model.data(), PAGE_BYTES);
    ASSERT_EQ(at, -1) << "call " << call << " pixel (" << at % 320 << ", " << at / 320 << ")";
  }
  WARP_PHASE = saved_phase;
}

}  // namespace
}  // namespace vexil
