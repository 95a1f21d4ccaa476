// Tests of the fast paths of the fillers and kernels: each gives what the plain step-by-step rule gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "assets/table.h"
#include "common/buffers.h"
#include "common/numeric.h"
#include "effects/shading.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "scenes/scene_opening.h"
#include "support/render_state.h"
#include "support/triangle_walk_model.h"

namespace vexil {
namespace {

class FastPathTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> page_block = std::vector<uint8_t>(PAGE_BYTES, 0);
  std::vector<float> depth_block = std::vector<float>(PAGE_BYTES, 0.0f);
  uint8_t* page = page_block.data();

  void SetUp() override {
    testing::draw_against(depth_block.data());
  }
  void TearDown() override { testing::clip_to_page(); }
};

// Depths past 2^24 round to even floats, so a nearer integer can round to
// the very float that is stored. The spans run from x 0 to 256 so that the
// depth step is zr - zl exactly.
TEST_F(FastPathTest, DepthTiesInFloatAreDecidedByTheExactInteger) {
  constexpr int32_t Z = 65536;  // 2^24 in 256ths
  // Stores 2^24 + 4x at pixel x: 16777220 at x 1.
  span_flat_z(0, 0, 256, Z, Z + 4, 1, page);
  // 16777219 rounds to 16777220 but is nearer: drawn. x 0 is an equal depth.
  span_flat_z(0, 0, 256, Z, Z + 3, 2, page);
  EXPECT_EQ(page[0], 1);
  EXPECT_EQ(page[1], 2);
  EXPECT_EQ(page[2], 2);  // 16777222 against 16777224
  EXPECT_EQ(zbuffer[1], 16777220.0f);
  // 16777221 rounds to 16777220 as well but is farther: not drawn.
  span_flat_z(0, 0, 256, Z, Z + 5, 3, page);
  EXPECT_EQ(page[1], 2);
  EXPECT_EQ(page[0], 1);
}

// A short edge whose upper steps truncate reaches row y1 left of every
// corner once the exact lower step is added: (3 * 64) / 200 is 0, so row
// 199 starts at 3200 - 192 = 3008, column 47. With the clip rectangle ending
// left of the corners, those pixels are still drawn.
struct OvershootCase {
  int32_t x1, y1;
  int32_t clip_right;
  int32_t column;  // the one pixel drawn, on row y1
};

TEST_F(FastPathTest, ShortEdgesPastTheCornersStillMeetTheClipColumns) {
  const OvershootCase cases[] = {
      {53, 199, 47, 47},  // 3008 >> 6 = 47
      {60, 100, 49, 49},  // 640 / 101 = 6: 3806 - 640 = 3166, column 49
      {51, 199, 49, 49},  // 64 / 200 = 0: 3200 - 64 = 3136, column 49
  };
  for (const OvershootCase& c : cases) {
    std::memset(page, 0, PAGE_BYTES);
    clear_zbuffer();
    clip_right = c.clip_right;
    fill_tri_gouraud_z(50, 0, 0, c.x1, c.y1, 0, 50, c.y1, 0, 100, 100, 100, page);
    int drawn = 0;
    for (int i = 0; i < PAGE_BYTES; ++i) drawn += page[i] != 0;
    EXPECT_EQ(drawn, 1) << c.x1 << "," << c.y1;
    EXPECT_EQ(page[c.y1 * SCREEN_W + c.column], 100) << c.x1 << "," << c.y1;
  }
}

// One-pixel rows draw the left end's values: a single corner row of a
// textured triangle reads the texel of its corner.
TEST_F(FastPathTest, OnePixelRowsReadTheCornerTexel) {
  std::vector<uint8_t> texture(65536);
  for (int i = 0; i < 65536; ++i) texture[i] = static_cast<uint8_t>(1 + i % 251);
  // Three equal corners: one pixel, texel (10, 20).
  fill_tri_textured_z(30, 40, 10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 256, texture.data(), 0, 5,
                      5, 5, page);
  EXPECT_EQ(page[40 * SCREEN_W + 30], texture[10 + 20 * 256]);
  EXPECT_EQ(zbuffer[40 * SCREEN_W + 30], 5.0f * 256);
  int drawn = 0;
  for (int i = 0; i < PAGE_BYTES; ++i) drawn += page[i] != 0;
  EXPECT_EQ(drawn, 1);
  // A lit one: the shade's column, clamped to 255.
  std::vector<uint8_t> saved(light_table, light_table + 65536);
  for (int i = 0; i < 65536; ++i) light_table[i] = static_cast<uint8_t>(i >> 8 ^ (i & 0xFF));
  clear_zbuffer();
  fill_tri_textured_lit_z(31, 41, 10, 20, 300, 31, 41, 10, 20, 300, 31, 41, 10, 20, 300, 256,
                          texture.data(), 5, 5, 5, page);
  EXPECT_EQ(page[41 * SCREEN_W + 31], light_table[texture[10 + 20 * 256] * 256 + 255]);
  std::memcpy(light_table, saved.data(), saved.size());
}

// The keyed tunnel fill against the rule written out pixel by pixel, on a
// page with lone keys, runs of keys, keys at both ends and none in between.
TEST_F(FastPathTest, TunnelFillMatchesThePixelRule) {
  std::vector<uint8_t> angle(PAGE_BYTES), depth(PAGE_BYTES), texture(65536);
  std::vector<float> radius(PAGE_BYTES);
  for (int i = 0; i < PAGE_BYTES; ++i) {
    angle[i] = static_cast<uint8_t>(i * 7);
    depth[i] = static_cast<uint8_t>(i / 3);
    radius[i] = static_cast<float>((i % 977) * 0.37);
  }
  for (int i = 0; i < 65536; ++i) texture[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
  float* saved_radius = pixel_radius;
  pixel_radius = radius.data();
  std::vector<uint8_t> start(PAGE_BYTES, 9);
  for (int i = 0; i < PAGE_BYTES; ++i)
    if (i % 37 == 0 || (i >= 800 && i < 1700) || i < 3 || i >= PAGE_BYTES - 5 ||
        (i >= 30000 && i % 8 == 7))
      start[i] = 1;
  for (int32_t offset : {0, 10, 2550}) {
    std::memcpy(page, start.data(), PAGE_BYTES);
    tunnel_fill_keyed(offset, angle.data(), depth.data(), 1, texture.data(), page);
    for (int i = 0; i < PAGE_BYTES; ++i) {
      uint8_t expected = start[i];
      if (start[i] == 1) {
        const uint32_t d = static_cast<uint32_t>(static_cast<int32_t>(radius[i]));
        const uint32_t row = (static_cast<uint32_t>(offset) + angle[i] + d) % 256;
        const uint32_t column = (d + depth[i] + static_cast<uint32_t>(offset)) % 256;
        expected = texture[row * 256 + column];
      }
      ASSERT_EQ(page[i], expected) << "pixel " << i << " offset " << offset;
    }
  }
  pixel_radius = saved_radius;
}

// Shading every vertex once gives each face corner the shade it would get
// on its own; an object without faces keeps its shades.
TEST_F(FastPathTest, ShadingEachVertexOnceGivesTheCornerShades) {
  Vertex verts[4] = {};
  const float normals[4][3] = {{1, 0, 0}, {0, 1, 0}, {-0.6f, 0.8f, 0}, {0, 0, -1}};
  for (int i = 0; i < 4; ++i) {
    verts[i].nx = normals[i][0];
    verts[i].ny = normals[i][1];
    verts[i].nz = normals[i][2];
    verts[i].shade = 77;
  }
  Face faces[2] = {{0, 1, 2}, {2, 3, 0}};
  Light light{};
  light.dx = 0.48f;
  light.dy = 0.6f;
  light.dz = -0.64f;
  Mesh mesh{faces, verts, 2, 4};
  for (float k : {31.0f, 63.0f, 90.0f}) {
    Vertex copies[4];
    std::memcpy(copies, verts, sizeof copies);
    shade_vertices(&mesh, &light, k);
    for (const Face& f : faces)
      for (int32_t i : {f.i0, f.i1, f.i2})
        EXPECT_EQ(verts[i].shade, vertex_shade(&copies[i], &light, k)) << i << " K " << k;
  }
  Mesh bare{faces, verts, 0, 4};
  for (Vertex& v : verts) v.shade = 5;
  shade_vertices(&bare, &light, 63.0f);
  for (const Vertex& v : verts) EXPECT_EQ(v.shade, 5);
}

// The textured and blend fillers written out as the rule reads: every row
// from the top corner walked one by one (the shared walk model), every pixel's texel address taken
// by the multiplication and held to the texture, the depth compared exactly.
// Only columns and rows outside the page and the clip rectangle are stepped
// over at once.
struct RuleCorner {
  int32_t x, y, u, v, z;
};

struct RuleTexture {
  int32_t width;
  int64_t size;
  const uint8_t* bytes;
};

int32_t rule_quotient(int32_t a, int32_t n) {
  if (n == -1) return wrap_sub(0, a);
  return a / n;
}

int32_t rule_count(int32_t from, int32_t to) {
  const int32_t n = wrap_add(wrap_sub(to, from), 1);
  return n == 0 ? 1 : n;
}

int32_t rule_fixed(int32_t a, int bits) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) << bits);
}

void rule_span(int64_t y, const int32_t* l, const int32_t* r, const RuleTexture& tex, bool blend,
               uint8_t* page) {
  const int32_t n = rule_count(l[0], r[0]);
  int32_t step[4], acc[4];
  for (int i = 1; i < 4; ++i) {
    step[i] = rule_quotient(rule_fixed(wrap_sub(r[i], l[i]), 8), n);
    acc[i] = rule_fixed(l[i], 8);
  }
  const int64_t lo = std::max<int64_t>({l[0], clip_left, 0});
  const int64_t hi = std::min<int64_t>({r[0], clip_right, SCREEN_W - 1});
  const int32_t skip = static_cast<int32_t>(static_cast<uint32_t>(lo - l[0]));
  for (int i = 1; i < 4; ++i) acc[i] = wrap_add(acc[i], wrap_mul(skip, step[i]));
  for (int64_t x = lo; x <= hi; ++x) {
    const int64_t p = y * SCREEN_W + x;
    if (testing::nearer(acc[3], zbuffer[p])) {
      if (blend) {
        page[p] = light_table[page[p] * 256 + 220];
      } else {
        const int64_t address = int64_t{acc[1] >> 8} + int64_t{acc[2] >> 8} * tex.width;
        page[p] = tex.bytes[std::clamp<int64_t>(address, 0, tex.size - 1)];
      }
      zbuffer[p] = static_cast<float>(acc[3]);
    }
    for (int i = 1; i < 4; ++i) acc[i] = wrap_add(acc[i], step[i]);
  }
}

void rule_triangle(RuleCorner c0, RuleCorner c1, RuleCorner c2, const RuleTexture& tex,
                   bool blend, uint8_t* page) {
  static const int shifts[4] = {6, 6, 6, 6};
  auto corner = [](const RuleCorner& c) { return testing::WalkCorner{c.y, {c.x, c.u, c.v, c.z}}; };
  testing::walk_triangle(
      corner(c0), corner(c1), corner(c2), 4, shifts,
      [](int64_t y) { return y >= clip_top && y <= clip_bottom && y >= 0 && y < SCREEN_H; },
      [&](int32_t y, const int32_t* l, const int32_t* r) { rule_span(y, l, r, tex, blend, page); });
  // The rule writes the z-buffer itself.
  zbuffer_written_whole();
}

// Random triangles, mostly small and near the page with texture coordinates
// at and past the texture's edges, some reaching far out, drawn in batches
// over each other (depth ties included) under random clip rectangles. The
// feedback scene's case, a page that is its own texture, is among them.
TEST_F(FastPathTest, TexturedFillersMatchTheRowByRowRule) {
  std::mt19937 rng(1999);
  auto pick = [&](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  };
  std::vector<uint8_t> texture(256 * 256);
  for (size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
  std::vector<uint8_t> saved_light(light_table, light_table + LIGHT_TABLE_BYTES);
  for (int i = 0; i < LIGHT_TABLE_BYTES; ++i) light_table[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  std::vector<uint8_t> rule_page(PAGE_BYTES);
  std::vector<float> rule_depth(PAGE_BYTES), fast_depth(PAGE_BYTES);
  const int32_t widths[] = {256, 128, 320, 100, 256, 256};
  long drawn = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const int32_t width = widths[trial % 6];
    const bool own_page = width == 320 && trial % 12 == 2;
    const int32_t rows = width == 320 ? 200 : width;
    const RuleTexture tex{width, int64_t{width} * rows, own_page ? page : texture.data()};
    for (int i = 0; i < PAGE_BYTES; ++i) page[i] = static_cast<uint8_t>(i * 7 + trial);
    clear_zbuffer();
    if (trial % 3 == 0) {
      clip_left = pick(-10, 200);
      clip_right = pick(100, 330);
      clip_top = pick(-10, 120);
      clip_bottom = pick(60, 210);
    } else {
      testing::clip_to_page();
    }
    const int32_t size = trial % 4 == 0 ? 150 : trial % 4 == 1 ? 40 : 12;
    for (int t = 0; t < 25; ++t) {
      const int32_t cx = pick(-60, 380), cy = pick(-60, 260);
      RuleCorner c[3];
      for (RuleCorner& k : c) {
        k.x = cx + pick(-size, size);
        k.y = cy + pick(-size, size);
        // Texture coordinates at the edges, past them by a few texels, or wild.
        switch (pick(0, 5)) {
          case 0:
            k.u = pick(-4, 3), k.v = pick(-4, rows + 3);
            break;
          case 1:
            k.u = pick(width - 4, width + 3), k.v = pick(rows - 4, rows + 3);
            break;
          case 2:
            k.u = pick(-3000, 3000), k.v = pick(-3000, 3000);
            break;
          default:
            k.u = pick(0, width - 1), k.v = pick(0, rows - 1);
        }
        k.z = pick(0, 3) == 0 ? pick(-100, 100) : pick(1000, 1040);
      }
      if (t % 9 == 4) c[1].x = pick(INT32_MIN / 2, INT32_MAX / 2);
      if (t % 11 == 6) c[2].u = pick(INT32_MIN, INT32_MAX);
      if (t % 13 == 7) c[0].y = c[1].y = c[2].y;
      if (t % 7 == 3) c[2].y = c[0].y + pick(0, 1);
      std::memcpy(rule_page.data(), page, PAGE_BYTES);
      std::memcpy(rule_depth.data(), zbuffer, PAGE_BYTES * 4);
      const bool blend = t % 10 == 5;
      auto fill = blend ? fill_tri_blend_z : fill_tri_textured_z;
      fill(c[0].x, c[0].y, c[0].u, c[0].v, c[1].x, c[1].y, c[1].u, c[1].v, c[2].x, c[2].y,
           c[2].u, c[2].v, width, tex.bytes, 0, c[0].z, c[1].z, c[2].z, page);
      std::memcpy(fast_depth.data(), zbuffer, PAGE_BYTES * 4);
      // The rule on copies: its own page (and texture, where the page is it).
      std::vector<uint8_t> fast_page(page, page + PAGE_BYTES);
      std::memcpy(page, rule_page.data(), PAGE_BYTES);
      std::memcpy(zbuffer, rule_depth.data(), PAGE_BYTES * 4);
      zbuffer_written_whole();
      rule_triangle(c[0], c[1], c[2], tex, blend, page);
      if (std::memcmp(fast_page.data(), page, PAGE_BYTES) != 0 ||
          std::memcmp(fast_depth.data(), zbuffer, PAGE_BYTES * 4) != 0) {
        for (int p = 0; p < PAGE_BYTES; ++p) {
          ASSERT_EQ(fast_page[p], page[p]) << "trial " << trial << " triangle " << t << " pixel " << p;
          ASSERT_EQ(std::memcmp(&fast_depth[p], &zbuffer[p], 4), 0)
              << "trial " << trial << " triangle " << t << " pixel " << p;
        }
      }
      for (int p = 0; p < PAGE_BYTES; ++p) drawn += rule_page[p] != page[p];
    }
  }
  EXPECT_GT(drawn, 100000);
  std::memcpy(light_table, saved_light.data(), saved_light.size());
}

// Triangles whose depths round to ties in float (testing::DEPTH_TIE_CASES).
TEST_F(FastPathTest, TexturedDepthTiesMatchTheRowByRowRule) {
  std::vector<uint8_t> texture(256 * 256);
  for (size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<uint8_t>(1 + i % 253);
  const RuleTexture tex{256, 65536, texture.data()};
  std::vector<uint8_t> fast_page(PAGE_BYTES);
  std::vector<float> fast_depth(PAGE_BYTES);
  for (const testing::DepthTieCase& d : testing::DEPTH_TIE_CASES) {
    for (int pass = 0; pass < 2; ++pass) {
      std::memset(page, 0, PAGE_BYTES);
      clear_zbuffer();
      // The top rows of the second cross the page, where its depth passes
      // the first's.
      const RuleCorner under[3] = {{-10, 10, 10, 10, d.under},
                                   {330, 10, 240, 10, d.under},
                                   {-10, 100, 10, 100, d.under}};
      const RuleCorner over[3] = {{-8, 20, 20, 20, d.left},
                                  {320, 20, 200, 20, d.right},
                                  {-8, 90, 20, 90, d.left}};
      for (const RuleCorner* t : {under, over}) {
        if (pass == 0)
          fill_tri_textured_z(t[0].x, t[0].y, t[0].u, t[0].v, t[1].x, t[1].y, t[1].u, t[1].v,
                              t[2].x, t[2].y, t[2].u, t[2].v, 256, texture.data(), 0, t[0].z,
                              t[1].z, t[2].z, page);
        else
          rule_triangle(t[0], t[1], t[2], tex, false, page);
      }
      if (pass == 0) {
        std::memcpy(fast_page.data(), page, PAGE_BYTES);
        std::memcpy(fast_depth.data(), zbuffer, PAGE_BYTES * 4);
      }
    }
    int over_drawn = 0;
    for (int p = 0; p < PAGE_BYTES; ++p) {
      ASSERT_EQ(fast_page[p], page[p]) << "depth " << d.under << " pixel " << p;
      ASSERT_EQ(std::memcmp(&fast_depth[p], &zbuffer[p], 4), 0)
          << "depth " << d.under << " pixel " << p;
      over_drawn += !std::isnan(zbuffer[p]) &&
                    zbuffer[p] != static_cast<float>(rule_fixed(d.under, 8));
    }
    EXPECT_GT(over_drawn, 1000) << "depth " << d.under;
  }
}

}  // namespace
}  // namespace vexil
