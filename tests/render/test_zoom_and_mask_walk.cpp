// The picture zoom and the mask blit against their per-pixel walks, for every zoom index and many placements.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "assets/table.h"
#include "common/buffers.h"
#include "display/shade.h"
#include "effects/tables.h"
#include "effects/zoom.h"

namespace vexil {
namespace {

std::vector<uint8_t> noise(size_t n, unsigned seed, int zero_every) {
  std::vector<uint8_t> out(n);
  std::mt19937 rng(seed);
  for (uint8_t& b : out) b = rng() % zero_every == 0 ? 0 : static_cast<uint8_t>(rng());
  return out;
}

// The zoom as the show walks it: rows outside, columns inside, a 32-bit
// product shifted arithmetically, the open window -160 < sx < 160 and
// -100 < sy < 100, zeros skipped.
void zoom_walk(const uint8_t* source, uint8_t* dest, int index, int cx, int cy, int hh, int hw) {
  const int32_t z = zoom_table[index];
  for (int32_t j = -hh; j < hh; ++j)
    for (int32_t i = -hw; i < hw; ++i) {
      int32_t sx = (z * i) >> 10;
      int32_t sy = (z * j) >> 10;
      if (!(sx > -160 && sx < 160 && sy > -100 && sy < 100)) continue;
      uint8_t p = source[(sy + 100) * 320 + sx + 160];
      if (p == 0) continue;
      dest[(cy + j) * 320 + cx + i] = p;
    }
}

TEST(ZoomWalk, EveryIndexAndPlacementMatchesThePerPixelWalk) {
  make_degree_tables();
  const std::vector<uint8_t> picture = noise(64000, 3, 7);
  const std::vector<uint8_t> background = noise(64000, 4, 1000);
  struct Place {
    int cx, cy, hh, hw;
  };
  // The show's own placement first; then rectangles inside the page that
  // are not centred, odd-sized or thin.
  const Place places[] = {{160, 100, 100, 160}, {100, 60, 40, 70}, {200, 150, 50, 119},
                          {159, 99, 1, 159},    {10, 100, 100, 10}, {319, 199, 0, 0}};
  for (const Place& pl : places)
    for (int index = 0; index < 360; ++index) {
      std::vector<uint8_t> got = background, want = background;
      zoom_picture(picture.data(), got.data(), index, pl.cx, pl.cy, pl.hh, pl.hw);
      zoom_walk(picture.data(), want.data(), index, pl.cx, pl.cy, pl.hh, pl.hw);
      ASSERT_EQ(got, want) << "index " << index << " centre " << pl.cx << "," << pl.cy
                           << " half sizes " << pl.hh << "," << pl.hw;
    }
}

// The mask blit as the show walks it: the mask index running on in groups of
// four, every column and row tested against the bounds.
void mask_walk(uint8_t* dest, int y, int x, const uint8_t* mask, int w, int h, int x_min,
               int x_end, int y_min, int y_end) {
  int m = 0;
  for (int row = y; row < y + h; ++row)
    for (int g = x; g < x + w; g += 4, m += 4)
      for (int k = 0; k < 4; ++k) {
        int col = g + k;
        if (col < x_min || col >= x_end || row < y_min || row >= y_end || mask[m + k] == 0)
          continue;
        uint8_t& p = dest[row * 320 + col];
        p = light_table[p * 256 + 200];
      }
}

TEST(MaskDarkenWalk, PlacementsAndWidthsMatchThePerPixelWalk) {
  std::mt19937 rng(11);
  for (int i = 0; i < 65536; ++i) light_table[i] = static_cast<uint8_t>(rng());
  const std::vector<uint8_t> mask = noise(180 * 320, 5, 3);
  const std::vector<uint8_t> page0 = noise(64000, 6, 1000);
  for (int n = 0; n < 400; ++n) {
    int w = 1 + static_cast<int>(rng() % 180);
    int h = 1 + static_cast<int>(rng() % 300);
    int x = static_cast<int>(rng() % 500) - 180;
    int y = static_cast<int>(rng() % 600) - 300;
    // Bounds inside the page, the whole page every fourth time.
    int x_min = 0, x_end = 320, y_min = 0, y_end = 200;
    if (n % 4 != 0) {
      x_min = static_cast<int>(rng() % 320);
      x_end = x_min + static_cast<int>(rng() % (321 - x_min));
      y_min = static_cast<int>(rng() % 200);
      y_end = y_min + static_cast<int>(rng() % (201 - y_min));
    }
    std::vector<uint8_t> got = page0, want = page0;
    blit_mask_darken(got.data(), y, x, mask.data(), w, h, x_min, x_end, y_min, y_end, 0);
    mask_walk(want.data(), y, x, mask.data(), w, h, x_min, x_end, y_min, y_end);
    ASSERT_EQ(got, want) << "block " << w << "x" << h << " at " << x << "," << y << " bounds "
                         << x_min << ".." << x_end << ", " << y_min << ".." << y_end;
  }
}

}  // namespace
}  // namespace vexil
