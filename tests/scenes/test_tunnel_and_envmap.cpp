// The kernels of the opening scenes on small pages: tunnel fill and environment-mapped meshes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/buffers.h"
#include "common/records.h"
#include "effects/envmap.h"
#include "effects/tables.h"
#include "render/pipeline.h"
#include "scenes/scene_opening.h"
#include "support/frames.h"

namespace vexil {
namespace {

// Checks the keyed tunnel fill, the stepping of the spin angles, the environment-mapped mesh
// drawing and the palette flash against results worked out separately in the tests. Two fixtures
// build the input and point program globals at their own arrays: pixel_radius for the tunnel,
// flicker_table and flicker_index for the meshes and the flash. The mesh fixture also refills the
// shared frame buffer and clears the z-buffer. A test calls its kernel while the fixture is alive,
// then compares the page, the vertices or the palette. The destructors put the borrowed globals
// back.
struct TunnelFixture {
  std::vector<uint8_t> angle = std::vector<uint8_t>(PAGE_BYTES);
  std::vector<uint8_t> depth = std::vector<uint8_t>(PAGE_BYTES);
  std::vector<float> radius = std::vector<float>(PAGE_BYTES);
  std::vector<uint8_t> texture = std::vector<uint8_t>(256 * 256);
  float* saved_radius = nullptr;

  TunnelFixture() {
    // The fixed seed gives the same tables on every run, so a mismatch can be reproduced.
    testing::Lcg g{12345};
    for (int i = 0; i < PAGE_BYTES; ++i) {
      angle[i] = static_cast<uint8_t>(g.next());
      depth[i] = static_cast<uint8_t>(g.next());
      radius[i] = static_cast<float>(g.next() % 20000) / 100.0f;  // 0.00 .. 199.99
    }
    for (int i = 0; i < 256 * 256; ++i) texture[i] = static_cast<uint8_t>(g.next());
    saved_radius = pixel_radius;
    // The fill takes angle and depth as arguments but not the radius, which has to be lent through
    // this global.
    pixel_radius = radius.data();
  }
  // Without this the global would keep pointing into a vector that is about to be freed.
  ~TunnelFixture() { pixel_radius = saved_radius; }

  // The texel the tunnel shows at pixel i: the radius truncated, the sums
  // taken modulo 256 on each texture axis.
  uint8_t expected(int i, int offset) const {
    int d = static_cast<int>(radius[i]);  // radius >= 0: truncation is the floor
    // Example: offset 250, angle 10 and d = 3 add up to 263, which wraps to row 7.
    int row = (offset + angle[i] + d) % 256;
    int column = (d + depth[i] + offset) % 256;
    return texture[row * 256 + column];
  }
};

TEST(TunnelFillKeyed, PageWithoutKeyPixelIsUnchanged) {
  TunnelFixture t;
  std::vector<uint8_t> page(PAGE_BYTES);
  // Value 1, the key passed below, is replaced by 2, so no pixel qualifies for filling.
  for (int i = 0; i < PAGE_BYTES; ++i) page[i] = static_cast<uint8_t>(i % 256 == 1 ? 2 : i % 256);
  std::vector<uint8_t> before = page;
  tunnel_fill_keyed(30, t.angle.data(), t.depth.data(), 1, t.texture.data(), page.data());
  EXPECT_EQ(page, before);
}

TEST(TunnelFillKeyed, AllKeyPageShowsOnlyTunnel) {
  TunnelFixture t;
  // The larger offsets need the wrap before any table value is added: 1000 is 232 modulo 256, and
  // 123456780 is 12.
  const int offsets[] = {0, 10, 250, 1000, 123456780};
  for (int offset : offsets) {
    std::vector<uint8_t> page(PAGE_BYTES, 1);
    tunnel_fill_keyed(offset, t.angle.data(), t.depth.data(), 1, t.texture.data(), page.data());
    int mismatches = 0;
    for (int i = 0; i < PAGE_BYTES; ++i)
      if (page[i] != t.expected(i, offset)) ++mismatches;
    EXPECT_EQ(mismatches, 0) << "offset " << offset;
  }
}

TEST(TunnelFillKeyed, OnlyKeyPixelsChangeAndEachOnce) {
  TunnelFixture t;
  std::vector<uint8_t> page(PAGE_BYTES);
  testing::Lcg g{99};
  for (int i = 0; i < PAGE_BYTES; ++i) page[i] = static_cast<uint8_t>(g.next() % 4);  // 0..3
  const uint8_t key = 3;
  // The copy decides which pixels were keyed, since a texel written by the fill may itself have
  // the value 3.
  std::vector<uint8_t> before = page;
  tunnel_fill_keyed(40, t.angle.data(), t.depth.data(), key, t.texture.data(), page.data());
  int keyed = 0, wrong = 0;
  for (int i = 0; i < PAGE_BYTES; ++i) {
    if (before[i] == key) {
      ++keyed;
      if (page[i] != t.expected(i, 40)) ++wrong;
    } else if (page[i] != before[i]) {
      ++wrong;
    }
  }
  // Guards against an empty check: with too few key pixels, zero errors would prove little.
  EXPECT_GT(keyed, 10000);
  EXPECT_EQ(wrong, 0);
}

TEST(TunnelFillKeyed, FractionalRadiusIsTruncated) {
  TunnelFixture t;
  // Pixel 0 at radius 3.99 uses d = 3, not 4.
  t.radius[0] = 3.99f;
  t.angle[0] = 0;
  t.depth[0] = 0;
  // With offset, angle and depth all 0, row and column both equal d. Truncating 3.99 reaches texel
  // (3, 3) with 200, while rounding up would reach (4, 4) with 100.
  std::memset(t.texture.data(), 0, t.texture.size());
  t.texture[3 * 256 + 3] = 200;
  t.texture[4 * 256 + 4] = 100;
  std::vector<uint8_t> page(PAGE_BYTES, 0);
  page[0] = 1;
  tunnel_fill_keyed(0, t.angle.data(), t.depth.data(), 1, t.texture.data(), page.data());
  EXPECT_EQ(page[0], 200);
}

// ---- environment-mapped meshes --------------------------------------------

float reference_advance(float a, float step) {
  // The sum is compared in double but rounded to float before the wrap is subtracted. The test
  // compares with exact equality, so this order of roundings matters. Example: 6.25 + 0.05 passes
  // 6.28 and comes back as about 0.02.
  double sum = static_cast<double>(a) + static_cast<double>(step);
  float r = static_cast<float>(sum);
  if (sum >= 6.28) r = static_cast<float>(static_cast<double>(r) + static_cast<double>(-6.2800002f));
  return r;
}

TEST(AdvanceSpinAngles, EachAngleByItsOwnStepWithTheWrap) {
  SpinAngles a{};
  float ref[6] = {0, 0, 0, 0, 0, 0};
  const float steps[6] = {0.05f, 0.03f, 0.07f, 0.03f, 0.08f, 0.04f};
  // 400 frames are enough for every angle to wrap: even the smallest step, 0.03, adds up to about
  // 12, nearly two turns.
  for (int frame = 0; frame < 400; ++frame) {
    advance_spin_angles(&a);
    for (int k = 0; k < 6; ++k) ref[k] = reference_advance(ref[k], steps[k]);
  }
  const float got[6] = {a.pos_x, a.pos_y, a.pos_z, a.normal_x, a.normal_y, a.normal_z};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(got[k], ref[k]) << "angle " << k;
    EXPECT_LT(got[k], 6.28f);
  }
}

// One right triangle with a map that is zero except for a single texel, so pixels of 77 show where
// that texel was drawn. The mesh points at the fixture's own arrays, so a copy of the fixture
// would still refer to the original's vertices and faces.
struct EnvFixture {
  Vertex verts[3] = {};
  Face faces[2] = {};
  Mesh mesh = {};
  std::vector<uint8_t> texture = std::vector<uint8_t>(256 * 256, 0);
  int32_t flicker[200] = {};
  int32_t* saved_flicker = nullptr;
  int saved_index = 0;

  EnvFixture() {
    // The buffers are shared by all fixtures: allocation is tried again only until it has
    // succeeded once.
    static bool allocated = false;
    if (!allocated) allocated = alloc_buffers();
    zbuffer_bytes = 256000;
    // Corners at z = 0 project to (x + centre, y + 100).
    const float pos[3][2] = {{0, 0}, {20, 0}, {0, 20}};
    for (int i = 0; i < 3; ++i) {
      verts[i].x = pos[i][0];
      verts[i].y = pos[i][1];
      verts[i].z = 0;
      verts[i].nx = 0;
      verts[i].ny = 0;
      verts[i].nz = 1;  // unturned, addresses the map's centre texel (127, 127)
    }
    mesh.vertices = verts;
    mesh.faces = faces;
    mesh.vertex_count = 3;
    mesh.face_count = 1;
    texture[127 * 256 + 127] = 77;
    saved_flicker = flicker_table;
    saved_index = flicker_index;
    flicker_table = flicker;
    // Entry 5 becomes the current one, which is why the tests set their value through flicker[5].
    flicker_index = 5;
    // A uniform 100 tells the results apart: untouched stays 100, mapped becomes 77, outlined
    // becomes 110.
    std::memset(frame_buf, 100, PAGE_BYTES);
    clear_zbuffer();
  }
  ~EnvFixture() {
    flicker_table = saved_flicker;
    flicker_index = saved_index;
  }
  int count_pixels(uint8_t value) const {
    int n = 0;
    for (int i = 0; i < PAGE_BYTES; ++i) n += frame_buf[i] == value;
    return n;
  }
};

// The triangle (100,100), (120,100), (100,120) on screen, in either winding.
struct FaceCase {
  Face face;
  int32_t flicker;
  int filled;      // pixels of the texel 77 expected: 0, or "many" (-1)
  int brightened;  // pixels raised from 100 to 110
};

TEST(DrawEnvmapMesh, FacesByWindingAndFlicker) {
  // Values 27 and 28 lie on either side of the change from mapping to outline. Each side of the
  // triangle spans 20 columns or rows, so three lines without their end points give 3 * 20 = 60
  // pixels, each corner counted once.
  const FaceCase cases[] = {
      {{0, 2, 1}, 27, -1, 0},  // turned to the viewer (Y < 0): mapped
      {{0, 1, 2}, 27, 0, 0},   // turned away: not drawn
      {{0, 2, 1}, 28, 0, 60},  // high flicker: three lines, each without its end point
      {{0, 2, 1}, 30, 0, 60},
      {{0, 1, 2}, 30, 0, 0},   // the outline too only for faces turned to the viewer
      {{0, 1, 1}, 27, 0, 0},   // collinear corners (Y = 0): never drawn
      {{0, 1, 1}, 29, 0, 0},
  };
  for (const FaceCase& c : cases) {
    // A new fixture per case restores the background and the z-buffer, so no case sees the drawing
    // of the one before.
    EnvFixture e;
    e.faces[0] = c.face;
    e.flicker[5] = c.flicker;
    SpinAngles angles{};
    draw_envmap_mesh(&e.mesh, 1, &angles, e.texture.data(), 100.0f);
    SCOPED_TRACE(::testing::Message() << "face " << c.face.i0 << c.face.i1 << c.face.i2
                                      << " flicker " << c.flicker);
    int filled = e.count_pixels(77);
    int brightened = e.count_pixels(110);
    if (c.filled < 0) {
      EXPECT_EQ(frame_buf[105 * 320 + 105], 77);
      // The triangle's area is 20 * 20 / 2 = 200; the lower bound leaves room for how edge pixels
      // are assigned.
      EXPECT_GT(filled, 150);
    } else {
      EXPECT_EQ(filled, c.filled);
    }
    EXPECT_EQ(brightened, c.brightened);
    // The three counts must cover the page. A pixel brightened twice would be 120, belong to none
    // of them and fail here.
    EXPECT_EQ(filled + brightened + e.count_pixels(100), PAGE_BYTES);
    if (c.brightened > 0) {
      EXPECT_EQ(frame_buf[100 * 320 + 110], 110);  // on the top edge
      EXPECT_EQ(frame_buf[110 * 320 + 100], 110);  // on the left edge
      EXPECT_EQ(frame_buf[105 * 320 + 105], 100);  // inside: untouched
    }
  }
}

TEST(DrawEnvmapMesh, EnvironmentCoordinatesFollowTheNormalAngles) {
  EnvFixture e;
  e.faces[0] = Face{0, 2, 1};
  e.flicker[5] = 15;
  // A quarter turn about y carries the normal (0, 0, 1) to (1, 0, 0): ex = 255.
  SpinAngles angles{};
  // Only the normals turn. The position angles stay 0, so the corners keep their places and sx and
  // sy below are simply 100 + 20.
  angles.normal_y = 1.5707963f;
  draw_envmap_mesh(&e.mesh, 1, &angles, e.texture.data(), 100.0f);
  for (const Vertex& v : e.verts) {
    // The angle is a float close to a quarter turn, hence a tolerance instead of equality.
    EXPECT_NEAR(v.ex, 255.0f, 1e-3f);
    EXPECT_NEAR(v.ey, 127.0f, 1e-3f);
    EXPECT_FLOAT_EQ(v.depth, 0.0f);
  }
  EXPECT_FLOAT_EQ(e.verts[1].sx, 120.0f);
  EXPECT_FLOAT_EQ(e.verts[2].sy, 120.0f);
}

TEST(DrawEnvmapMesh, DrawsOnlyTheObjectsCounted) {
  EnvFixture e;
  e.faces[0] = Face{0, 2, 1};
  e.flicker[5] = 15;
  SpinAngles angles{};
  draw_envmap_mesh(&e.mesh, 0, &angles, e.texture.data(), 100.0f);
  EXPECT_EQ(e.count_pixels(100), PAGE_BYTES);
  // The reverse case: a count of 3 but no mesh must also leave the page alone.
  draw_envmap_mesh(nullptr, 3, &angles, e.texture.data(), 100.0f);
  EXPECT_EQ(e.count_pixels(100), PAGE_BYTES);
}

TEST(FlashNegativeHalf, OnlyColours0To127OnFlicker30) {
  EnvFixture e;
  std::vector<uint8_t> neg(PALETTE_BYTES), aux(PALETTE_BYTES);
  for (int i = 0; i < PALETTE_BYTES; ++i) {
    neg[i] = static_cast<uint8_t>(63 - i % 64);
    aux[i] = static_cast<uint8_t>(i % 50);
  }
  const int32_t values[] = {15, 28, 29, 30};
  for (int32_t value : values) {
    // Both palettes are reloaded for each value, so a flash cannot carry over into the next
    // comparison.
    std::memcpy(palette_neg, neg.data(), PALETTE_BYTES);
    std::memcpy(palette_aux, aux.data(), PALETTE_BYTES);
    e.flicker[5] = value;
    flash_negative_half();
    for (int i = 0; i < PALETTE_BYTES; ++i) {
      // 384 is 128 colours of three components; from there on the auxiliary palette must keep its
      // own values even on 30.
      uint8_t want = (value == 30 && i < 384) ? neg[i] : aux[i];
      ASSERT_EQ(palette_aux[i], want) << "flicker " << value << " component " << i;
    }
  }
}

}  // namespace
}  // namespace vexil
