// The flash analysis and the -safe view on synthetic pictures: strobes, red, small corners, fades, motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/page.h"
#include "outputs/flash.h"
#include "outputs/safe_view.h"

namespace vexil {
namespace {

// A picture sequence: fills page and DAC for tick t.
using Maker = std::function<void(int t, uint8_t* page, uint8_t* dac)>;

void set_colour(uint8_t* dac, int c, int r, int g, int b) {
  dac[c * 3] = static_cast<uint8_t>(r);
  dac[c * 3 + 1] = static_cast<uint8_t>(g);
  dac[c * 3 + 2] = static_cast<uint8_t>(b);
}

// Pages of colour 0 and colour 1 alternating every `period` ticks, over the
// rectangle (x0, y0)-(x1, y1); colour 2 elsewhere.
Maker page_strobe(int period, int x0, int y0, int x1, int y1, int r, int g, int b) {
  return [=](int t, uint8_t* page, uint8_t* dac) {
    std::memset(dac, 0, PALETTE_BYTES);
    set_colour(dac, 1, r, g, b);
    set_colour(dac, 2, 20, 20, 20);
    for (int y = 0; y < SCREEN_H; ++y)
      for (int x = 0; x < SCREEN_W; ++x)
        page[y * SCREEN_W + x] = x >= x0 && x < x1 && y >= y0 && y < y1 ? static_cast<uint8_t>((t / period) % 2) : 2;
  };
}

// One page, colour 0 switched between two colours every `period` ticks.
Maker dac_strobe(int period, int r0, int g0, int b0, int r1, int g1, int b1) {
  return [=](int t, uint8_t* page, uint8_t* dac) {
    std::memset(page, 0, PAGE_BYTES);
    std::memset(dac, 0, PALETTE_BYTES);
    if ((t / period) % 2 == 0)
      set_colour(dac, 0, r0, g0, b0);
    else
      set_colour(dac, 0, r1, g1, b1);
  };
}

struct Figures {
  float flashes = 0, red_flashes = 0, over_area = 0, changed = 0;
  bool dac_untouched = true;  // -safe presented every DAC as it was
};

// Runs `ticks` ticks of the maker through the analysis, as shown or as
// the -safe view presents it; the largest figures of any second.
Figures analyse(const Maker& make, int ticks, bool safe) {
  static FlashCounter counter;
  flash_reset(&counter);
  if (safe) safe_view_reset();
  std::vector<uint8_t> page(PAGE_BYTES), dac(PALETTE_BYTES);
  Figures run;
  for (int t = 0; t < ticks; ++t) {
    make(t, page.data(), dac.data());
    const uint8_t* shown = dac.data();
    if (safe) {
      shown = safe_view_present(page.data(), dac.data());
      if (std::memcmp(shown, dac.data(), PALETTE_BYTES) != 0) run.dac_untouched = false;
    }
    FlashFrame f;
    flash_frame(&counter, page.data(), shown, &f);
    run.flashes = std::max(run.flashes, f.flashes);
    run.red_flashes = std::max(run.red_flashes, f.red_flashes);
    run.over_area = std::max(run.over_area, f.over_area);
    run.changed = std::max(run.changed, f.changed);
  }
  return run;
}

struct Case {
  const char* name;
  Maker make;
  float flashes_lo, flashes_hi;  // the worst second, as shown
  float red_lo, red_hi;
  bool safe_untouched;  // -safe presents every DAC as it is
};

const int TICKS = 3 * FLASH_WINDOW_TICKS;

std::vector<Case> cases() {
  return {
      // Black and white pages every tick: a transition each tick, 70 in a second.
      {"strobe", page_strobe(1, 0, 0, SCREEN_W, SCREEN_H, 63, 63, 63), 34.5f, 35.0f, 0.0f, 0.0f, false},
      // Every 10 ticks: 7 transitions a second, 3.5 flashes: just over the limit.
      {"strobe_7hz", page_strobe(10, 0, 0, SCREEN_W, SCREEN_H, 63, 63, 63), 3.5f, 3.5f, 0.0f, 0.0f, false},
      // Every 12 ticks: 5 or 6 transitions, within the limit.
      {"strobe_6hz", page_strobe(12, 0, 0, SCREEN_W, SCREEN_H, 63, 63, 63), 2.5f, 3.0f, 0.0f, 0.0f, false},
      // A corner of 100 x 60 strobing, under an eighth of the screen: it
      // passes, and -safe lets it through.
      {"small_corner", page_strobe(1, 0, 0, 100, 60, 63, 63, 63), 0.0f, 0.0f, 0.0f, 0.0f, true},
      // 160 x 80, a fifth: it passes, but -safe keeps a margin of half the area.
      {"fifth_corner", page_strobe(1, 0, 0, 160, 80, 63, 63, 63), 0.0f, 0.0f, 0.0f, 0.0f, false},
      // Half the screen strobing: over a quarter.
      {"half_screen", page_strobe(1, 0, 0, 160, 200, 63, 63, 63), 34.5f, 35.0f, 0.0f, 0.0f, false},
      // Saturated red and black: a red flash and, at 0.21 luminance, a general one.
      {"red_strobe", dac_strobe(1, 63, 0, 0, 0, 0, 0), 34.5f, 35.0f, 34.5f, 35.0f, false},
      // A dark red: luminance swings 0.08, under 0.1, but the red value 115.
      {"dark_red_strobe", dac_strobe(1, 40, 0, 0, 0, 0, 0), 0.0f, 0.0f, 34.5f, 35.0f, false},
      // Dark blue to black swings 0.06: no flash of either kind.
      {"dim_blue_strobe", dac_strobe(1, 0, 0, 63, 0, 0, 0), 0.0f, 0.0f, 0.0f, 0.0f, true},
      // White against light grey (luminance 0.85): the darker state is not below 0.8.
      {"bright_flicker", dac_strobe(1, 63, 63, 63, 59, 59, 59), 0.0f, 0.0f, 0.0f, 0.0f, true},
  };
}

TEST(Flash, SyntheticPicturesCountAsTheRulesSay) {
  for (const Case& c : cases()) {
    Figures run = analyse(c.make, TICKS, false);
    EXPECT_GE(run.flashes, c.flashes_lo) << c.name;
    EXPECT_LE(run.flashes, c.flashes_hi) << c.name;
    EXPECT_GE(run.red_flashes, c.red_lo) << c.name;
    EXPECT_LE(run.red_flashes, c.red_hi) << c.name;
  }
}

TEST(Flash, AFadeIsOneTransitionAndSlidingTextureNone) {
  // Black to white over two seconds, then back over two: two transitions.
  Maker fade = [](int t, uint8_t* page, uint8_t* dac) {
    std::memset(page, 0, PAGE_BYTES);
    std::memset(dac, 0, PALETTE_BYTES);
    int level = t < 140 ? t * 63 / 139 : std::max(0, 63 - (t - 140) * 63 / 139);
    set_colour(dac, 0, level, level, level);
  };
  Figures faded = analyse(fade, 280, false);
  EXPECT_EQ(faded.flashes, 0.5f);
  // A black and white checkerboard of 2-pixel squares sliding a pixel a
  // tick: every pixel swings, no region does.
  Maker slide = [](int t, uint8_t* page, uint8_t* dac) {
    std::memset(dac, 0, PALETTE_BYTES);
    set_colour(dac, 1, 63, 63, 63);
    for (int y = 0; y < SCREEN_H; ++y)
      for (int x = 0; x < SCREEN_W; ++x) page[y * SCREEN_W + x] = static_cast<uint8_t>((((x + t) / 2) + y / 2) % 2);
  };
  Figures slid = analyse(slide, TICKS, false);
  EXPECT_GT(slid.changed, 0.4f);
  EXPECT_EQ(slid.flashes, 0.0f);
}

TEST(SafeView, HoldsEveryFlashingCaseToTheLimit) {
  for (const Case& c : cases()) {
    Figures run = analyse(c.make, TICKS, true);
    EXPECT_LE(run.flashes, static_cast<float>(FLASH_LIMIT)) << c.name;
    EXPECT_LE(run.red_flashes, static_cast<float>(FLASH_LIMIT)) << c.name;
    if (c.safe_untouched) {
      EXPECT_TRUE(run.dac_untouched) << c.name;
    }
  }
}

TEST(SafeView, LeavesTheShowsOwnDacAlone) {
  Maker strobe = page_strobe(1, 0, 0, SCREEN_W, SCREEN_H, 63, 63, 63);
  std::vector<uint8_t> page(PAGE_BYTES), dac(PALETTE_BYTES), before(PALETTE_BYTES);
  safe_view_reset();
  for (int t = 0; t < TICKS; ++t) {
    strobe(t, page.data(), dac.data());
    before = dac;
    const uint8_t* shown = safe_view_present(page.data(), dac.data());
    EXPECT_NE(shown, dac.data());
    ASSERT_EQ(before, dac) << "tick " << t;
  }
  EXPECT_GT(safe_view_held_ticks(), 0);
}

}  // namespace
}  // namespace vexil
