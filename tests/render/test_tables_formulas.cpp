// The start-up tables: every entry recomputed from its formula with the show's inexact constants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/tables.h"

namespace vexil {
namespace {

int32_t trunc32(double v) { return static_cast<int32_t>(v); }  // every value here is in range

TEST(TableFormulas, RotationWobbleAndDegreeTablesEntryByEntry) {
  make_rotation_tables();
  make_wobble_tables();
  make_degree_tables();
  for (int i = 0; i < 256; ++i) {
    const double a = i * 3.14159265 * 0.0078125;
    ASSERT_EQ(rot_sin_table[i], trunc32(256 * std::sin(a))) << i;
    ASSERT_EQ(rot_cos_table[i], trunc32(256 * std::cos(a))) << i;
    ASSERT_EQ(rot_sin_perp_table[i], trunc32(256 * std::sin(a + 1.571))) << i;
    ASSERT_EQ(rot_cos_perp_table[i], trunc32(256 * std::cos(a + 1.571))) << i;
    const double s = std::sin(i * 3.1416 * 0.0078125);
    ASSERT_EQ(wobble_table_x[i], trunc32(std::ceil(80 * s))) << i;
    ASSERT_EQ(wobble_table_y[i], trunc32(std::ceil(40 * s))) << i;
  }
  for (int i = 0; i < 360; ++i) {
    const double b = i * 0.01744444444444445;
    ASSERT_EQ(cos_table[i], trunc32(1024 * std::cos(b))) << i;
    ASSERT_EQ(sin_table[i], trunc32(1024 * std::sin(b))) << i;
    ASSERT_EQ(zoom_table[i], 16 * (i + 1)) << i;
  }
  for (int y = 0; y < 200; ++y) ASSERT_EQ(row_offset_table[y], 320 * y);
}

// Scale 64 as start-up uses it, and another scale whose quotients differ.
TEST(TableFormulas, TunnelTablesEveryPixel) {
  for (int scale : {64, 5}) {
    std::vector<uint8_t> angle(64000), depth(64000);
    std::vector<float> radius(64000);
    make_tunnel_tables(scale, angle.data(), depth.data(), radius.data());
    for (int p = 0; p < 64000; ++p) {
      const int x = p % 320 - 160, y = p / 320 - 100;
      const float r = static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
      ASSERT_EQ(radius[p], r) << p;
      ASSERT_EQ(angle[p], static_cast<uint8_t>(trunc32(std::atan2(y, x) * 40.74366541323608))) << p;
      const int ri = trunc32(r);
      ASSERT_EQ(depth[p], static_cast<uint8_t>(ri != 0 ? scale * 64 / ri : scale * 64)) << "scale " << scale << " " << p;
    }
  }
}

// The step is the product of two single-precision factors, in double.
TEST(TableFormulas, FineAndSecantTablesEntryByEntry) {
  make_view_tables();
  const double step = static_cast<double>(0.28125f) * static_cast<double>(0.0174533f);
  for (int i = 0; i < 1280; ++i) {
    ASSERT_EQ(fine_cos_table[i], static_cast<float>(std::cos(i * step))) << i;
    ASSERT_EQ(fine_sin_table[i], static_cast<float>(std::sin(i * step))) << i;
  }
  for (int k = 0; k <= 160; ++k) {
    const float s = static_cast<float>(1.0 / std::cos(k * step));
    ASSERT_EQ(secant_table[160 + k], s) << k;
    ASSERT_EQ(secant_table[160 - k], s) << k;
  }
}

// The flicker table and the draws after it: FlickerTable.FirstDrawsOfTheRun (test_tables.cpp).

}  // namespace
}  // namespace vexil
