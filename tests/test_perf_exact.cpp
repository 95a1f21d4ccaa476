// Tests of the fast paths of the fillers and kernels: each gives what the plain step-by-step rule gives.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/table.h"
#include "common/buffers.h"
#include "effects/scene_steps.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "scenes/scene_opening.h"

namespace vexil {
namespace {

class FastPathTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> page_block = std::vector<uint8_t>(PAGE_BYTES, 0);
  std::vector<float> depth_block = std::vector<float>(PAGE_BYTES, 0.0f);
  uint8_t* page = page_block.data();

  void SetUp() override {
    zbuffer = depth_block.data();
    zbuffer_bytes = PAGE_BYTES * 4;
    clear_zbuffer();
    clip_left = 0;
    clip_right = 320;
    clip_top = 0;
    clip_bottom = 200;
  }
  void TearDown() override {
    clip_left = 0;
    clip_right = 320;
    clip_top = 0;
    clip_bottom = 200;
  }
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

}  // namespace
}  // namespace vexil
