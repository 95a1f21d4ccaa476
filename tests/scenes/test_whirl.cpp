// Scene 12 on the test backend: fade in, hold and fade out by position, the objects' angles and row centres, what it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "assets/mesh.h"
#include "common/buffers.h"
#include "display/screen.h"
#include "effects/tables.h"
#include "render/pipeline.h"
#include "scenes/scenes.h"
#include "support/scene_assets.h"
#include "platform/test_backend.h"

namespace vexil {
namespace {

using testing::Page;
using testing::Palette;
using testing::SongTimeline;

class WhirlScene : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_show_for_test();
    // As scene 11 leaves it: a black screen, the right clip bound at 160 and
    // its last picture loaded.
    blank_palette();
    clip_right = 160;
    picture_ = testing::read_picture("images\\fadeaway.gif");
    std::memcpy(picture_buf, picture_.pixels.data(), PAGE_BYTES);
    std::memcpy(palette_target, picture_.palette.data(), PALETTE_BYTES);
  }
  testing::Picture picture_;
};

TEST_F(WhirlScene, FadesInHoldsAndFadesOutByPositionThenLoadsTheHouseTable) {
  SongTimeline t;
  t.hold(27, 30);
  t.hold(28, 10);
  t.hold(29, 40);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_whirl));
  // In 16 frames to 30/32; from the first frame reading 29 (frame 40) 32/32
  // down to 2/32; the frame after level 0 (frame 56) ends it.
  constexpr int SHOWN = 56;
  ASSERT_EQ(test_frame_count(), SHOWN);
  for (int n = 1; n < SHOWN; ++n) {
    const int made = n - 1;  // frame n + 1 shows the palette made by frame n - 1
    int level = 0;
    if (made >= 1 && made <= 16) level = 2 * (made - 1);
    if (made > 16) level = 30;
    if (made >= 40) level = 32 - 2 * (made - 40);
    ASSERT_EQ(testing::palette_of(test_frame_dac(n)), testing::scaled(picture_.palette, level)) << "frame " << n + 1;
  }
  // Everything stays left of column 200: the objects are centred on column 100.
  for (int n = 0; n < SHOWN; ++n) {
    const uint8_t* page = test_frame_page(n);
    for (int y = 0; y < 200; ++y)
      ASSERT_EQ(std::memcmp(page + y * 320 + 200, picture_.pixels.data() + y * 320 + 200, 120), 0) << n << " " << y;
    ASSERT_GT(testing::pixels_differing(page, picture_.pixels.data()), 2000) << n;
  }
  EXPECT_EQ(testing::palette_of(vga_dac), testing::filled_palette(0));
  EXPECT_EQ(Page(light_table, light_table + 65536), testing::read_table("house.tbl"));
  EXPECT_EQ(clip_right, 320);
  EXPECT_EQ(wobble_phase_x, (6 * SHOWN) & 255);
  EXPECT_EQ(wobble_phase_y, (3 * SHOWN) & 255);
  testing::dump_frames("whirl", {2, 20, 45});
}

TEST_F(WhirlScene, StartedAtPosition29ItShowsOneFrameUnderBlackAndEnds) {
  SongTimeline t;
  t.hold(29, 10);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_whirl));
  ASSERT_EQ(test_frame_count(), 1);
  EXPECT_EQ(testing::palette_of(test_frame_dac(0)), testing::filled_palette(0));
  EXPECT_EQ(testing::palette_of(palette_work), testing::filled_palette(0));
  EXPECT_EQ(clip_right, 320);
  // The bound is 320 again: the objects may reach right of column 160.
  EXPECT_EQ(Page(light_table, light_table + 65536), testing::read_table("house.tbl"));
}

// Runs the scene over a set of `count` objects where only object `drawn`
// has a face; returns every frame.
std::vector<Page> run_with_triangle_in(int count, int drawn) {
  testing::CraftedSet set;
  for (int i = 0; i < count; ++i) {
    if (i == drawn)
      set.add_object({{0, 0, 0}, {0, 30, 0}, {30, 0, 0}}, {{0, 1, 2}});
    else
      set.add_object({{0, 0, 0}}, {});
  }
  set.install(&whirl_set);
  SongTimeline t;
  t.hold(27, 20);
  t.hold(29, 40);
  t.install();
  EXPECT_TRUE(testing::run_scene(scene_whirl));
  return testing::frames_of(0, test_frame_count());
}

// A fourth object spins with the third's angle on the third's row centre;
// the second has its own. Sets of one or two objects draw only those.
TEST_F(WhirlScene, ObjectsPastTheThirdShareItsAngleAndRowCentre) {
  const std::vector<Page> third = run_with_triangle_in(4, 2);
  SetUp();
  const std::vector<Page> fourth = run_with_triangle_in(4, 3);
  SetUp();
  const std::vector<Page> second = run_with_triangle_in(4, 1);
  SetUp();
  const std::vector<Page> alone = run_with_triangle_in(1, 0);
  ASSERT_EQ(third.size(), 36u);
  ASSERT_EQ(fourth.size(), third.size());
  ASSERT_EQ(second.size(), third.size());
  ASSERT_EQ(alone.size(), third.size());
  int differ_second = 0, seen_alone = 0;
  for (size_t i = 0; i < third.size(); ++i) {
    EXPECT_EQ(fourth[i], third[i]) << "frame " << i + 1;
    differ_second += second[i] != third[i];
    // The one face spins and is turned away for part of each turn.
    seen_alone += testing::pixels_differing(alone[i].data(), picture_.pixels.data()) > 100;
  }
  // Apart from frames where both faces are turned away.
  EXPECT_GE(differ_second, 20);
  EXPECT_GE(seen_alone, 10);
  // Object 0 stays on row 100, about column 100: its corner (0, 0) lands there.
  EXPECT_NE(alone[0][100 * 320 + 101], picture_.pixels[100 * 320 + 101]);
}

}  // namespace
}  // namespace vexil
