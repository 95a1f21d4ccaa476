// The corners a vertex gives the fillers: truncation, the texture source, the view direction's texel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/records.h"
#include "effects/face_fill.h"
#include "effects/view_envmap.h"

namespace vexil {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

Vertex vertex(float sx, float sy, float depth, float u, float v, float ex, float ey, int32_t shade) {
  // x, y, z, sx, sy, depth, u, v, nx, ny, nz, ex, ey, ez, shade
  return Vertex{0, 0, 0, sx, sy, depth, u, v, 0, 0, 0, ex, ey, 0, shade};
}

TEST(FaceCorner, TruncatesEachCoordinateTowardZeroFromItsSource) {
  struct Case {
    Vertex p;
    bool env;
    Corner want;
  };
  const Case cases[] = {
      {vertex(10.9f, 5.5f, 300.7f, 1.99f, 2.01f, 77.5f, 88.5f, 42), false, {10, 5, 1, 2, 300, 42}},
      {vertex(10.9f, 5.5f, 300.7f, 1.99f, 2.01f, 77.5f, 88.5f, 42), true, {10, 5, 77, 88, 300, 42}},
      // Toward zero, not down.
      {vertex(-0.5f, -1.99f, -7.2f, -3.5f, -0.1f, -254.9f, -1.0f, 0), false, {0, -1, -3, 0, -7, 0}},
      {vertex(-0.5f, -1.99f, -7.2f, -3.5f, -0.1f, -254.9f, -1.0f, 0), true, {0, -1, -254, -1, -7, 0}},
      // Outside the int range: clamped; NaN: 0. A float just below 2^31 stays.
      {vertex(3e9f, -3e9f, NaN, 2147483520.0f, -2147483648.0f, 0, 0, 255), false,
       {INT32_MAX, INT32_MIN, 2147483520, INT32_MIN, 0, 255}},
      {vertex(0, 0, 0, 0, 0, NaN, 1e20f, 7), true, {0, 0, 0, INT32_MAX, 0, 7}},
  };
  for (const Case& k : cases) {
    const Corner got = face_corner(&k.p, k.env);
    EXPECT_EQ(got.x, k.want.x);
    EXPECT_EQ(got.y, k.want.y);
    EXPECT_EQ(got.u, k.want.u);
    EXPECT_EQ(got.v, k.want.v);
    EXPECT_EQ(got.z, k.want.z);
    EXPECT_EQ(got.shade, k.want.shade);
  }
}

TEST(FaceCorner, ViewDirectionCornersAddTheCentreUnroundedAndMapTheDirection) {
  struct Case {
    float sx, sy, ex, ey, depth;
    float centre_x, centre_y;
    int32_t x, y, u, v, z;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 50, 160, 100, 160, 100, 127, 127, 50},
      // -1e-6 + 100 rounds to 100 as a float; the sum is kept wider: 99.
      {-1e-6f, -1e-6f, 0.5f, -0.5f, 9.9f, 100, 100, 99, 99, 191, 63, 9},
      {-160.5f, 99.5f, 1.0f, -1.0f, -3.5f, 160, 100, 0, 199, 255, -1, -3},
      // 128 * -0.9999 + 127 = -0.987...: toward zero, 0.
      {10, 10, -0.9999f, 0.9999f, 1, 0, 0, 10, 10, 0, 254, 1},
      // A corner at the eye has NaN directions: texel (0, 0).
      {0, 0, NaN, NaN, 0, 160, 100, 160, 100, 0, 0, 0},
  };
  for (const Case& k : cases) {
    const Vertex p = vertex(k.sx, k.sy, k.depth, 0, 0, k.ex, k.ey, 0);
    const Corner got = view_env_corner(&p, k.centre_x, k.centre_y);
    EXPECT_EQ(got.x, k.x) << k.sx;
    EXPECT_EQ(got.y, k.y) << k.sy;
    EXPECT_EQ(got.u, k.u) << k.ex;
    EXPECT_EQ(got.v, k.v) << k.ey;
    EXPECT_EQ(got.z, k.z) << k.depth;
  }
}

TEST(MeshCorners, EveryVertexInOrderAndTheTableGrowsWithTheMesh) {
  std::vector<Vertex> small(3), large(700);
  for (size_t n = 0; n < large.size(); ++n) {
    const float f = static_cast<float>(n);
    large[n] = vertex(f + 0.5f, -f - 0.5f, 2 * f, 3 * f, 4 * f, 5 * f, 6 * f,
                      static_cast<int32_t>(n & 255));
  }
  Mesh first{nullptr, small.data(), 0, 3};
  mesh_corners(&first, false);
  for (bool env : {false, true}) {
    Mesh mesh{nullptr, large.data(), 0, static_cast<int32_t>(large.size())};
    const Corner* table = mesh_corners(&mesh, env);
    for (int32_t n = 0; n < mesh.vertex_count; ++n) {
      ASSERT_EQ(table[n].x, n) << n;
      ASSERT_EQ(table[n].y, -n) << n;
      ASSERT_EQ(table[n].z, 2 * n) << n;
      ASSERT_EQ(table[n].u, (env ? 5 : 3) * n) << n;
      ASSERT_EQ(table[n].v, (env ? 6 : 4) * n) << n;
      ASSERT_EQ(table[n].shade, n & 255) << n;
    }
  }
  // A smaller mesh afterwards reuses the front of the table.
  const Corner* again = mesh_corners(&first, true);
  EXPECT_EQ(again, corner_table(700));
  EXPECT_EQ(again[2].x, 0);
}

}  // namespace
}  // namespace vexil
