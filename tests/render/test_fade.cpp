// The scale fade and the step-down fade from white.
#include <gtest/gtest.h>

#include <vector>

#include "display/screen.h"

namespace vexil {
namespace {

// Holds palette_scale and palette_step_down to values worked out in the test, comparing all 768
// components. Both tests take a target from ramp_palette, whose k * 5 % 64 passes through every
// value from 0 to 63.
std::vector<uint8_t> ramp_palette() {
  std::vector<uint8_t> palette(768);
  for (int k = 0; k < 768; ++k) palette[k] = static_cast<uint8_t>(k * 5 % 64);
  return palette;
}

TEST(PaletteScale, LevelsOfThirtySeconds) {
  struct Case {
    uint8_t component;
    int level;
    uint8_t expected;
  };
  // Expected is component * level / 32 rounded down: 63 * 31 = 1953, and 1953 / 32 gives 61.
  const Case cases[] = {{63, 32, 63}, {63, 0, 0},  {63, 16, 31}, {63, 31, 61},
                        {1, 31, 0},   {32, 1, 1},  {31, 1, 0},   {40, 8, 10}};
  for (const Case& c : cases) {
    // The 0xFF start matches no expected value, so a component left unwritten fails.
    std::vector<uint8_t> src(768, c.component), dst(768, 0xFF);
    palette_scale(dst.data(), src.data(), c.level);
    EXPECT_EQ(dst, std::vector<uint8_t>(768, c.expected)) << int(c.component) << " " << c.level;
  }
  const std::vector<uint8_t> target = ramp_palette();
  std::vector<uint8_t> work(768);
  palette_scale(work.data(), target.data(), 32);
  EXPECT_EQ(work, target);
}

TEST(PaletteStepDown, FromWhiteReachesTheTargetIn63Passes) {
  const std::vector<uint8_t> target = ramp_palette();
  std::vector<uint8_t> work(768, 63);
  for (int pass = 1; pass <= 63; ++pass) {
    palette_step_down(work.data(), target.data());
    for (int k = 0; k < 768; ++k) {
      // A target of 40 is reached at pass 23 and then holds; a target of 0 needs all 63 passes.
      int want = 63 - pass > target[k] ? 63 - pass : target[k];
      ASSERT_EQ(work[k], want) << "pass " << pass << " component " << k;
    }
  }
  EXPECT_EQ(work, target);
  // A component below its target is left alone (the step only goes down).
  std::vector<uint8_t> low(768, 0);
  palette_step_down(low.data(), target.data());
  EXPECT_EQ(low, std::vector<uint8_t>(768, 0));
}

}  // namespace
}  // namespace vexil
