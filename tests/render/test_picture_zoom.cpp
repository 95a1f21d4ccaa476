// The picture zoom: natural size, doubling, halving, transparency and the held arguments.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "effects/tables.h"
#include "effects/zoom.h"

namespace vexil {
namespace {

constexpr uint8_t BACKGROUND = 0x5A;

// A picture with every value 0..255, zeros included, in no pattern.
std::vector<uint8_t> make_picture(unsigned seed) {
  std::vector<uint8_t> picture(64000);
  std::mt19937 rng(seed);
  for (uint8_t& p : picture) p = static_cast<uint8_t>(rng());
  return picture;
}

// The expected page when the picture pixel at source (column, row) lands on
// page pixel (x, y); a source column or row of -1 means no pixel lands there.
template <typename Map>
std::vector<uint8_t> expected_page(const std::vector<uint8_t>& picture, Map map) {
  std::vector<uint8_t> page(64000, BACKGROUND);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      int sx, sy;
      map(x, y, &sx, &sy);
      if (sx < 0 || sy < 0) continue;
      uint8_t p = picture[sy * 320 + sx];
      if (p != 0) page[y * 320 + x] = p;
    }
  return page;
}

int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

class ZoomTest : public ::testing::Test {
 protected:
  void SetUp() override { make_degree_tables(); }
  std::vector<uint8_t> picture = make_picture(7);
  std::vector<uint8_t> page = std::vector<uint8_t>(64000, BACKGROUND);
};

TEST_F(ZoomTest, NaturalSizeLeavesFirstRowAndColumn) {
  zoom_picture(picture.data(), page.data(), 63, 160, 100, 100, 160);
  auto want = expected_page(picture, [](int x, int y, int* sx, int* sy) {
    *sx = x == 0 ? -1 : x;
    *sy = y == 0 ? -1 : y;
  });
  EXPECT_EQ(page, want);
}

TEST_F(ZoomTest, HalfStepDoublesTheCentralArea) {
  zoom_picture(picture.data(), page.data(), 31, 160, 100, 100, 160);
  auto want = expected_page(picture, [](int x, int y, int* sx, int* sy) {
    *sx = 160 + floor_div(x - 160, 2);
    *sy = 100 + floor_div(y - 100, 2);
  });
  EXPECT_EQ(page, want);
}

TEST_F(ZoomTest, DoubleStepDrawsHalfSizeInTheMiddle) {
  zoom_picture(picture.data(), page.data(), 127, 160, 100, 100, 160);
  auto want = expected_page(picture, [](int x, int y, int* sx, int* sy) {
    int i = x - 160, j = y - 100;
    *sx = (2 * i > -160 && 2 * i < 160) ? 160 + 2 * i : -1;
    *sy = (2 * j > -100 && 2 * j < 100) ? 100 + 2 * j : -1;
  });
  EXPECT_EQ(page, want);
  EXPECT_EQ(page[0], BACKGROUND);
  EXPECT_EQ(page[199 * 320 + 319], BACKGROUND);
}

TEST_F(ZoomTest, ZeroPixelsNeverOverwrite) {
  std::vector<uint8_t> blank(64000, 0);
  for (int index : {0, 31, 63, 127, 200, 359}) {
    zoom_picture(blank.data(), page.data(), index, 160, 100, 100, 160);
    EXPECT_EQ(page, std::vector<uint8_t>(64000, BACKGROUND)) << index;
  }
}

TEST_F(ZoomTest, IndexIsHeldInsideTheTable) {
  struct Case {
    int32_t given, held;
  };
  const Case cases[] = {{-1, 0}, {INT32_MIN, 0}, {360, 359}, {INT32_MAX, 359}};
  for (const Case& c : cases) {
    std::vector<uint8_t> want(64000, BACKGROUND);
    zoom_picture(picture.data(), want.data(), c.held, 160, 100, 100, 160);
    std::vector<uint8_t> got(64000, BACKGROUND);
    zoom_picture(picture.data(), got.data(), c.given, 160, 100, 100, 160);
    EXPECT_EQ(got, want) << c.given;
  }
}

TEST_F(ZoomTest, RectangleIsHeldInsideThePage) {
  // Centred on the top-left corner: only the quarter inside the page is drawn.
  zoom_picture(picture.data(), page.data(), 63, 0, 0, 100, 160);
  auto want = expected_page(picture, [](int x, int y, int* sx, int* sy) {
    bool inside = x < 160 && y < 100;
    *sx = inside ? x + 160 : -1;
    *sy = inside ? y + 100 : -1;
  });
  EXPECT_EQ(page, want);
}

}  // namespace
}  // namespace vexil
