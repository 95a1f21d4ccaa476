// Scene 10 on the test backend: floor and sprite, fade and flicker, portrait from white, zoom held at its last index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "assets/mesh.h"
#include "common/buffers.h"
#include "common/rand.h"
#include "display/primitives.h"
#include "display/screen.h"
#include "effects/tables.h"
#include "effects/zoom.h"
#include "scenes/scenes.h"
#include "support/scene_assets.h"
#include "scenes/scene_puzzle_floor.h"
#include "platform/test_backend.h"

namespace vexil {
namespace {

using testing::Page;
using testing::Palette;
using testing::SongTimeline;

class PuzzleFloorScene : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_show_for_test();
    blank_palette();  // as scene 9 leaves it
    floor_view_index = 0;
    rand_state_ = demo_rand_state;
    draws_ = demo_rand_draws;
  }
  uint32_t rand_state_ = 0;
  uint64_t draws_ = 0;
};

// Ten ticks where the row is past 32 but the position is not 21, then
// position 21 with one row a tick from row 0: phase 1 shows 41 frames, phase 2
// 25 (while the row is at most 56), and the zoom 24 (position 22 from tick 90).
constexpr int FLOOR_FRAMES = 41;
constexpr int EMERGE_FRAMES = 25;
constexpr int ZOOM_FRAMES = 24;
void standard_timeline() {
  SongTimeline t;
  t.hold(22, 5, 1, 40);
  t.hold(20, 5, 1, 40);
  t.hold(21, 80, 1, 0);
  t.hold(22, 10);
  t.install();
}

// The view index of phase-1 frame n (from 0: 0, 1277, 1274, ...).
int32_t view_of_frame(int n) {
  int32_t v = 0;
  for (int i = 1; i < n; ++i) {
    v -= 3;
    if (v <= 0) v += 1280;
  }
  return v;
}

TEST_F(PuzzleFloorScene, FadesInWithFlickerThenEmergesEntries0To65AndZoomsOutToBlack) {
  standard_timeline();
  ASSERT_TRUE(testing::run_scene(scene_puzzle_floor));
  ASSERT_EQ(test_frame_count(), FLOOR_FRAMES + EMERGE_FRAMES + ZOOM_FRAMES);

  testing::Picture plane = testing::read_picture("images\\plane.gif");
  testing::Picture portrait = testing::read_picture("images\\lirabel.gif");

  // Phase 1: frame n shows the palette made after frame n - 2: black for
  // the first frames, then the fade level 2(m-1) (at most 30) under the
  // flicker value of frame m.
  for (int n = 2; n <= FLOOR_FRAMES; ++n) {
    const int m = n - 2;
    Palette want = testing::filled_palette(0);
    if (m >= 1) want = testing::scaled(testing::scaled(plane.palette, std::min(2 * (m - 1), 30)), flicker_table[(m - 1) % 200]);
    ASSERT_EQ(testing::palette_of(test_frame_dac(n - 1)), want) << "floor frame " << n;
  }
  EXPECT_EQ(testing::palette_of(test_frame_dac(1)), testing::filled_palette(0));
  EXPECT_EQ(testing::palette_of(test_frame_dac(2)), testing::filled_palette(0));

  // Phase 2: the portrait under white, then entries 0..65 step down one a
  // tick towards its palette while 66..255 stay white.
  for (int j = 1; j <= EMERGE_FRAMES; ++j) {
    const int i = FLOOR_FRAMES + j - 1;
    ASSERT_EQ(testing::page_of(test_frame_page(i)), portrait.pixels) << "emerge frame " << j;
    const uint8_t* dac = test_frame_dac(i);
    for (int k = 0; k < 768; ++k) {
      const int want = k < 198 ? std::max<int>(portrait.palette[k], 63 - (j - 1)) : 63;
      ASSERT_EQ(dac[k], want) << "emerge frame " << j << " component " << k;
    }
  }

  // Phase 3: zoom indexes 63, 59, ..., 3, then 3 held. The first frame
  // uploads the emergence's palette again, so the first two ticks show it;
  // then 32/32 down to 2/32, held.
  for (int k = 1; k <= ZOOM_FRAMES; ++k) {
    const int i = FLOOR_FRAMES + EMERGE_FRAMES + k - 1;
    const int index = k <= 16 ? 63 - 4 * (k - 1) : 3;
    Page want(PAGE_BYTES, 0);
    zoom_picture(portrait.pixels.data(), want.data(), index, 160, 100, 100, 160);
    ASSERT_EQ(testing::page_of(test_frame_page(i)), want) << "zoom frame " << k;
    Palette dac_want;
    if (k <= 2) {
      // The emergence's last step, uploaded after its last frame; entries
      // 66..255 are still white as the zoom begins.
      for (int c = 0; c < 768; ++c)
        dac_want[c] = static_cast<uint8_t>(c < 198 ? std::max<int>(portrait.palette[c], 63 - EMERGE_FRAMES) : 63);
    } else {
      dac_want = testing::scaled(portrait.palette, k <= 18 ? 32 - 2 * (k - 3) : 2);
    }
    ASSERT_EQ(testing::palette_of(test_frame_dac(i)), dac_want) << "zoom frame " << k;
  }

  // What the scene leaves.
  EXPECT_EQ(testing::palette_of(vga_dac), testing::filled_palette(0));
  EXPECT_EQ(testing::page_of(picture_buf), portrait.pixels);
  EXPECT_EQ(testing::palette_of(palette_target), portrait.palette);
  EXPECT_EQ(Page(light_table, light_table + 65536), testing::read_table("puzzle.tbl"));
  EXPECT_EQ(floor_view_index, 1280 - 3 * FLOOR_FRAMES);
  EXPECT_EQ(flicker_index, FLOOR_FRAMES - 1);  // the last frame ends before its step
  EXPECT_EQ(demo_rand_draws - draws_, 2u * FLOOR_FRAMES);
  testing::dump_frames("puzzle", {3, 20, 40, 41, 55, 66, 70, 75, 82, 89});
}

// With no object in the set, each floor frame is exactly the floor of its
// view index with the sprite keyed over it at its jittered place.
TEST_F(PuzzleFloorScene, FloorFramesAreTheTurningFloorUnderTheJitteredSprite) {
  testing::CraftedSet none;
  none.install(&puzzle_set);
  standard_timeline();
  ASSERT_TRUE(testing::run_scene(scene_puzzle_floor));
  ASSERT_GE(test_frame_count(), FLOOR_FRAMES);

  testing::Picture plane = testing::read_picture("images\\plane.gif");
  testing::Picture shade = testing::read_picture("images\\pshade.gif");
  testing::Picture sprite = testing::read_picture("images\\clone.gif");
  testing::RandReplay rand{rand_state_};
  for (int n = 1; n <= FLOOR_FRAMES; ++n) {
    Page want(PAGE_BYTES, 0);
    floor_mirror(1000, 1000, 110, view_of_frame(n), 64, plane.pixels.data(), shade.pixels.data(),
                 want.data());
    const int x = 85 - rand.next() % 10;
    const int y = 25 - rand.next() % 10;
    blit_keyed(want.data(), y, x, sprite.pixels.data(), 160, 160, 0, 320, 0, 200, 0);
    ASSERT_EQ(testing::page_of(test_frame_page(n - 1)), want) << "frame " << n;
  }
}

// One object with one face turned to the viewer and one turned away, both
// clear of the sprite: against the same frame with no object, only the
// first face's pixels differ, all of them the texel its normal maps to.
TEST_F(PuzzleFloorScene, OnlyFacesTurnedToTheViewerAreDrawn) {
  SongTimeline t;
  t.hold(21, 1, 1, 40);
  t.hold(21, 60, 1, 60);
  t.hold(22, 10);
  testing::CraftedSet set;
  // Screen (10,80), (10,130), (60,80) turned to the viewer; (260,80),
  // (310,80), (260,130) turned away (the angles are 0 on the first frame).
  set.add_object({{-150, -20, 0}, {-150, 30, 0}, {-100, -20, 0}, {100, -20, 0}, {150, -20, 0}, {100, 30, 0}},
                 {{0, 1, 2}, {3, 4, 5}});
  const testing::FirstFrames frames =
      testing::first_frames_with_and_without(scene_puzzle_floor, &puzzle_set, &set, t, [this] { SetUp(); });
  const Page& with_faces = frames.with_objects;
  const Page& without = frames.without;
  const uint8_t texel = tex_puzzenv[127 * 256 + 127];  // the normal (0, 0, 1) unturned
  int drawn = 0;
  for (int i = 0; i < PAGE_BYTES; ++i) {
    if (with_faces[i] == without[i]) continue;
    const int x = i % 320, y = i / 320;
    ASSERT_TRUE(x >= 10 && x <= 60 && y >= 80 && y <= 130 && (x - 10) + (y - 80) <= 51) << x << "," << y;
    ASSERT_EQ(with_faces[i], texel) << x << "," << y;
    ++drawn;
  }
  EXPECT_GT(drawn, 1000);  // about half of 50 x 50
}

// The floor asks for position 21 exactly: started at 23 it turns on until
// the song is back at 21 with row 32 or later.
TEST_F(PuzzleFloorScene, AFloorStartedPastPosition21KeepsTurningUntil21ComesBack) {
  SongTimeline t;
  t.hold(23, 30, 1, 40);
  t.hold(21, 3, 1, 40);
  t.hold(21, 60, 1, 60);
  t.hold(22, 10);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_puzzle_floor));
  // 30 ticks at position 23 and row 41 and up: the floor turns on; the first
  // frame to read position 21 (tick 30) is its last.
  EXPECT_EQ(floor_view_index, 1280 - 3 * 30);
  EXPECT_EQ(demo_rand_draws - draws_, 2u * 30);
}

}  // namespace
}  // namespace vexil
