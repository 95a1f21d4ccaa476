// Lines, sprites, mask blits and zooms at random and extreme positions stay inside the page.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "assets/table.h"
#include "common/buffers.h"
#include "display/primitives.h"
#include "display/shade.h"
#include "effects/tables.h"
#include "effects/zoom.h"

namespace vexil {
namespace {

// Calls the drawing routines with seeded random and extreme arguments, then looks for damage to
// the bytes around a 64000-byte page. Each test builds its own GuardedPage, passes page() to the
// routines and checks the guards after the last call, so a failure says that some call wrote
// outside, not which. Before each test the fixture refills the shared tables and the source
// picture that the blits and zooms read.
constexpr int GUARD = 4096;
constexpr uint8_t GUARD_BYTE = 0xA5;

// A page with guard bytes on both sides; the page itself holds no guard byte.
struct GuardedPage {
  // Guard, page and guard lie in one block of 72192 bytes, so a write just past either end of the
  // page lands in memory the test owns.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(GUARD + 64000 + GUARD, GUARD_BYTE);
  GuardedPage() {
    for (int p = 0; p < 64000; ++p) page()[p] = static_cast<uint8_t>(p % 97 + 1);
  }
  uint8_t* page() { return bytes.data() + GUARD; }
  bool guards_intact() const {
    for (int i = 0; i < GUARD; ++i)
      if (bytes[i] != GUARD_BYTE || bytes[GUARD + 64000 + i] != GUARD_BYTE) return false;
    return true;
  }
};

// Mostly extremes and near-page values, sometimes anything at all.
int32_t wild(std::mt19937& rng) {
  static const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -1000000, -321, -200, -4, -1, 0,
                                     1,         3,             199,      200,  319,  320,  321,
                                     1000000,   INT32_MAX - 1, INT32_MAX};
  switch (rng() % 3) {
    case 0: return extremes[rng() % (sizeof extremes / sizeof extremes[0])];
    // Gives -240 to 559, so a coordinate may lie before, on or past the page.
    case 1: return static_cast<int32_t>(rng() % 800) - 240;
    default: return static_cast<int32_t>(rng());
  }
}

class Bounds : public ::testing::Test {
 protected:
  void SetUp() override {
    make_degree_tables();
    for (int i = 0; i < LIGHT_TABLE_BYTES; ++i) light_table[i] = static_cast<uint8_t>(i * 13);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i % 251);
  }
  // The caller keeps the sprite or mask as large as its width and height say.
  static constexpr int MAX_W = 700, MAX_H = 400;
  std::vector<uint8_t> source = std::vector<uint8_t>(MAX_W * MAX_H);
  // gtest makes a new fixture for each test, so each starts from the same seed whatever ran
  // before.
  std::mt19937 rng{2024};
};

TEST_F(Bounds, LinesStayInside) {
  GuardedPage g;
  for (int n = 0; n < 20000; ++n) {
    if (n % 2)
      brighten_line_10(wild(rng), wild(rng), wild(rng), wild(rng), g.page(), wild(rng), wild(rng),
                       wild(rng), wild(rng));
    else
      brighten_line_20(wild(rng), wild(rng), wild(rng), wild(rng), g.page(), 0, 320, 0, 200);
  }
  // The distance from INT32_MIN to INT32_MAX is 2^32 - 1, which does not fit in a signed 32-bit
  // integer.
  brighten_line_10(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, g.page(), INT32_MIN, INT32_MAX,
                   INT32_MIN, INT32_MAX);
  brighten_line_10(INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, g.page(), 0, 320, 0, 200);
  EXPECT_TRUE(g.guards_intact());
}

TEST_F(Bounds, LongLineThroughThePageStillDraws) {
  GuardedPage g;
  const std::vector<uint8_t> before(g.page(), g.page() + 64000);
  // From far off to far off, through the centre (100, 100) on the exact diagonal.
  brighten_line_10(100 - 1000000000, 100 - 1000000000, 100 + 1000000000, 100 + 1000000000,
                   g.page(), 0, 320, 0, 200);
  int changed = 0;
  for (int p = 0; p < 64000; ++p) changed += g.page()[p] != before[p];
  for (int k = 0; k < 200; ++k) EXPECT_NE(g.page()[k * 320 + k], before[k * 320 + k]) << k;
  // The line meets the page where x = y, from (0, 0) to (199, 199), one pixel a row; a count of
  // 200 shows that nothing off the diagonal changed.
  EXPECT_EQ(changed, 200);
  EXPECT_TRUE(g.guards_intact());
}

TEST_F(Bounds, SpritesAndMasksStayInside) {
  GuardedPage g;
  for (int n = 0; n < 20000; ++n) {
    // Width is 0 to 700, or -800 to -100 on every fiftieth turn. Those turns are even, so only
    // blit_mask_darken gets a negative width.
    int32_t width = static_cast<int32_t>(rng() % (MAX_W + 1)) - (n % 50 == 0 ? 800 : 0);
    int32_t height = static_cast<int32_t>(rng() % (MAX_H + 1));
    if (n % 2)
      blit_keyed(g.page(), wild(rng), wild(rng), source.data(), width, height, wild(rng),
                 wild(rng), wild(rng), wild(rng), wild(rng));
    else
      blit_mask_darken(g.page(), wild(rng), wild(rng), source.data(), width, height, wild(rng),
                       wild(rng), wild(rng), wild(rng), 0);
    put_pixel_clipped(wild(rng), wild(rng), 9, g.page(), wild(rng), wild(rng), wild(rng),
                      wild(rng));
  }
  EXPECT_TRUE(g.guards_intact());
}

TEST_F(Bounds, ZoomsStayInside) {
  GuardedPage g;
  for (int n = 0; n < 3000; ++n)
    zoom_picture(source.data(), g.page(), wild(rng), wild(rng), wild(rng), wild(rng), wild(rng));
  // Random calls put INT32_MAX in both last arguments only about once in 2916, so these two cases
  // are called outright.
  zoom_picture(source.data(), g.page(), 0, 160, 100, INT32_MAX, INT32_MAX);
  zoom_picture(source.data(), g.page(), 359, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX);
  EXPECT_TRUE(g.guards_intact());
}

}  // namespace
}  // namespace vexil
