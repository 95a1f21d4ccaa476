// Brightening lines and the darkening mask blit.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "assets/table.h"
#include "common/buffers.h"
#include "display/shade.h"

namespace vexil {
namespace {

// Tests lines that brighten the pixels they cross and blits that darken a page through a mask.
// Lines are compared with an integer walk that collects the visited points as a set, over fixed,
// random and clipped cases. The darkening tests fill the shared light table with known values
// first, then check the direct blit pixel by pixel and the select blit against the direct one. The
// background of 100 leaves room for two steps of 20 without saturating, so every touched pixel
// shows.
constexpr uint8_t BACKGROUND = 100;
using Points = std::set<std::pair<int, int>>;

// A pixel counts as changed only if its value differs, so the background must be low enough for
// the brightening to alter it.
Points changed_points(const std::vector<uint8_t>& page, uint8_t background) {
  Points points;
  for (int p = 0; p < 64000; ++p)
    if (page[p] != background) points.insert({p % 320, p / 320});
  return points;
}

// Independent reference: the Bresenham walk step by step, as the show walks it,
// changing the visited points inside the bounds and the 320x200 page.
Points reference_line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int x_min, int x_end,
                      int y_min, int y_end) {
  Points points;
  int64_t dx = x1 - x0, dy = y1 - y0;
  int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  // Both distances are doubled so that the starting error, half a step, stays a whole number.
  int64_t a = 2 * (dx < 0 ? -dx : dx), b = 2 * (dy < 0 ? -dy : dy);
  int64_t x = x0, y = y0;
  auto visit = [&] {
    // Clipping only decides whether a point is recorded. The walk and its error term go on outside
    // the bounds, so a clipped line keeps the same pixels as the full one.
    if (x >= x_min && x < x_end && y >= y_min && y < y_end && x >= 0 && x < 320 && y >= 0 &&
        y < 200)
      points.insert({static_cast<int>(x), static_cast<int>(y)});
  };
  // Equal distances take the other branch, so exact diagonals step along y.
  if (a > b) {
    // From (10,10) to (6,8), a is 8, b is 4 and e starts at 0. The first step therefore moves y at
    // once, giving (10,10), (9,9), (8,9), (7,8).
    int64_t e = b - a / 2;
    // Stops on reaching the end point without visiting it.
    while (x != x1) {
      visit();
      if (e >= 0) y += sy, e -= a;
      x += sx;
      e += b;
    }
  } else {
    int64_t e = a - b / 2;
    // A line whose two ends are the same point also comes here and yields no points at all.
    while (y != y1) {
      visit();
      if (e >= 0) x += sx, e -= b;
      y += sy;
      e += a;
    }
  }
  return points;
}

TEST(BrightenLine, PixelSetsOfTheExamples) {
  struct Case {
    int x0, y0, x1, y1;
    Points expected;
  };
  const Case cases[] = {
      {0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}}},
      {0, 0, 2, 2, {{0, 0}, {1, 1}}},
      {5, 5, 5, 5, {}},
      {3, 7, 3, 4, {{3, 7}, {3, 6}, {3, 5}}},
      {10, 10, 6, 8, {{10, 10}, {9, 9}, {8, 9}, {7, 8}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}}},
      {-2, 0, 2, 0, {{0, 0}, {1, 0}}},
      {318, 199, 322, 199, {{318, 199}, {319, 199}}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> page(64000, BACKGROUND);
    EXPECT_EQ(brighten_line_10(c.x0, c.y0, c.x1, c.y1, page.data(), 0, 320, 0, 200), 0);
    EXPECT_EQ(changed_points(page, BACKGROUND), c.expected)
        << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
}

TEST(BrightenLine, SaturatesAt255) {
  struct Case {
    int step;
    uint8_t before, after;
  };
  // 245 + 10 just fits, while 246 + 10 would wrap to 0 without the clamp; 235 and 236 do the same
  // for the step of 20.
  const Case cases[] = {{10, 0, 10},    {10, 200, 210}, {10, 245, 255}, {10, 246, 255},
                        {10, 250, 255}, {10, 255, 255}, {20, 215, 235}, {20, 235, 255},
                        {20, 236, 255}, {20, 250, 255}};
  for (const Case& c : cases) {
    std::vector<uint8_t> page(64000, c.before);
    if (c.step == 10)
      brighten_line_10(50, 60, 51, 60, page.data(), 0, 320, 0, 200);
    else
      brighten_line_20(50, 60, 51, 60, page.data(), 0, 320, 0, 200);
    EXPECT_EQ(page[60 * 320 + 50], c.after) << c.step << " " << int(c.before);
    // The end point lies outside the line, so a line from x = 50 to 51 changes one pixel.
    EXPECT_EQ(page[60 * 320 + 51], c.before);
  }
}

TEST(BrightenLine, TwiceBrightensTwice) {
  std::vector<uint8_t> page(64000, BACKGROUND);
  brighten_line_20(10, 10, 40, 25, page.data(), 0, 320, 0, 200);
  brighten_line_20(10, 10, 40, 25, page.data(), 0, 320, 0, 200);
  Points points = changed_points(page, BACKGROUND);
  EXPECT_EQ(points, reference_line(10, 10, 40, 25, 0, 320, 0, 200));
  // Two passes of 20 must add up; the second works on the result of the first.
  for (auto [x, y] : points) EXPECT_EQ(page[y * 320 + x], BACKGROUND + 40);
}

TEST(BrightenLine, ClosedOutlineChangesEachCornerOnce) {
  std::vector<uint8_t> page(64000, BACKGROUND);
  const int xs[] = {20, 90, 45}, ys[] = {30, 50, 120};
  for (int k = 0; k < 3; ++k)
    brighten_line_10(xs[k], ys[k], xs[(k + 1) % 3], ys[(k + 1) % 3], page.data(), 0, 320, 0, 200);
  // Each edge leaves out its end, and the next edge starts there. If ends were drawn too, the
  // corners would reach 120 instead of 110.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(page[ys[k] * 320 + xs[k]], BACKGROUND + 10) << k;
}

TEST(BrightenLine, MatchesTheStepByStepWalkAnywhere) {
  std::mt19937 rng(11);
  struct Range {
    int lo, hi;
  };
  // The widest range puts most lines far off the page, where any shortcut past the clipped part
  // must still land on the same pixels as the full walk.
  const Range ranges[] = {{-20, 340}, {-2000, 2000}, {-300000, 300000}};
  for (const Range& r : ranges) {
    std::uniform_int_distribution<int> coord(r.lo, r.hi);
    for (int n = 0; n < 200; ++n) {
      int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
      // The width can be 0, which must draw nothing, and x_end can reach 358, past the page edge.
      int x_min = static_cast<int>(rng() % 100), x_end = x_min + static_cast<int>(rng() % 260);
      int y_min = static_cast<int>(rng() % 60), y_end = y_min + static_cast<int>(rng() % 160);
      std::vector<uint8_t> page(64000, BACKGROUND);
      brighten_line_10(x0, y0, x1, y1, page.data(), x_min, x_end, y_min, y_end);
      ASSERT_EQ(changed_points(page, BACKGROUND),
                reference_line(x0, y0, x1, y1, x_min, x_end, y_min, y_end))
          << x0 << "," << y0 << " -> " << x1 << "," << y1;
    }
  }
}

// Wireframe edges around the middle of the page with only its right half
// open, as the split screen draws them: lines wholly left of the bound,
// steep lines that leave the bounds sideways and lines that cross it.
TEST(BrightenLine, EdgesAgainstTheRightHalfMatchTheStepByStepWalk) {
  std::mt19937 rng(23);
  std::uniform_int_distribution<int> x_coord(60, 260), y_coord(-20, 220);
  int drawn = 0;
  for (int n = 0; n < 2000; ++n) {
    const int x0 = x_coord(rng), y0 = y_coord(rng), x1 = x_coord(rng), y1 = y_coord(rng);
    std::vector<uint8_t> page(64000, BACKGROUND);
    brighten_line_20(x0, y0, x1, y1, page.data(), 160, 320, 0, 200);
    const Points want = reference_line(x0, y0, x1, y1, 160, 320, 0, 200);
    ASSERT_EQ(changed_points(page, BACKGROUND), want) << x0 << "," << y0 << " -> " << x1 << "," << y1;
    drawn += !want.empty();
  }
  // These limits guard the test itself: the random edges must include plenty that draw something
  // and more than 100 that draw nothing.
  EXPECT_GT(drawn, 500);
  EXPECT_LT(drawn, 1900);
}

TEST(BrightenLine, ClipBoundsLimitTheChange) {
  std::vector<uint8_t> page(64000, BACKGROUND);
  brighten_line_10(-50, 100, 400, 100, page.data(), 10, 20, 0, 200);
  Points expected;
  for (int x = 10; x < 20; ++x) expected.insert({x, 100});
  EXPECT_EQ(changed_points(page, BACKGROUND), expected);
}

class MaskDarken : public ::testing::Test {
 protected:
  void SetUp() override {
    // Column 200 maps p to a value of its own; every other column to 0xEE.
    for (int i = 0; i < 65536; ++i)
      light_table[i] = (i & 255) == 200 ? static_cast<uint8_t>(255 - (i >> 8)) : 0xEE;
  }
  static uint8_t dark(uint8_t p) { return static_cast<uint8_t>(255 - p); }
};

TEST_F(MaskDarken, NonZeroMaskBytesDarkenThroughColumn200) {
  std::vector<uint8_t> page(64000);
  // Since 7 is odd, the low byte runs through all 256 values, so every row of the table is used.
  for (int p = 0; p < 64000; ++p) page[p] = static_cast<uint8_t>(p * 7);
  const std::vector<uint8_t> before = page;
  // Width 6: rows of 8 mask bytes, the index running on into the second row.
  const uint8_t mask[16] = {1, 0, 9, 0, 0, 255, 0, 3, 0, 2, 0, 0, 4, 0, 0, 8};
  blit_mask_darken(page.data(), 40, 30, mask, 6, 2, 0, 320, 0, 200, 0);
  for (int p = 0; p < 64000; ++p) {
    int x = p % 320, y = p / 320;
    // The block is 8 columns wide despite the width of 6: mask[7] is 3, so column 37 of the first
    // row must darken.
    bool under = y >= 40 && y < 42 && x >= 30 && x < 38 && mask[(y - 40) * 8 + x - 30] != 0;
    ASSERT_EQ(page[p], under ? dark(before[p]) : before[p]) << x << "," << y;
  }
}

TEST_F(MaskDarken, RowsBelowTheClipBoundAreSkipped) {
  // The prince scene's block: 172 wide, 300 high, clipped at the bottom of the page.
  std::vector<uint8_t> mask(172 * 300, 1);
  std::vector<uint8_t> page(64000, 10);
  // 172 is already a multiple of four, so exactly columns 100 to 271 change; mask rows 200 to 299
  // fall below the page.
  blit_mask_darken(page.data(), 0, 100, mask.data(), 172, 300, 0, 320, 0, 200, 0);
  for (int p = 0; p < 64000; ++p) {
    int x = p % 320;
    ASSERT_EQ(page[p], x >= 100 && x < 272 ? dark(10) : 10) << p;
  }
}

// With the darkened page made from the page as it stands, the select blit
// gives what the darkening blit gives, wherever the block lies: inside,
// cut by the page or the bounds, or wholly outside.
TEST_F(MaskDarken, SelectFromTheDarkenedPageGivesTheDarkeningBlit) {
  std::mt19937 rng(5);
  std::vector<uint8_t> mask(172 * 300);
  // About a third of the mask is zero, so both kept and darkened pixels occur throughout the
  // block.
  for (uint8_t& m : mask) m = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(rng());
  struct Place {
    int y, x, width, height, x_min, x_end, y_min, y_end;
  };
  // Starting at row -298 leaves only the last two mask rows on the page, and row 300 leaves none.
  // Widths 171 and 65 need rounding up to 172 and 68, and one place has bounds wider than the
  // page.
  const Place places[] = {
      {0, 0, 172, 300, 0, 320, 0, 200},   {-298, 0, 172, 300, 0, 320, 0, 200},
      {150, 200, 171, 60, 0, 320, 0, 200}, {-10, -30, 65, 50, 5, 300, 8, 190},
      {190, 310, 40, 40, 0, 400, -5, 250}, {300, 0, 172, 300, 0, 320, 0, 200},
  };
  std::vector<uint8_t> page(64000);
  for (int p = 0; p < 64000; ++p) page[p] = static_cast<uint8_t>(p * 13 + p / 320);
  std::vector<uint8_t> darkened(64000);
  // The darkened page must come from the same pixels the select blit later draws over. If the page
  // changed in between, masked pixels would show the darkened form of the old picture.
  darken_page(page.data(), darkened.data());
  for (int p = 0; p < 64000; ++p) ASSERT_EQ(darkened[p], dark(page[p]));
  for (const Place& c : places) {
    // Both copies start afresh from the same page, so one place cannot affect the next and
    // darkened stays valid for all of them.
    std::vector<uint8_t> want = page, got = page;
    blit_mask_darken(want.data(), c.y, c.x, mask.data(), c.width, c.height, c.x_min, c.x_end, c.y_min,
                     c.y_end, 0);
    blit_mask_select(got.data(), c.y, c.x, mask.data(), c.width, c.height, c.x_min, c.x_end, c.y_min,
                     c.y_end, darkened.data());
    ASSERT_EQ(got, want) << c.y << "," << c.x;
  }
}

}  // namespace
}  // namespace vexil
