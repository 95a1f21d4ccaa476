// Kernels of scenes 10 to 13 on small pages: floor, keyed tunnel half, rotozoom layers, view-direction mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/table.h"
#include "common/buffers.h"
#include "common/page.h"
#include "effects/tables.h"
#include "effects/tumble.h"
#include "effects/view_envmap.h"
#include "render/pipeline.h"
#include "support/render_state.h"
#include "scenes/scene_puzzle_floor.h"
#include "scenes/scene_split_screen.h"
#include "effects/rotozoom.h"
#include "support/rotozoom_reference.h"

namespace vexil {
namespace {

using Page = std::vector<uint8_t>;

// The tables the kernels read, and a depth buffer for the fillers.
class FloorLayerTumbleKernels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    make_rotation_tables();
    make_view_tables();
    static std::vector<float> depth(PAGE_BYTES);
    zbuffer = depth.data();
    zbuffer_bytes = PAGE_BYTES * 4;
    zbuffer_written_whole();
  }
  void SetUp() override {
    std::memcpy(saved_table_, light_table, LIGHT_TABLE_BYTES);
    testing::clip_to_page();
  }
  void TearDown() override { std::memcpy(light_table, saved_table_, LIGHT_TABLE_BYTES); }

  // light_table[a * 256 + b] = a (pick_first) or b.
  static void light_table_picks(bool pick_first) {
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b)
        light_table[a * 256 + b] = static_cast<uint8_t>(pick_first ? a : b);
  }

  uint8_t saved_table_[LIGHT_TABLE_BYTES];
};

// ---- floor_mirror ---------------------------------------------------------

// A 320-wide tile picture whose top-left 64x64 holds its column (or row)
// number; the rest is 255, which the floor must never read.
Page tile_of(bool columns) {
  Page tile(PAGE_BYTES, 255);
  for (int ty = 0; ty < 64; ++ty)
    for (int tx = 0; tx < 64; ++tx) tile[ty * 320 + tx] = static_cast<uint8_t>(columns ? tx : ty);
  return tile;
}

Page floor_page(int32_t view, const Page& tile, const Page& shade, int32_t camera_x = 1000) {
  Page page(PAGE_BYTES, 7);
  floor_mirror(camera_x, 1000, 110, view, 64, tile.data(), shade.data(), page.data());
  return page;
}

TEST_F(FloorLayerTumbleKernels, FloorRowsSampleTheirDistanceAlongTheViewAndMirrorAboveTheHorizon) {
  light_table_picks(true);
  Page shade(PAGE_BYTES, 0);
  const Page columns = tile_of(true);
  const Page rows = tile_of(false);
  // View index 160: the left screen edge looks along +x (fine angle 0), the
  // right edge along -z (fine angle 320), each ray sqrt 2 longer.
  const Page px = floor_page(160, columns, shade);
  const Page pz = floor_page(160, rows, shade);
  for (int y = 100; y < 200; ++y) {
    const double dist = 7040.0 / (y - 90);
    const double reach = dist * 1.41421356;
    // Column 0 lies at (1000 + reach, 1000), the row's far end near
    // (1000, 1000 - reach): x falls and z falls across the row.
    const double x0 = 1000 + reach;
    if (std::fabs(x0 - std::round(x0)) > 0.01) {
      EXPECT_EQ(px[y * 320], static_cast<int>(std::floor(x0)) & 63) << "row " << y;
    }
    EXPECT_EQ(pz[y * 320], 1000 & 63) << "row " << y;
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(px[(199 - y) * 320 + x], px[y * 320 + x]) << x << "," << y;
      ASSERT_EQ(pz[(199 - y) * 320 + x], pz[y * 320 + x]) << x << "," << y;
    }
    const double xe = 1000 + reach * (319.0 / 320.0) * -1.0 + reach;  // x at column 319
    const double ze = 1000 - reach * (319.0 / 320.0);
    if (std::fabs(xe - std::round(xe)) > 0.05 && std::fabs(ze - std::round(ze)) > 0.05) {
      EXPECT_EQ(px[y * 320 + 319], static_cast<int>(std::floor(xe)) & 63) << "row " << y;
      EXPECT_EQ(pz[y * 320 + 319], static_cast<int>(std::floor(ze)) & 63) << "row " << y;
    }
  }
  // Row 100 is the furthest: 704 units out, so x = 1000 + 995.6; row 199 the
  // nearest, 64.6 units out, x = 1000 + 91.3.
  EXPECT_EQ(px[100 * 320], 1995 & 63);
  EXPECT_EQ(px[199 * 320], 1091 & 63);
}

TEST_F(FloorLayerTumbleKernels, FloorShadeMapRowsShadeTheirOwnRowAndItsMirror) {
  light_table_picks(false);
  Page shade(PAGE_BYTES);
  for (int i = 0; i < PAGE_BYTES; ++i) shade[i] = static_cast<uint8_t>((i * 7) % 251);
  const Page page = floor_page(500, tile_of(true), shade);
  for (int y = 100; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(page[y * 320 + x], shade[y * 320 + x]) << x << "," << y;
      ASSERT_EQ(page[(199 - y) * 320 + x], shade[y * 320 + x]) << x << "," << y;
    }
}

TEST_F(FloorLayerTumbleKernels, FloorViewIndex1280IsTheSameDirectionAs0) {
  light_table_picks(true);
  Page shade(PAGE_BYTES, 0);
  const Page tile = tile_of(true);
  const Page at0 = floor_page(0, tile, shade);
  EXPECT_EQ(floor_page(1280, tile, shade), at0);
  EXPECT_NE(floor_page(3, tile, shade), at0);
  EXPECT_NE(floor_page(1277, tile, shade), at0);
  // Out-of-range indexes are held to the turn instead of leaving the tables.
  EXPECT_EQ(floor_page(2560, tile, shade), at0);
  EXPECT_EQ(floor_page(-3, tile, shade), floor_page(1277, tile, shade));
}

TEST_F(FloorLayerTumbleKernels, FloorTileRepeatsEvery64Units) {
  light_table_picks(true);
  Page shade(PAGE_BYTES, 0);
  const Page tile = tile_of(true);
  // Moving the camera by a whole tile changes only the float rounding of
  // the ray ends: a handful of pixels on texel borders at most.
  const Page a = floor_page(640, tile, shade, 1000);
  const Page b = floor_page(640, tile, shade, 1064);
  int differ = 0;
  for (int i = 0; i < PAGE_BYTES; ++i) differ += a[i] != b[i];
  EXPECT_LT(differ, PAGE_BYTES / 100);
  for (uint8_t p : a) ASSERT_LT(p, 64);  // only the 64x64 corner is read
}

// ---- tunnel_left_keyed ----------------------------------------------------

TEST_F(FloorLayerTumbleKernels, TunnelFillsOnlyKeyPixelsOfTheLeftHalf) {
  Page angle(PAGE_BYTES), depth(PAGE_BYTES), texture(65536), page(PAGE_BYTES);
  for (int i = 0; i < PAGE_BYTES; ++i) {
    angle[i] = static_cast<uint8_t>(i * 3);
    depth[i] = static_cast<uint8_t>(i / 320 + i % 7);
    page[i] = (i % 3 == 0) ? 127 : static_cast<uint8_t>(i % 120);
  }
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) texture[r * 256 + c] = static_cast<uint8_t>((r * 31 + c * 17) | 1);
  const Page before = page;
  struct Case {
    int32_t a, b;
  };
  for (Case k : {Case{0, 0}, Case{250, 13}, Case{1000, 808}}) {
    page = before;
    tunnel_left_keyed(k.a, k.b, angle.data(), depth.data(), 127, texture.data(), page.data());
    for (int i = 0; i < PAGE_BYTES; ++i) {
      const int x = i % 320;
      int want = before[i];
      if (x < 160 && before[i] == 127) want = texture[((k.a + angle[i]) % 256) * 256 + (k.b + depth[i]) % 256];
      ASSERT_EQ(page[i], want) << "a " << k.a << " pixel " << i;
    }
  }
}

// ---- rotozoom layers ------------------------------------------------------

// The texel index of pixel (x, y) from the closed form of the stepping:
// the row starts 128 steps up and left of the origin, and the first pixel
// of a row is one step in.
int texel_index(int32_t ou, int32_t ov, int32_t zoom, int angle, int x, int y) {
  const int64_t dux = (rot_cos_table[angle] * zoom) >> 8;
  const int64_t dvx = (rot_sin_table[angle] * zoom) >> 8;
  const int64_t duy = (rot_cos_perp_table[angle] * zoom) >> 8;
  const int64_t dvy = (rot_sin_perp_table[angle] * zoom) >> 8;
  const int64_t u = ou - 128 * dux - 128 * duy + (x + 1) * dux + y * duy;
  const int64_t v = ov - 128 * dvx - 128 * dvy + (x + 1) * dvx + y * dvy;
  return static_cast<int>(((u >> 8) & 255) * 256 + ((v >> 8) & 255));
}

Page numbered_texture() {
  Page t(65536);
  for (int i = 0; i < 65536; ++i) t[i] = static_cast<uint8_t>((i * 2654435761u) >> 24 | 1);
  return t;
}

Page holed_page() {
  Page p(PAGE_BYTES);
  for (int i = 0; i < PAGE_BYTES; ++i) p[i] = ((i / 320) % 5 == 0 || i % 7 == 0) ? 0 : 40;
  return p;
}

struct LayerCase {
  int32_t ou, ov, zoom;
  int angle;
};
const LayerCase LAYER_CASES[] = {
    {32768, 0, 800, 0},     {16384, 2560, 100, 0}, {32768, 128, 256, 64}, {0, 0, 1000, 200},
    {32768, 99999, 5, 131}, {12345, 678, 0, 17},   {32768, 0, 256, 255},
};

TEST_F(FloorLayerTumbleKernels, FillZeroWritesTheSteppedTexelOnlyIntoZeroPixels) {
  const Page texture = numbered_texture();
  const Page before = holed_page();
  for (const LayerCase& k : LAYER_CASES) {
    Page page = before;
    rotozoom_fill_zero(k.ou, k.ov, k.zoom, static_cast<uint8_t>(k.angle), texture.data(), page.data());
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const int i = y * 320 + x;
        const int want = before[i] != 0 ? before[i] : texture[texel_index(k.ou, k.ov, k.zoom, k.angle, x, y)];
        ASSERT_EQ(page[i], want) << "zoom " << k.zoom << " angle " << k.angle << " at " << x << "," << y;
      }
  }
}

TEST_F(FloorLayerTumbleKernels, BlendMaskedCombinesThroughTheLightTableWhereTheMaskIsZero) {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) light_table[a * 256 + b] = static_cast<uint8_t>(a ^ (b * 3));
  const Page texture = numbered_texture();
  const Page mask = holed_page();
  Page before(PAGE_BYTES);
  for (int i = 0; i < PAGE_BYTES; ++i) before[i] = static_cast<uint8_t>(i % 253);
  for (const LayerCase& k : LAYER_CASES) {
    Page page = before;
    rotozoom_blend_masked(k.ou, k.ov, k.zoom, static_cast<uint8_t>(k.angle), texture.data(), mask.data(),
                          page.data());
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const int i = y * 320 + x;
        const int texel = texture[texel_index(k.ou, k.ov, k.zoom, k.angle, x, y)];
        const int want = mask[i] != 0 ? before[i] : light_table[before[i] * 256 + texel];
        ASSERT_EQ(page[i], want) << "zoom " << k.zoom << " angle " << k.angle << " at " << x << "," << y;
      }
  }
}

TEST_F(FloorLayerTumbleKernels, TextureByColumnsSwapsRowAndColumn) {
  const Page texture = numbered_texture();
  Page columns(65536, 0);
  texture_by_columns(texture.data(), columns.data());
  for (int u = 0; u < 256; ++u)
    for (int v = 0; v < 256; ++v) ASSERT_EQ(columns[v * 256 + u], texture[u * 256 + v]) << u << "," << v;
}

// The one-pass kernel of the scene against its definition: the picture
// copied, the first layer filled into its zeros, the second blended where
// the picture is 0, for every pair of the cases (texel 0 in the first
// texture included, which the blend must still read as 0).
TEST_F(FloorLayerTumbleKernels, TwoLayersInOnePassGiveTheFillThenTheBlend) {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) light_table[a * 256 + b] = static_cast<uint8_t>(a * 7 + b * 13 + 1);
  Page texture_1 = numbered_texture();
  for (int i = 0; i < 65536; i += 3) texture_1[i] = 0;
  Page texture_2(65536);
  for (int i = 0; i < 65536; ++i) texture_2[i] = static_cast<uint8_t>(i * 40503u >> 9);
  Page columns_1(65536), columns_2(65536);
  texture_by_columns(texture_1.data(), columns_1.data());
  texture_by_columns(texture_2.data(), columns_2.data());
  const Page picture = holed_page();
  for (const LayerCase& k1 : LAYER_CASES)
    for (const LayerCase& k2 : LAYER_CASES) {
      Page want = picture;
      rotozoom_fill_zero(k1.ou, k1.ov, k1.zoom, static_cast<uint8_t>(k1.angle), texture_1.data(), want.data());
      rotozoom_blend_masked(k2.ou, k2.ov, k2.zoom, static_cast<uint8_t>(k2.angle), texture_2.data(),
                            picture.data(), want.data());
      // Without the copies by columns, and with them: the angles of the
      // cases take either copy.
      for (const bool copies : {false, true}) {
        const RotozoomLayer first{k1.ou, k1.ov, k1.zoom, static_cast<uint8_t>(k1.angle), texture_1.data(),
                                  copies ? columns_1.data() : nullptr};
        const RotozoomLayer second{k2.ou, k2.ov, k2.zoom, static_cast<uint8_t>(k2.angle), texture_2.data(),
                                   copies ? columns_2.data() : nullptr};
        Page page(PAGE_BYTES, 0x5A);
        rotozoom_two_layers(picture.data(), &first, &second, page.data());
        ASSERT_EQ(page, want) << "zooms " << k1.zoom << ", " << k2.zoom << " angles " << k1.angle << ", "
                              << k2.angle << (copies ? " by columns" : "");
      }
    }
}

TEST_F(FloorLayerTumbleKernels, ZoomZeroIsOneTexelAndZoom256AtAngle0StepsATexelAPixel) {
  Page texture(65536);
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) texture[r * 256 + c] = static_cast<uint8_t>(r);  // the row, u
  Page page(PAGE_BYTES, 0);
  // Zoom 0: every step 0, the origin's texel (row 0x85) everywhere.
  rotozoom_fill_zero(0x8512, 0x3377, 0, 77, texture.data(), page.data());
  for (uint8_t p : page) ASSERT_EQ(p, 0x85);

  // Zoom 256, angle 0: u one texel a pixel along the row, starting one in
  // from 128 to the left of the origin; u does not change down a column.
  std::fill(page.begin(), page.end(), 0);
  rotozoom_fill_zero(32768, 0, 256, 0, texture.data(), page.data());
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(page[y * 320 + x], (x + 1) & 255) << x << "," << y;

  // ... while v advances 255/256 of a texel per row (the rounded
  // perpendicular sine), from 128 rows' worth above the origin.
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) texture[r * 256 + c] = static_cast<uint8_t>(c);  // the column, v
  std::fill(page.begin(), page.end(), 0);
  rotozoom_fill_zero(32768, 0, 256, 0, texture.data(), page.data());
  for (int y = 0; y < 200; ++y) {
    const int v = -128 * 255 + y * 255;
    const int want = ((v >= 0 ? v : v - 255) / 256) & 255;  // floor division
    for (int x = 0; x < 320; ++x) ASSERT_EQ(page[y * 320 + x], want) << x << "," << y;
  }
}

// ---- view-direction mapping -----------------------------------------------

// A projected corner with its view direction, as the scenes leave it.
Vertex corner(float sx, float sy, float depth) {
  Vertex v{};
  v.sx = sx;
  v.sy = sy;
  v.depth = depth;
  view_direction(&v);
  return v;
}

TEST_F(FloorLayerTumbleKernels, ViewDirectionOfTheScreenCentreIsTexel127And127) {
  Page texture(65536, 3);
  texture[127 * 256 + 127] = 200;
  Page page(PAGE_BYTES, 9);
  clear_zbuffer();
  // Corners that look almost straight ahead: the direction's x and y are
  // below 1/256, so every corner maps to (127, 127); the corner on the
  // centre exactly, whatever its depth.
  Vertex a = corner(0, 0, 50000), b = corner(0, 50, 50000), c = corner(50, 0, 50000);
  draw_view_env_face(&a, &b, &c, 1, 160, 100, texture.data(), page.data());
  EXPECT_EQ(a.ex, 0.0f);
  EXPECT_EQ(a.ey, 0.0f);
  EXPECT_EQ(a.ez, 1.0f);
  EXPECT_FLOAT_EQ(b.ey, 50.0f / std::sqrt(50.0f * 50.0f + 50000.0f * 50000.0f));
  int drawn = 0;
  for (int i = 0; i < PAGE_BYTES; ++i) {
    if (page[i] == 9) continue;
    ++drawn;
    ASSERT_EQ(page[i], 200) << i;
    const int x = i % 320, y = i / 320;
    ASSERT_TRUE(x >= 160 && x <= 210 && y >= 100 && y <= 150) << x << "," << y;
  }
  EXPECT_GT(drawn, 1000);
}

TEST_F(FloorLayerTumbleKernels, ViewDirectionFacesFollowTheirSenseAndSkipCollinearCorners) {
  Page texture(65536, 77);
  struct Case {
    Vertex a, b, c;
    int sense;
    bool drawn;
  };
  // (0,0), (0,40), (40,0) turns one way, (0,0), (40,0), (0,40) the other.
  const Case cases[] = {
      {corner(0, 0, 300), corner(0, 40, 300), corner(40, 0, 300), 1, true},
      {corner(0, 0, 300), corner(0, 40, 300), corner(40, 0, 300), -1, false},
      {corner(0, 0, 300), corner(40, 0, 300), corner(0, 40, 300), -1, true},
      {corner(0, 0, 300), corner(40, 0, 300), corner(0, 40, 300), 1, false},
      {corner(5, 5, 100), corner(5, 5, 200), corner(5, 5, 300), 1, false},  // one screen point
      {corner(5, 5, 100), corner(5, 5, 200), corner(5, 5, 300), -1, false},
      {corner(0, 0, 0), corner(0, 0, 0), corner(0, 0, 0), 1, false},  // at the eye: NaN directions
  };
  for (const Case& k : cases) {
    Case w = k;
    Page page(PAGE_BYTES, 9);
    clear_zbuffer();
    draw_view_env_face(&w.a, &w.b, &w.c, w.sense, 100, 100, texture.data(), page.data());
    int drawn = 0;
    for (uint8_t p : page) drawn += p != 9;
    EXPECT_EQ(drawn > 0, k.drawn) << "sense " << k.sense << " drawn " << drawn;
  }
}

// ---- tumbling objects -----------------------------------------------------

TEST_F(FloorLayerTumbleKernels, TumbleScalesBeforeTurningAndMapsTheNormals) {
  Vertex verts[2] = {};
  verts[0].x = 10;
  verts[0].y = -20;
  verts[0].z = 0;
  verts[0].nx = 0;
  verts[0].ny = 0;
  verts[0].nz = 1;
  verts[1].x = 0;
  verts[1].y = 0;
  verts[1].z = 64;
  verts[1].nx = 1;
  Mesh mesh{nullptr, verts, 0, 2};
  TumbleAngles still{0, 0, 0, 0, 0, 0};
  tumble_mesh(&mesh, &still, 2.0f, 256.0f, 150.0f, 90.0f);
  EXPECT_EQ(verts[0].sx, 170.0f);  // 2 * 10 + 150
  EXPECT_EQ(verts[0].sy, 50.0f);   // 2 * -20 + 90
  EXPECT_EQ(verts[0].depth, 0.0f);
  EXPECT_EQ(verts[0].ex, 127.0f);
  EXPECT_EQ(verts[0].ey, 127.0f);
  EXPECT_EQ(verts[1].depth, 128.0f);  // 2 * 64, not 64
  EXPECT_EQ(verts[1].ex, 255.0f);
  // A quarter turn about y (p1) takes +x to -z.
  TumbleAngles turned{1.5707964f, 0, 0, 0, 0, 0};
  verts[0].x = 10;
  verts[0].y = 0;
  verts[0].z = 0;
  tumble_mesh(&mesh, &turned, 1.0f, 128.0f, 0.0f, 0.0f);
  EXPECT_NEAR(verts[0].depth, -10.0f, 1e-5);
}

TEST_F(FloorLayerTumbleKernels, TumbleAnglesStepThenWrapStoredValues) {
  TumbleAngles a{6.25f, 1.0f, 6.26f, 0.0f, 6.27f, 3.0f};
  const TumbleAngles steps{0.03f, 0.06f, 0.05f, 0.07f, 0.04f, 0.04f};
  advance_tumble_angles(&a, &steps);
  // 6.25 + 0.03 is stored as the float nearest 6.28, which is above 6.28:
  // it wraps now.
  EXPECT_NEAR(a.p1, (6.25f + 0.03f) + -6.28f, 1e-6);
  EXPECT_LT(a.p1, 0.01f);
  EXPECT_FLOAT_EQ(a.p2, 1.06f);
  EXPECT_NEAR(a.p3, 6.31f - 6.28f, 1e-5);
  EXPECT_FLOAT_EQ(a.e1, 0.07f);
  EXPECT_NEAR(a.e2, 6.31f - 6.28f, 1e-5);
  EXPECT_FLOAT_EQ(a.e3, 3.04f);
}

}  // namespace
}  // namespace vexil
