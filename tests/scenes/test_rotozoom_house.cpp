// Scene 13 on the test backend: both layers with their zoom swings and random turn changes, the strips, the house, fade and end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "assets/mesh.h"
#include "common/buffers.h"
#include "common/rand.h"
#include "display/primitives.h"
#include "display/screen.h"
#include "render/pipeline.h"
#include "scenes/scenes.h"
#include "support/scene_assets.h"
#include "support/rotozoom_reference.h"
#include "platform/test_backend.h"

namespace vexil {
namespace {

using testing::Page;
using testing::Palette;
using testing::SongTimeline;

class RotozoomHouseScene : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_show_for_test();
    blank_palette();  // as scene 12 leaves it
    rand_state_ = demo_rand_state;
    draws_ = demo_rand_draws;
  }
  uint32_t rand_state_ = 0;
  uint64_t draws_ = 0;
};

// The scene's moving parts, stepped frame by frame as the scene steps them.
struct Motion {
  int32_t v1 = 0, zoom1 = 800, zoom_step1 = -5, angle1 = 0, turn1 = 2;
  int32_t v2 = 0, zoom2 = 100, zoom_step2 = -5, angle2 = 0, turn2 = 2;
  int32_t top1 = -624, top2 = 0, bottom1 = 0, bottom2 = 624;
  int turn_changes = 0;
  int zoom_turns = 0;

  void step(testing::RandReplay* rand) {
    angle1 = (angle1 + turn1) & 255;
    v1 += 128;
    zoom1 += zoom_step1;
    angle2 = (angle2 + turn2) & 255;
    v2 += 256;
    zoom2 += zoom_step2;
    if (zoom1 >= 1000 || zoom1 <= 2) zoom_step1 = -zoom_step1, ++zoom_turns;
    if (rand->next() % 151 <= 1) turn1 = rand->next() % 7 - 3, ++turn_changes;
    if (zoom2 >= 1000 || zoom2 <= 2) zoom_step2 = -zoom_step2, ++zoom_turns;
    if (rand->next() % 151 <= 1) turn2 = rand->next() % 7 - 3, ++turn_changes;
    top1 += 4;
    if (top1 == 624) top1 = 0;
    top2 += 4;
    if (top2 == 624) top2 = 0;
    bottom1 -= 4;
    if (bottom1 == -624) bottom1 = 320;
    bottom2 -= 4;
    if (bottom2 == -624) bottom2 = 320;
  }
};

constexpr int FRAMES = 400;

// With no house, every frame is the picture, the first layer in its
// colour-0 pixels, the second blended over them, and the four strips.
TEST_F(RotozoomHouseScene, LayersSwingAndTurnAtRandomUnderTheStripsAndTheFadeStopsShort) {
  testing::CraftedSet none;
  none.install(&house_set);
  SongTimeline t;
  t.hold(33, FRAMES);
  t.hold(34, 5);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_rotozoom_house));
  ASSERT_EQ(test_frame_count(), FRAMES);  // frame 400 reads position 34

  testing::Picture picture = testing::read_picture("images\\fadepth.gif");
  testing::Picture strip = testing::read_picture("images\\info00.gif");
  testing::RandReplay rand{rand_state_};
  Motion m;
  int equal_tops = 0;
  for (int n = 1; n <= FRAMES; ++n) {
    Page want = picture.pixels;
    rotozoom_fill_zero(32768, m.v1, m.zoom1, static_cast<uint8_t>(m.angle1), tex_faderot, want.data());
    rotozoom_blend_masked(16384, m.v2, m.zoom2, static_cast<uint8_t>(m.angle2), tex_fadetrn,
                          picture.pixels.data(), want.data());
    blit_keyed(want.data(), 0, m.top1, strip.pixels.data(), 624, 30, 0, 320, 0, 200, 0);
    blit_keyed(want.data(), 0, m.top2, strip.pixels.data(), 624, 30, 0, 320, 0, 200, 0);
    blit_keyed(want.data(), 170, m.bottom1, strip.pixels.data(), 624, 30, 0, 320, 0, 200, 0);
    blit_keyed(want.data(), 170, m.bottom2, strip.pixels.data(), 624, 30, 0, 320, 0, 200, 0);
    ASSERT_EQ(testing::page_of(test_frame_page(n - 1)), want) << "frame " << n;
    equal_tops += m.top1 == m.top2;
    m.step(&rand);
  }
  // The zooms turned at both ends, the turn steps changed at random, and
  // after 156 frames the two top copies run together.
  EXPECT_GE(m.zoom_turns, 3);
  EXPECT_GE(m.turn_changes, 2);
  EXPECT_EQ(equal_tops, FRAMES - 156);
  EXPECT_EQ(demo_rand_draws - draws_, static_cast<uint64_t>(2 * FRAMES + m.turn_changes));

  // The first two frames are black; then levels 0, 2, ..., 30, held.
  EXPECT_EQ(testing::palette_of(test_frame_dac(1)), testing::filled_palette(0));
  for (int n = 1; n < FRAMES; ++n) {
    const int made = n - 1;
    const int level = made == 0 ? 0 : std::min(2 * (made - 1), 30);
    ASSERT_EQ(testing::palette_of(test_frame_dac(n)), testing::scaled(picture.palette, level)) << "frame " << n + 1;
  }
  EXPECT_EQ(testing::palette_of(vga_dac), testing::filled_palette(0));
  EXPECT_EQ(clip_left, 0);
  EXPECT_EQ(clip_top, 0);
  EXPECT_EQ(clip_right, 319);
  EXPECT_EQ(clip_bottom, 200);
}

// On the first frame (no turn) a face whose orientation value is positive
// is drawn and one whose value is negative is not.
TEST_F(RotozoomHouseScene, TheHouseDrawsFacesOfPositiveOrientation) {
  SongTimeline t;
  t.hold(34, 5);
  testing::CraftedSet set;
  // Screen (60,80), (110,80), (60,130): positive; (210,80), (210,130),
  // (260,80): negative.
  set.add_object({{-100, -20, 0}, {-50, -20, 0}, {-100, 30, 0}, {50, -20, 0}, {50, 30, 0}, {100, -20, 0}},
                 {{0, 1, 2}, {3, 4, 5}});
  const testing::FirstFrames frames =
      testing::first_frames_with_and_without(scene_rotozoom_house, &house_set, &set, t, [this] { SetUp(); });
  const Page& with_faces = frames.with_objects;
  const Page& without = frames.without;
  EXPECT_EQ(test_frame_count(), 1);  // position 34 from the start: one frame
  int drawn = 0;
  for (int i = 0; i < PAGE_BYTES; ++i) {
    if (with_faces[i] == without[i]) continue;
    const int x = i % 320, y = i / 320;
    ASSERT_TRUE(x >= 60 && x <= 110 && y >= 80 && y <= 130 && (x - 60) + (y - 80) <= 51) << x << "," << y;
    ++drawn;
  }
  EXPECT_GT(drawn, 500);
}

// The real house over the layers: it is drawn about the centre, inside
// the middle of the page.
TEST_F(RotozoomHouseScene, TheHouseTumblesAboutTheScreenCentre) {
  SongTimeline t;
  t.hold(33, 60);
  t.hold(34, 5);
  std::vector<Page> plain;
  {
    testing::CraftedSet none;
    none.install(&house_set);
    t.install();
    ASSERT_TRUE(testing::run_scene(scene_rotozoom_house));
    plain = testing::frames_of(0, test_frame_count());
  }
  SetUp();
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_rotozoom_house));
  ASSERT_EQ(plain.size(), 60u);
  ASSERT_EQ(test_frame_count(), 60);
  for (int n = 0; n < 60; ++n) {
    const uint8_t* page = test_frame_page(n);
    int changed = 0;
    for (int i = 0; i < PAGE_BYTES; ++i) {
      if (page[i] == plain[n][i]) continue;
      ++changed;
      const int x = i % 320, y = i / 320;
      ASSERT_TRUE(x >= 80 && x < 240 && y >= 20 && y < 180) << n << ": " << x << "," << y;
    }
    ASSERT_GT(changed, 500) << "frame " << n + 1;
  }
  testing::dump_frames("house", {1, 30, 59});
}

// Corners on the camera plane (z + 128 = 0 on the first frame) and at the
// eye give infinite or undefined directions; the faces are clipped or
// skipped and the scene runs on.
TEST_F(RotozoomHouseScene, CornersOnTheCameraPlaneOrAtTheEyeAreHarmless) {
  testing::CraftedSet set;
  set.add_object({{0, 0, -128}, {10, 5, -128}, {-30, 40, -127.999f}, {0, 0, 0}, {3e9f, -2e9f, 1}},
                 {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {4, 0, 3}, {3, 4, 1}, {3, 3, 3}});
  set.install(&house_set);
  SongTimeline t;
  t.hold(33, 20);
  t.hold(34, 5);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_rotozoom_house));
  EXPECT_EQ(test_frame_count(), 20);
}

}  // namespace
}  // namespace vexil
