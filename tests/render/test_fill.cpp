// Tests of the depth-buffered fillers: flat, Gouraud, textured and blended triangles and spans.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "assets/table.h"
#include "common/buffers.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "render/triangle_walk.h"
#include "support/render_state.h"

namespace vexil {
namespace {

// A run of pixels on one row, both ends inclusive.
struct PixelRun {
  int y, first, last;
};

// Pages inside a larger allocation so that a write past either end shows.
constexpr int GUARD = 4096;
constexpr uint8_t GUARD_BYTE = 0xA5;

class FillTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> block = std::vector<uint8_t>(PAGE_BYTES + 2 * GUARD, GUARD_BYTE);
  std::vector<float> zblock = std::vector<float>(PAGE_BYTES + 2 * GUARD, -12345.0f);
  uint8_t* page = block.data() + GUARD;
  std::vector<uint8_t> texture;

  void SetUp() override {
    std::memset(page, 0, PAGE_BYTES);
    testing::draw_against(zblock.data() + GUARD);
    // Texel (u, v) of a 256-wide texture: distinct along a row and a column.
    texture.resize(65536);
    for (int i = 0; i < 65536; ++i) texture[i] = static_cast<uint8_t>((i & 0xFF) ^ (i >> 8) * 37);
  }

  void TearDown() override {
    for (int i = 0; i < GUARD; ++i) {
      ASSERT_EQ(block[i], GUARD_BYTE);
      ASSERT_EQ(block[GUARD + PAGE_BYTES + i], GUARD_BYTE);
      ASSERT_EQ(zblock[i], -12345.0f);
      ASSERT_EQ(zblock[GUARD + PAGE_BYTES + i], -12345.0f);
    }
  }

  // The page must hold `colour` exactly on the runs and 0 elsewhere.
  void expect_runs(uint8_t colour, const std::vector<PixelRun>& runs, const std::string& what) {
    std::vector<uint8_t> expected(PAGE_BYTES, 0);
    for (const PixelRun& r : runs)
      for (int x = r.first; x <= r.last; ++x) expected[r.y * 320 + x] = colour;
    int wrong = 0;
    for (int p = 0; p < PAGE_BYTES && wrong < 8; ++p) {
      if (page[p] != expected[p]) {
        ADD_FAILURE() << what << ": pixel (" << p % 320 << ", " << p / 320 << ") is "
                      << int(page[p]) << ", expected " << int(expected[p]);
        ++wrong;
      }
    }
  }

  int count_nonzero() const {
    int n = 0;
    for (int p = 0; p < PAGE_BYTES; ++p) n += page[p] != 0;
    return n;
  }
};

struct TriangleCase {
  const char* name;
  int x0, y0, x1, y1, x2, y2;
  std::vector<PixelRun> runs;
};

std::vector<TriangleCase> edge_rule_cases() {
  std::vector<TriangleCase> cases;
  {
    TriangleCase t{"right angle at the top left", 0, 0, 10, 0, 0, 10, {}};
    t.runs.push_back({0, 0, 9});
    for (int k = 1; k <= 9; ++k) t.runs.push_back({k, 0, 9 - k});
    t.runs.push_back({10, 0, 0});
    cases.push_back(t);
  }
  {
    TriangleCase t{"flat bottom edge not filled", 0, 0, 0, 10, 10, 10, {}};
    for (int k = 0; k <= 9; ++k) t.runs.push_back({k, 0, k});
    t.runs.push_back({10, 9, 10});
    cases.push_back(t);
  }
  cases.push_back({"three corners on one row", 0, 5, 10, 5, 20, 5, {{5, 20, 20}}});
  cases.push_back({"three equal corners", 7, 7, 7, 7, 7, 7, {{7, 7, 7}}});
  return cases;
}

TEST_F(FillTest, FlatFillerCoversTheEdgeRulePixels) {
  for (const TriangleCase& t : edge_rule_cases()) {
    SetUp();
    fill_tri_flat_z(t.x0, t.y0, 0, t.x1, t.y1, 0, t.x2, t.y2, 0, 0x107, page);
    expect_runs(7, t.runs, t.name);  // the colour's low 8 bits
  }
}

TEST_F(FillTest, CornerOrderOfARightAngleDoesNotMatter) {
  const TriangleCase t = edge_rule_cases()[0];
  const int c[3][2] = {{t.x0, t.y0}, {t.x1, t.y1}, {t.x2, t.y2}};
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& o : orders) {
    SetUp();
    fill_tri_flat_z(c[o[0]][0], c[o[0]][1], 0, c[o[1]][0], c[o[1]][1], 0, c[o[2]][0],
                    c[o[2]][1], 0, 7, page);
    expect_runs(7, t.runs, std::string("order ") + char('0' + o[0]) + char('0' + o[1]) +
                               char('0' + o[2]));
  }
}

TEST_F(FillTest, OneRowTriangleEndsOnItsLastCorner) {
  // Equal rows are never exchanged, so the corner given last is corner 2 and
  // both edges end on it after their single step.
  const int xs[3] = {0, 10, 20};
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& o : orders) {
    SetUp();
    fill_tri_flat_z(xs[o[0]], 5, 0, xs[o[1]], 5, 0, xs[o[2]], 5, 0, 4, page);
    expect_runs(4, {{5, xs[o[2]], xs[o[2]]}}, "one row");
  }
}

TEST_F(FillTest, GouraudFillerCoversTheSamePixels) {
  for (const TriangleCase& t : edge_rule_cases()) {
    SetUp();
    fill_tri_gouraud_z(t.x0, t.y0, 0, t.x1, t.y1, 0, t.x2, t.y2, 0, 200, 200, 200, page);
    expect_runs(200, t.runs, t.name);
  }
}

TEST_F(FillTest, TexturedFillerCoversTheSamePixels) {
  for (const TriangleCase& t : edge_rule_cases()) {
    SetUp();
    // Every corner on the texel (10, 20).
    fill_tri_textured_z(t.x0, t.y0, 10, 20, t.x1, t.y1, 10, 20, t.x2, t.y2, 10, 20, 256,
                        texture.data(), 0, 0, 0, 0, page);
    expect_runs(texture[10 + 20 * 256], t.runs, t.name);
  }
}

TEST_F(FillTest, SpanStoresDepthIn256ths) {
  struct {
    int zr;
    float step;
  } cases[] = {{4, 256.0f}, {-4, -256.0f}, {0, 0.0f}};
  for (const auto& t : cases) {
    SetUp();
    span_flat_z(3, 0, 4, 0, t.zr, 9, page);
    for (int x = 0; x <= 4; ++x) {
      EXPECT_EQ(zbuffer[3 * 320 + x], t.step * x) << "zr " << t.zr << " x " << x;
      EXPECT_EQ(page[3 * 320 + x], 9);
    }
    EXPECT_TRUE(std::isnan(zbuffer[3 * 320 + 5]));
  }
  // The Gouraud span keeps its depths the same way.
  SetUp();
  span_gouraud_z(3, 0, 4, 0, 4, 50, 50, page);
  for (int x = 0; x <= 4; ++x) EXPECT_EQ(zbuffer[3 * 320 + x], 256.0f * x);
}

TEST_F(FillTest, NearerWinsAndEqualDepthIsRejected) {
  struct {
    const char* name;
    int z_second;
    uint8_t expected;
  } cases[] = {{"equal depth", 10, 5}, {"nearer by 1", 9, 6}, {"farther by 1", 11, 5}};
  enum { FLAT, GOURAUD, TEXTURED } kinds[] = {FLAT, GOURAUD, TEXTURED};
  std::vector<uint8_t> tex5(65536, 5), tex6(65536, 6);
  for (auto kind : kinds) {
    for (const auto& t : cases) {
      SetUp();
      auto draw = [&](int z, uint8_t colour) {
        if (kind == FLAT) fill_tri_flat_z(20, 20, z, 60, 25, z, 30, 70, z, colour, page);
        if (kind == GOURAUD)
          fill_tri_gouraud_z(20, 20, z, 60, 25, z, 30, 70, z, colour, colour, colour, page);
        if (kind == TEXTURED)
          fill_tri_textured_z(20, 20, 0, 0, 60, 25, 9, 0, 30, 70, 0, 9, 256,
                              (colour == 5 ? tex5 : tex6).data(), 0, z, z, z, page);
      };
      draw(10, 5);
      const int covered = count_nonzero();
      ASSERT_GT(covered, 500);
      draw(t.z_second, 6);
      int right = 0;
      for (int p = 0; p < PAGE_BYTES; ++p) right += page[p] == t.expected;
      EXPECT_EQ(right, covered) << t.name << " kind " << kind;
    }
  }
}

TEST_F(FillTest, GouraudShadesBelowOneDrawColourOne) {
  struct {
    int s0, s1, s2;
    bool all_one;
  } cases[] = {{0, 0, 0, true}, {1, 0, 0, true}, {0, 1, 1, true}, {300, 300, 300, false}};
  for (const auto& t : cases) {
    SetUp();
    fill_tri_gouraud_z(10, 10, 0, 90, 15, 0, 40, 80, 0, t.s0, t.s1, t.s2, page);
    int ones = 0, drawn = count_nonzero();
    for (int p = 0; p < PAGE_BYTES; ++p) ones += page[p] == 1;
    ASSERT_GT(drawn, 1000);
    if (t.all_one) {
      EXPECT_EQ(ones, drawn);
    } else {
      // A shade of 256 or more wraps to its low 8 bits.
      EXPECT_EQ(page[40 * 320 + 40], 300 & 0xFF);
    }
  }
}

TEST_F(FillTest, GouraudSpanInterpolatesTheShade) {
  // D = xr - xl = 4: the right end's shade is reached on the last pixel.
  span_gouraud_z(0, 0, 4, 0, 0, 10, 50, page);
  const uint8_t expected[5] = {10, 20, 30, 40, 50};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(page[x], expected[x]) << x;
  // A left shade of 0 starts at 1: steps (9 - 1) * 256 / 4 = 512.
  span_gouraud_z(1, 0, 4, 0, 0, 0, 9, page);
  const uint8_t from_zero[5] = {1, 3, 5, 7, 9};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(page[320 + x], from_zero[x]) << x;
}

TEST_F(FillTest, ClipRectangleBoundsAreInclusive) {
  struct {
    const char* name;
    int left, right, top, bottom;
    bool flat;
  } cases[] = {
      {"Gouraud bottom 200 with a triangle to row 205", 0, 320, 0, 200, false},
      {"Gouraud inner rectangle", 50, 160, 30, 120, false},
      {"flat ignores the rectangle", 50, 160, 30, 120, true},
  };
  for (const auto& t : cases) {
    SetUp();
    clip_left = t.left;
    clip_right = t.right;
    clip_top = t.top;
    clip_bottom = t.bottom;
    if (t.flat)
      fill_tri_flat_z(-40, -20, 5, 400, 10, 5, 150, 205, 5, 33, page);
    else
      fill_tri_gouraud_z(-40, -20, 5, 400, 10, 5, 150, 205, 5, 33, 33, 33, page);
    int lo_x = 1000, hi_x = -1, lo_y = 1000, hi_y = -1;
    for (int p = 0; p < PAGE_BYTES; ++p) {
      if (!page[p]) continue;
      lo_x = std::min(lo_x, p % 320);
      hi_x = std::max(hi_x, p % 320);
      lo_y = std::min(lo_y, p / 320);
      hi_y = std::max(hi_y, p / 320);
    }
    if (t.flat) {
      EXPECT_EQ(lo_x, 0) << t.name;
      EXPECT_EQ(hi_x, 319) << t.name;
      EXPECT_EQ(lo_y, 0) << t.name;
      EXPECT_EQ(hi_y, 199) << t.name;
    } else {
      EXPECT_EQ(lo_x, std::max(t.left, 0)) << t.name;
      EXPECT_EQ(hi_x, std::min(t.right, 319)) << t.name;
      EXPECT_EQ(lo_y, std::max(t.top, 0)) << t.name;
      EXPECT_EQ(hi_y, std::min(t.bottom, 199)) << t.name;
    }
  }
}

TEST_F(FillTest, SkippingRowsAboveThePageKeepsThePixels) {
  // The same triangle drawn from far above the page and from a corner just
  // above it: the rows on the page must come out as if walked one by one.
  // Walking by hand: the long edge from (0, -1000) to (300, 150) in 64ths.
  fill_tri_flat_z(0, -1000, 0, 310, -990, 0, 300, 150, 0, 1, page);
  const int h = 150 - (-1000) + 1;
  const int step = (300 * 64) / h;
  for (int y = 0; y <= 150; ++y) {
    const int long_x = (step * (y + 1000 + 1)) >> 6;
    // The long edge is the left end here; its first pixel is drawn.
    ASSERT_EQ(page[y * 320 + long_x], 1) << y;
    if (long_x > 0) {
      ASSERT_EQ(page[y * 320 + long_x - 1], 0) << y;
    }
  }
}

TEST_F(FillTest, TexturedSpanStepsByThePixelCount) {
  struct {
    int ur;
    int expected_u[4];
  } cases[] = {{4, {0, 1, 2, 3}}, {3, {0, 0, 1, 2}}, {0, {0, 0, 0, 0}}, {8, {0, 2, 4, 6}}};
  for (const auto& t : cases) {
    SetUp();
    span_textured_z(2, 0, 3, 0, 5, t.ur, 5, 256, texture.data(), page, 0, 0, 0);
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(page[2 * 320 + x], texture[t.expected_u[x] + 5 * 256]) << "ur " << t.ur;
    EXPECT_EQ(page[2 * 320 + 4], 0);
  }
  // v steps the same way, by rows of tex_width texels.
  SetUp();
  std::vector<uint8_t> rows(128 * 128);
  for (int i = 0; i < 128 * 128; ++i) rows[i] = static_cast<uint8_t>(i / 128);
  span_textured_z(0, 0, 3, 7, 0, 7, 3, 128, rows.data(), page, 0, 0, 0);
  const uint8_t expected_v[4] = {0, 0, 1, 2};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(page[x], expected_v[x]);
}

TEST_F(FillTest, TexelZeroIsDrawn) {
  std::vector<uint8_t> zeros(65536, 0);
  std::memset(page, 9, PAGE_BYTES);
  fill_tri_textured_z(10, 10, 0, 0, 50, 10, 40, 0, 10, 50, 0, 40, 256, zeros.data(), 0, 1, 1, 1,
                      page);
  int zero = 0;
  for (int p = 0; p < PAGE_BYTES; ++p) zero += page[p] == 0;
  EXPECT_GT(zero, 500);
}

TEST_F(FillTest, TexelReadsKeepTheAddressInsideTheTexture) {
  // The texel read is byte u + v * width, as the original addressed it: a
  // coordinate past a row's end reads on into the next row; only an address
  // outside the texture is held to its first or last byte.
  struct {
    int width;
    int u, v;
    int index;
  } cases[] = {
      {256, -1, 10, 2559},      // the last texel of row 9
      {256, 300, 10, 2860},     // into row 11
      {256, 5, -7, 0},          // before the texture
      {256, 5, 900, 65535},     // past its end
      {128, 200, 200, 16383},
      {320, 400, 250, 63999},
      {320, -3, 150, 47997},
      {256, 255, 255, 65535},   // the last texel itself
  };
  for (const auto& t : cases) {
    SetUp();
    const int bytes = texture_bytes_for_width(t.width);
    std::vector<uint8_t> tex(bytes);
    for (int i = 0; i < bytes; ++i) tex[i] = static_cast<uint8_t>(1 + (i % t.width) * 3 + (i / t.width) * 7);
    span_textured_z(0, 0, 0, t.u, t.v, t.u, t.v, t.width, tex.data(), page, 0, 0, 0);
    EXPECT_EQ(page[0], tex[t.index]) << t.width << " " << t.u << " " << t.v;
  }
}

TEST_F(FillTest, TextureBytesFollowTheRowWidth) {
  struct {
    int width, bytes;
  } cases[] = {{320, 64000}, {256, 65536}, {128, 16384}, {1, 1}, {0, 0}, {-5, 0}};
  for (const auto& t : cases) EXPECT_EQ(texture_bytes_for_width(t.width), t.bytes) << t.width;
}

TEST_F(FillTest, ClipRightBoundsTheColumns) {
  struct {
    int right, last_column;
  } cases[] = {{160, 160}, {320, 319}, {1000, 319}};
  for (const auto& t : cases) {
    SetUp();
    clip_right = t.right;
    // Rows 10..40 from column 100 to 600: past the right edge of the page.
    fill_tri_textured_z(100, 10, 3, 3, 600, 10, 3, 3, 100, 40, 3, 3, 256, texture.data(), 0, 1,
                        1, 1, page);
    ASSERT_NE(texture[3 + 3 * 256], 0);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool changed = page[y * 320 + x] != 0;
        if (x > t.last_column || y < 10 || y > 40 || x < 100) {
          ASSERT_FALSE(changed) << x << "," << y;
        }
      }
    }
    EXPECT_NE(page[20 * 320 + t.last_column], 0);
  }
}

TEST_F(FillTest, BlendTintsOnceUnlessNearer) {
  // Column 220 of the table maps colour c to c + 1.
  for (int c = 0; c < 256; ++c) light_table[c * 256 + 220] = static_cast<uint8_t>(c + 1);
  struct {
    int z_second;
    uint8_t expected;
  } cases[] = {{10, 51}, {9, 52}, {11, 51}};
  for (const auto& t : cases) {
    SetUp();
    std::memset(page, 50, PAGE_BYTES);
    fill_tri_blend_z(20, 20, 0, 0, 60, 25, 0, 0, 30, 70, 0, 0, 256, nullptr, 0, 10, 10, 10, page);
    int once = 0;
    for (int p = 0; p < PAGE_BYTES; ++p) once += page[p] == 51;
    ASSERT_GT(once, 500);
    fill_tri_blend_z(20, 20, 0, 0, 60, 25, 0, 0, 30, 70, 0, 0, 256, nullptr, 0, t.z_second,
                     t.z_second, t.z_second, page);
    int right = 0;
    for (int p = 0; p < PAGE_BYTES; ++p) right += page[p] == t.expected;
    EXPECT_EQ(right, once) << t.z_second;
  }
}

TEST_F(FillTest, LongSpansReadTheSameTexelsInsideAndAtTheEdges) {
  std::vector<uint8_t> tex(100 * 100);
  for (int i = 0; i < 100 * 100; ++i) tex[i] = static_cast<uint8_t>(1 + i % 100 + (i / 100) % 7);
  struct {
    int ul, ur, v;
  } cases[] = {{0, 100, 3}, {99, -1, 50}, {-20, 140, 7}, {10, 10, 99}, {0, 100, 120}};
  for (const auto& t : cases) {
    SetUp();
    span_textured_z(9, 0, 99, t.ul, t.v, t.ur, t.v, 100, tex.data(), page, 0, 0, 0);
    const int du = ((t.ur - t.ul) * 256) / 100;
    for (int x = 0; x < 100; ++x) {
      const int address = ((t.ul * 256 + x * du) >> 8) + t.v * 100;
      ASSERT_EQ(page[9 * 320 + x], tex[std::clamp(address, 0, 100 * 100 - 1)])
          << t.ul << ".." << t.ur << " x " << x;
    }
  }
}

TEST(FillDivision, ReciprocalsGiveTheTruncatingQuotient) {
  std::vector<int32_t> values = {0,         1,         -1,        2,          -2,
                                 255,       -255,      256,       -256,       INT32_MAX,
                                 INT32_MIN, INT32_MIN + 1, INT32_MAX - 1, 1 << 30, -(1 << 30)};
  uint32_t r = 99;
  for (int i = 0; i < 200; ++i) values.push_back(static_cast<int32_t>(r = r * 1664525u + 1013904223u));
  for (int32_t n = 1; n <= 1100; ++n) {
    for (int32_t a : values) {
      for (int32_t d : {a, wrap_sub(a, 1), wrap_add(a, 1)}) {
        const int64_t expected = static_cast<int64_t>(d) / n;
        ASSERT_EQ(div_count(d, n), expected) << d << " / " << n;
      }
    }
    // Just below a multiple: the quotient must not round up.
    ASSERT_EQ(div_count(n * 37 - 1, n), 36) << n;
    ASSERT_EQ(div_count(-(n * 37 - 1), n), -36) << n;
    const int32_t top = (INT32_MAX / n) * n;
    for (int32_t d : {top, top - 1, -top, -top + 1}) {
      ASSERT_EQ(div_count(d, n), d / n) << d << " / " << n;
    }
  }
  // Negative and wrapped divisors take the plain division; INT_MIN / -1 wraps.
  EXPECT_EQ(div_count(100, -7), -14);
  EXPECT_EQ(div_count(INT32_MIN, -1), INT32_MIN);
  EXPECT_EQ(div_count(-100, 5000), 0);
}

}  // namespace
}  // namespace vexil
