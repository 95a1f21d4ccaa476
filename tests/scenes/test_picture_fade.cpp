// Scene 4 on the test backend: emergence from white, hold, the 16-tick fade and the next light table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "assets/gif.h"
#include "assets/table.h"
#include "common/buffers.h"
#include "common/files.h"
#include "display/screen.h"
#include "scenes/scenes.h"
#include "support/scene_harness.h"
#include "support/frames.h"
#include "platform/test_backend.h"

namespace vexil::testing {
namespace {

// Each tick steps every component one unit from white toward its target.
Palette emerged(const Palette& target, int steps) {
  // Stepping down one unit a tick and stopping at the target equals this clamp: a target of 40
  // shows 53 after 10 steps and stays at 40 from step 23 on.
  Palette p{};
  for (int i = 0; i < PALETTE_BYTES; ++i) p[i] = static_cast<uint8_t>(std::max<int>(target[i], 63 - steps));
  return p;
}

// The constructor runs the whole scene, so a test only reads what the run left. The picture is
// decoded again from its file, so the page checks do not rest on picture_buf.
struct PictureFadeRun {
  Palette target;
  std::vector<uint8_t> picture = std::vector<uint8_t>(PAGE_BYTES);
  explicit PictureFadeRun(int hold_ticks) {
    start_show_for_test();
    SongTimeline t;
    // With 0 ticks position 5 is left out, and the song already stands at 6 when the scene starts.
    if (hold_ticks > 0) t.hold(5, hold_ticks);
    t.hold(6, 40);
    t.install();
    // Cleared so that a table left by an earlier run cannot satisfy the light table test.
    std::memset(light_table, 0, LIGHT_TABLE_BYTES);
    scene_picture_fade();
    target = palette_of(palette_target);
    load_gif("images\\gorb2.gif", 0, picture.data(), nullptr, nullptr, nullptr, PAGE_BYTES);
  }
};

TEST(ScenePictureFade, EmergesHoldsAndFadesInSixteenTicks) {
  constexpr int HOLD = 80;
  PictureFadeRun run(HOLD);
  // HOLD ticks of emergence and hold, then the levels 32, 30, ..., 2.
  ASSERT_EQ(test_frame_count(), HOLD + 16);
  // Tick k shows k + 1 steps; 80 ticks outlast the 63 steps from white to 0, so the last 17 show
  // the finished picture.
  for (int k = 0; k < HOLD; ++k) {
    EXPECT_EQ(recorded_dac(k), emerged(run.target, k + 1)) << "tick " << k;
    EXPECT_TRUE(page_equals(test_frame_page(k), run.picture.data()));
  }
  for (int j = 0; j < 16; ++j)
    EXPECT_EQ(recorded_dac(HOLD + j), scaled(run.target, 32 - 2 * j)) << "fade tick " << j;
  EXPECT_EQ(palette_of(vga_dac), filled_palette(0)) << "level 0 comes from blank_palette";
  // The work palette keeps the last fade level, 2, although the DAC is already black.
  EXPECT_EQ(palette_of(palette_work), scaled(run.target, 2));
  EXPECT_TRUE(page_equals(vga_memory, run.picture.data()));
  EXPECT_TRUE(page_equals(picture_buf, run.picture.data()));
  dump_frames("picture_fade", {0, 20, 62, HOLD, HOLD + 8, HOLD + 15});
}

TEST(ScenePictureFade, ComponentsReachTheirTargetsOneUnitATick) {
  PictureFadeRun run(80);
  int zero_targets = 0, full_targets = 0;
  for (int i = 0; i < PALETTE_BYTES; ++i) {
    if (run.target[i] == 0) {
      ++zero_targets;
      // Tick 61 shows 62 steps, and 63 - 62 leaves 1.
      EXPECT_EQ(test_frame_dac(61)[i], 1);
      EXPECT_EQ(test_frame_dac(62)[i], 0) << "63 ticks from white to 0";
    }
    if (run.target[i] == 63) {
      ++full_targets;
      for (int k = 0; k < 80; ++k) ASSERT_EQ(test_frame_dac(k)[i], 63);
    }
  }
  // Without a component whose target is 0, the checks above would pass untried.
  EXPECT_GT(zero_targets, 0);
}

TEST(ScenePictureFade, PastPosition5AtEntryFadesTheFullPictureAtOnce) {
  PictureFadeRun run(0);
  ASSERT_EQ(test_frame_count(), 17);
  EXPECT_EQ(recorded_dac(0), emerged(run.target, 1)) << "one step from white";
  // The fade scales the target itself, so tick 1 jumps from almost white to the full palette at
  // level 32.
  for (int j = 0; j < 16; ++j) EXPECT_EQ(recorded_dac(1 + j), scaled(run.target, 32 - 2 * j));
  EXPECT_EQ(palette_of(vga_dac), filled_palette(0));
}

TEST(ScenePictureFade, LoadsThePrinceLightTableOnItsWayOut) {
  PictureFadeRun run(0);
  std::vector<uint8_t> file(LIGHT_TABLE_BYTES + 16, 0);
  FILE* f = open_data_file("chunks\\prince.tbl", "rb");
  ASSERT_NE(f, nullptr);
  size_t n = std::fread(file.data(), 1, file.size(), f);
  std::fclose(f);
  ASSERT_GE(n, static_cast<size_t>(LIGHT_TABLE_BYTES));
  EXPECT_EQ(std::memcmp(light_table, file.data(), LIGHT_TABLE_BYTES), 0);
}

TEST(ScenePictureFade, PositionFallingBackHoldsTheFadeLevel) {
  start_show_for_test();
  SongTimeline t;
  t.hold(6, 4);   // levels 32, 30, 28 taken
  t.hold(5, 10);  // the level stays
  t.hold(6, 40);
  t.install();
  scene_picture_fade();
  Palette target = palette_of(palette_target);
  // One tick of emergence, ten held by position 5, and sixteen fade levels.
  ASSERT_EQ(test_frame_count(), 1 + 10 + 16);
  // The fade tests the position after each tick: tick k reads position k + 1.
  EXPECT_EQ(recorded_dac(1), scaled(target, 32));
  EXPECT_EQ(recorded_dac(2), scaled(target, 30));
  // Ticks 3 to 12 read position 5, so level 28 shows eleven times: once in its turn and ten times
  // held.
  for (int k = 3; k < 14; ++k) EXPECT_EQ(recorded_dac(k), scaled(target, 28)) << "tick " << k;
  EXPECT_EQ(recorded_dac(14), scaled(target, 26));
  EXPECT_EQ(recorded_dac(26), scaled(target, 2));
}

}  // namespace
}  // namespace vexil::testing
