// Tests of the lit textured filler, the texture warp grid and its paint-under filler.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "assets/table.h"
#include "common/buffers.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "support/render_state.h"

namespace vexil {
namespace {

class LitTest : public ::testing::Test {
 protected:
  // Two rows of guard below the page show a write to row 200 or 201.
  std::vector<uint8_t> block = std::vector<uint8_t>(PAGE_BYTES + 640, 0xA5);
  std::vector<float> zb = std::vector<float>(PAGE_BYTES);
  uint8_t* page = block.data();

  void SetUp() override {
    std::memset(page, 0, PAGE_BYTES);
    testing::draw_against(zb.data());
  }
  void TearDown() override {
    for (int i = PAGE_BYTES; i < PAGE_BYTES + 640; ++i) ASSERT_EQ(block[i], 0xA5) << i;
  }
};

// light_table[t * 256 + s] = s: the pixel shows the shade column used.
void table_shows_column() {
  for (int t = 0; t < 256; ++t)
    for (int s = 0; s < 256; ++s) light_table[t * 256 + s] = static_cast<uint8_t>(s);
}
// light_table[t * 256 + s] = t: the pixel shows the texel read.
void table_shows_texel() {
  for (int t = 0; t < 256; ++t)
    for (int s = 0; s < 256; ++s) light_table[t * 256 + s] = static_cast<uint8_t>(t);
}

TEST_F(LitTest, ShadeIsClampedToALightTableColumn) {
  table_shows_column();
  std::vector<uint8_t> tex(65536, 7);
  struct {
    int shade, column;
  } cases[] = {{300, 255}, {255, 255}, {100, 100}, {0, 0}, {-20, 0}};
  for (const auto& t : cases) {
    SetUp();
    span_textured_lit_z(10, 5, 9, 0, 0, t.shade, 0, 0, t.shade, 256, tex.data(), page, 0, 0);
    for (int x = 5; x <= 9; ++x) EXPECT_EQ(page[10 * 320 + x], t.column) << t.shade;
  }
}

TEST_F(LitTest, TexelCoordinatesAreClamped) {
  table_shows_texel();
  // A 256x256 texture whose texel holds its v, or its u.
  std::vector<uint8_t> by_v(65536), by_u(65536);
  for (int i = 0; i < 65536; ++i) {
    by_v[i] = static_cast<uint8_t>(i / 256);
    by_u[i] = static_cast<uint8_t>(i % 256);
  }
  struct {
    const char* name;
    const std::vector<uint8_t>* tex;
    int u, v, expected;
  } cases[] = {
      {"v above 200 is used as 200", &by_v, 5, 230, 200},
      {"v 200 is kept", &by_v, 5, 200, 200},
      {"negative v is used as 0", &by_v, 5, -9, 0},
      {"negative u is used as 0", &by_u, -7, 5, 0},
      {"u within the texture", &by_u, 77, 5, 77},
      // 300 + 5 * 256 is texel 44 of row 6, the byte the original read.
      {"u past the last column reads on into the next row", &by_u, 300, 5, 44},
  };
  for (const auto& t : cases) {
    SetUp();
    span_textured_lit_z(0, 0, 0, t.u, t.v, 0, t.u, t.v, 0, 256, t.tex->data(), page, 0, 0);
    EXPECT_EQ(page[0], t.expected) << t.name;
  }
}

TEST_F(LitTest, SmallTextureReadsStayInside) {
  table_shows_texel();
  std::vector<uint8_t> tex(128 * 128);
  for (int i = 0; i < 128 * 128; ++i) tex[i] = static_cast<uint8_t>((i / 128) ^ ((i % 128) << 1));
  // v = 150 passes the clamp to 200 but lies below the last row, 127: the
  // address is held to the texture's last byte.
  span_textured_lit_z(0, 0, 0, 20, 150, 0, 20, 150, 0, 128, tex.data(), page, 0, 0);
  EXPECT_EQ(page[0], tex[128 * 128 - 1]);
}

TEST_F(LitTest, BottomClipBoundIsExclusive) {
  table_shows_texel();
  std::vector<uint8_t> tex(65536, 9);
  struct {
    int bottom, last_row;
  } cases[] = {{200, 199}, {150, 149}, {400, 199}};
  for (const auto& t : cases) {
    SetUp();
    clip_bottom = t.bottom;
    fill_tri_textured_lit_z(10, 100, 0, 0, 0, 200, 100, 0, 0, 0, 100, 230, 0, 0, 0, 256,
                            tex.data(), 1, 1, 1, page);
    int last = -1;
    for (int p = 0; p < PAGE_BYTES; ++p)
      if (page[p]) last = p / 320;
    EXPECT_EQ(last, t.last_row) << t.bottom;
  }
  // A triangle starting below the bound draws nothing.
  SetUp();
  clip_bottom = 150;
  fill_tri_textured_lit_z(10, 150, 0, 0, 0, 200, 150, 0, 0, 0, 100, 199, 0, 0, 0, 256, tex.data(),
                          1, 1, 1, page);
  for (int p = 0; p < PAGE_BYTES; ++p) ASSERT_EQ(page[p], 0);
}

TEST_F(LitTest, EdgesKeep256thsOfX) {
  // The long edge of (0,0)-(100,0)-(100,100) is the left end of each row and
  // steps 100 * 256 / 101 = 253 in 256ths; in 64ths it would step 63, and on
  // row 84 the two give 84 and 83.
  table_shows_texel();
  std::vector<uint8_t> tex(65536, 3);
  fill_tri_textured_lit_z(0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 100, 100, 0, 0, 0, 256, tex.data(), 1,
                          1, 1, page);
  const int step = (100 * 256) / 101;
  for (int y = 0; y <= 99; ++y) {
    const int left = (step * (y + 1)) >> 8;
    EXPECT_EQ(page[y * 320 + left], 3) << y;
    if (left > 0) {
      EXPECT_EQ(page[y * 320 + left - 1], 0) << y;
    }
    EXPECT_EQ(page[y * 320 + 100], 3) << y;
    EXPECT_EQ(page[y * 320 + 101], 0) << y;
  }
}

TEST_F(LitTest, DepthTestAsTheOtherFillers) {
  table_shows_texel();
  std::vector<uint8_t> five(65536, 5), six(65536, 6);
  fill_tri_textured_lit_z(20, 20, 0, 0, 0, 60, 25, 0, 0, 0, 30, 70, 0, 0, 0, 256, five.data(), 10,
                          10, 10, page);
  fill_tri_textured_lit_z(20, 20, 0, 0, 0, 60, 25, 0, 0, 0, 30, 70, 0, 0, 0, 256, six.data(), 10,
                          10, 10, page);
  EXPECT_EQ(page[30 * 320 + 30], 5);
  fill_tri_textured_lit_z(20, 20, 0, 0, 0, 60, 25, 0, 0, 0, 30, 70, 0, 0, 0, 256, six.data(), 9,
                          9, 9, page);
  EXPECT_EQ(page[30 * 320 + 30], 6);
}

// The warp grid keeps its phase across calls, so its first-call test comes first.
TEST(WarpGrid, PhaseStartsAt13AndAdvancesBy015) {
  ASSERT_EQ(WARP_PHASE, 1.3f);
  std::vector<uint8_t> page(PAGE_BYTES, 0), tex(65536, 1);
  draw_warp_grid(page.data(), tex.data());
  EXPECT_EQ(warp_u[0][0], 15);
  EXPECT_EQ(warp_v[0][0], 4);
  EXPECT_FLOAT_EQ(WARP_PHASE, 1.45f);
  // The undisturbed grid is 32 texels a step, moved by up to 16.
  EXPECT_EQ(warp_u[8][0], static_cast<int>(std::sin(4.0 + 1.3f) * 16 + 256));
  EXPECT_EQ(warp_v[0][8], static_cast<int>(std::cos(-4.0 + 1.3f) * 16 + 256));
  draw_warp_grid(page.data(), tex.data());
  EXPECT_EQ(warp_u[0][0], static_cast<int>(std::sin(static_cast<double>(1.45f)) * 16));
  EXPECT_EQ(warp_v[0][0], static_cast<int>(std::cos(static_cast<double>(1.45f)) * 16));
  EXPECT_FLOAT_EQ(WARP_PHASE, 1.6f);
}

TEST(WarpGrid, PaintsEveryPixelOnceAndOnlyZeros) {
  std::vector<uint8_t> tex(65536);
  for (int i = 0; i < 65536; ++i) tex[i] = static_cast<uint8_t>(1 + i % 255);
  std::vector<uint8_t> page(PAGE_BYTES, 0);
  draw_warp_grid(page.data(), tex.data());
  for (int p = 0; p < PAGE_BYTES; ++p) ASSERT_NE(page[p], 0) << p;

  // Pixels that are not 0 keep their value; the rest are painted.
  std::vector<uint8_t> before(PAGE_BYTES);
  for (int p = 0; p < PAGE_BYTES; ++p) before[p] = (p / 7) % 3 == 0 ? 0 : 200;
  page = before;
  draw_warp_grid(page.data(), tex.data());
  for (int p = 0; p < PAGE_BYTES; ++p) {
    if (before[p]) {
      ASSERT_EQ(page[p], 200) << p;
    } else {
      ASSERT_NE(page[p], 0) << p;
    }
  }
}

TEST(WarpGrid, UnderFillerCoversEachCellOnce) {
  // Each cell is two triangles meeting on the diagonal; drawn alone into a
  // cleared page, they cover the 40x25 cell (and its bottom row) without gaps.
  std::vector<uint8_t> tex(65536, 1);
  std::vector<uint8_t> page(PAGE_BYTES, 0);
  fill_tri_textured_under(40, 25, 80, 25, 80, 50, 0, 0, 0, 0, 0, 0, page.data(), tex.data());
  std::vector<uint8_t> first = page;
  std::fill(page.begin(), page.end(), 0);
  fill_tri_textured_under(40, 25, 40, 50, 80, 50, 0, 0, 0, 0, 0, 0, page.data(), tex.data());
  int overlap = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int p = y * 320 + x;
      const bool inside = x >= 40 && x < 80 && y >= 25 && y <= 50;
      ASSERT_EQ(first[p] || page[p], inside) << x << "," << y;
      overlap += first[p] && page[p];
    }
  }
  EXPECT_EQ(overlap, 0);
}

TEST(WarpGrid, UnderSpanRules) {
  std::vector<uint8_t> tex(65536);
  for (int i = 0; i < 65536; ++i) tex[i] = static_cast<uint8_t>(1 + i % 251);
  std::vector<uint8_t> page(PAGE_BYTES, 0);
  // Three corners on one row: nothing.
  fill_tri_textured_under(10, 5, 50, 5, 90, 5, 0, 0, 0, 0, 0, 0, page.data(), tex.data());
  for (int p = 0; p < PAGE_BYTES; ++p) ASSERT_EQ(page[p], 0);
  // xa = xb: nothing.
  span_textured_under(10, 10, 3, 0, 0, 0, 0, page.data(), tex.data());
  for (int p = 0; p < PAGE_BYTES; ++p) ASSERT_EQ(page[p], 0);
  // 10 to 14 paints 10 to 13, from either end.
  struct {
    int xa, xb;
  } spans[] = {{10, 14}, {14, 10}};
  for (const auto& s : spans) {
    std::fill(page.begin(), page.end(), 0);
    span_textured_under(s.xa, s.xb, 3, 0, 0, 0, 0, page.data(), tex.data());
    for (int x = 0; x < 320; ++x) EXPECT_EQ(page[3 * 320 + x] != 0, x >= 10 && x <= 13) << x;
  }
  // 16.16 coordinates: u from 2 to 6 over 4 pixels reads u 2, 3, 4, 5 on row v 1.
  std::fill(page.begin(), page.end(), 0);
  span_textured_under(0, 4, 0, 2 << 16, 6 << 16, 1 << 16, 1 << 16, page.data(), tex.data());
  for (int x = 0; x < 4; ++x) EXPECT_EQ(page[x], tex[256 + 2 + x]) << x;
  // Addresses wrap modulo 65536: v 256 is row 0 again, u -1 the last texel
  // of the row before.
  std::fill(page.begin(), page.end(), 0);
  span_textured_under(0, 1, 0, 3 << 16, 3 << 16, 256 << 16, 256 << 16, page.data(), tex.data());
  EXPECT_EQ(page[0], tex[3]);
  span_textured_under(0, 1, 1, -(1 << 16), 0, 0, 0, page.data(), tex.data());
  EXPECT_EQ(page[320], tex[65535]);
}

TEST(WarpGrid, SwapIntExchanges) {
  int32_t a = 3, b = -7;
  swap_int(&a, &b);
  EXPECT_EQ(a, -7);
  EXPECT_EQ(b, 3);
}

}  // namespace
}  // namespace vexil
