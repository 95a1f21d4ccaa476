// Scene 7 on the test backend: rotozoom backdrop, flicker outlines and flash, transitions, end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/gif.h"
#include "assets/mesh.h"
#include "common/buffers.h"
#include "common/rand.h"
#include "display/screen.h"
#include "effects/tables.h"
#include "scenes/scenes.h"
#include "support/frames.h"
#include "effects/rotozoom.h"
#include "platform/test_backend.h"

namespace vexil {
namespace {

using testing::Palette;
using testing::SongTimeline;

// The caption shakes inside x 156..325, y 126..205.
constexpr testing::Rect CAPTION_AREA{156, 126, 320, 200};

class GlassBallScene : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_show_for_test();
    white_palette(palette_aux);  // as scene 6 leaves it
  }
};

// Ends the ball on the first tick after the ones held so far, phase 2 on
// the next tick and phase 3 on the one after.
void end_ball(SongTimeline* t) {
  t->hold(13, 1, 1, 40);
  t->hold(13, 1, 1, 50);
  t->hold(14, 2);
}

// The backdrop of frame n: the fixed background with the turned picture in
// its colour-2 pixels. (The scene ends with a transition picture in
// picture_buf, so the ball's picture is read again here.)
struct BallPicture {
  std::vector<uint8_t> pixels;
  Palette palette;
};
const BallPicture& ball_picture() {
  static BallPicture picture;
  if (picture.pixels.empty()) {
    picture.pixels.resize(PAGE_BYTES);
    EXPECT_EQ(load_gif("images\\ballback.gif", 0, picture.pixels.data(), picture.palette.data(),
                       nullptr, nullptr, PAGE_BYTES),
              1);
  }
  return picture;
}

std::vector<uint8_t> backdrop(int frame) {
  std::vector<uint8_t> page(tunnel_texture_buf, tunnel_texture_buf + PAGE_BYTES);
  rotozoom_keyed(ball_picture().pixels.data(), page.data(), 2, (2 * (frame - 1)) % 360, 30, 100, 160);
  return page;
}

TEST_F(GlassBallScene, BackdropTurnsTwoDegreesAFrameThroughTheKeyColour) {
  int saved = ball_set.object_count;
  ball_set.object_count = 0;  // the backdrop and caption alone
  SongTimeline t;
  t.hold(12, 185);
  end_ball(&t);
  t.install();
  bool returned = testing::run_scene(scene_glass_ball);
  ball_set.object_count = saved;
  ASSERT_TRUE(returned);
  ASSERT_GE(test_frame_count(), 185);
  int key_pixels = 0;
  for (int i = 0; i < PAGE_BYTES; ++i) key_pixels += tunnel_texture_buf[i] == 2;
  EXPECT_GT(key_pixels, 0);
  for (int n : {1, 2, 46, 180, 181, 182, 185}) {
    std::vector<uint8_t> want = backdrop(n);
    int changed = 0;
    // Nothing but the caption may differ from the backdrop.
    EXPECT_TRUE(testing::only_brightened(test_frame_page(n - 1), want.data(), &changed, CAPTION_AREA))
        << "frame " << n;
    EXPECT_EQ(changed, 0) << "frame " << n;
  }
  // Frames 1 and 181 both show the unturned picture: outside the caption
  // they are the same page.
  int changed = 0;
  EXPECT_TRUE(testing::only_brightened(test_frame_page(180), test_frame_page(0), &changed, CAPTION_AREA));
  EXPECT_EQ(changed, 0);
  EXPECT_GT(testing::pixels_differing(test_frame_page(1), test_frame_page(0)), 0);
}

TEST_F(GlassBallScene, OnFlicker28AndMoreShellsVanishAndTheCoreIsAnOutline) {
  int i = testing::find_flicker(30);
  ASSERT_GE(i, 0);
  flicker_index = i > 10 ? i - 10 : 0;
  int start = flicker_index;
  SongTimeline t;
  t.hold(12, 40);
  end_ball(&t);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_glass_ball));
  Palette target = ball_picture().palette;
  int outline_frames = 0, outline_pixels = 0, flashes = 0;
  for (int n = 1; n <= 40; ++n) {
    int f = testing::flicker_of_frame(start, n);
    std::vector<uint8_t> want = backdrop(n);
    int changed = 0;
    bool brightened = testing::only_brightened(test_frame_page(n - 1), want.data(), &changed, CAPTION_AREA);
    if (f >= 28) {
      EXPECT_TRUE(brightened) << "frame " << n << " flicker " << f;
      ++outline_frames;
      outline_pixels += changed;
    } else {
      EXPECT_GT(changed, 0) << "frame " << n;  // the ball is drawn
    }
    if (n >= 40) continue;
    // The upload after frame n was scaled by frame n - 1's flicker value;
    // frame n's own value of 30 puts up the first 128 flash colours.
    Palette want_dac = n == 1 ? testing::filled_palette(63)
                              : testing::scaled(target, testing::flicker_of_frame(start, n - 1));
    if (f >= 30) {
      std::memcpy(want_dac.data(), palette_neg, 384);
      ++flashes;
    }
    EXPECT_EQ(testing::palette_of(test_frame_dac(n)), want_dac) << "upload after frame " << n;
  }
  EXPECT_GT(outline_frames, 0);
  EXPECT_GT(outline_pixels, 0);
  EXPECT_GT(flashes, 0);
  testing::dump_frames("glass_ball", {2, 10, 20, 30});
}

TEST_F(GlassBallScene, TwoTransitionPicturesRiseFromWhiteInTheirFirst160Entries) {
  SongTimeline t;
  t.hold(12, 10);
  t.hold(13, 30, 1, 30);  // row words 31..60: the ball ends on row 32, phase 2 on 49
  t.hold(13, 10, 1, 60);
  t.hold(14, 5);
  t.install();
  uint64_t draws = demo_rand_draws;
  int wobble_start = wobble_phase_x;
  ASSERT_TRUE(testing::run_scene(scene_glass_ball));
  // Ball frames 1..11 (frame 12 reads row 32 and is never shown).
  EXPECT_EQ(demo_rand_draws - draws, 2u * 12u);
  EXPECT_EQ(wobble_phase_x, (wobble_start + 4 * 12) & 255);
  std::vector<uint8_t> trans00(PAGE_BYTES), trans01(PAGE_BYTES);
  uint8_t pal00[768], pal01[768];
  ASSERT_EQ(load_gif("images\\trans00.gif", 0, trans00.data(), pal00, nullptr, nullptr, PAGE_BYTES), 1);
  ASSERT_EQ(load_gif("images\\trans01.gif", 0, trans01.data(), pal01, nullptr, nullptr, PAGE_BYTES), 1);
  // Phase 2 runs ticks 12..28 (row word 49 arrives on tick 28), phase 3 on
  // until position 14 (tick 50).
  ASSERT_EQ(test_frame_count(), 50);
  struct Phase {
    int first, last;
    const std::vector<uint8_t>* page;
    const uint8_t* palette;
  };
  const Phase phases[] = {{12, 28, &trans00, pal00}, {29, 50, &trans01, pal01}};
  for (const Phase& ph : phases) {
    for (int tick = ph.first; tick <= ph.last; ++tick) {
      const uint8_t* page = test_frame_page(tick - 1);
      ASSERT_EQ(testing::pixels_differing(page, ph.page->data()), 0) << "tick " << tick;
      const uint8_t* dac = test_frame_dac(tick - 1);
      int steps = tick - ph.first;  // each step is uploaded after its tick
      for (int k = 0; k < 768; ++k) {
        int want = k < 480 ? std::max<int>(ph.palette[k], 63 - steps) : 63;
        ASSERT_EQ(dac[k], want) << "tick " << tick << " component " << k;
      }
    }
  }
  EXPECT_EQ(testing::palette_of(vga_dac), testing::filled_palette(63));
  EXPECT_EQ(testing::palette_of(palette_target), testing::palette_of(pal01));
}

TEST_F(GlassBallScene, StartingPastRow32OfPosition13ComposesOneHiddenFrame) {
  SongTimeline t;
  end_ball(&t);
  t.install();
  uint64_t draws = demo_rand_draws;
  int start = flicker_index;
  ASSERT_TRUE(testing::run_scene(scene_glass_ball));
  EXPECT_EQ(demo_rand_draws - draws, 2u);  // one caption
  EXPECT_EQ(flicker_index, start);
  // Row word 51 on the first tick ends phase 2, position 14 on the next phase 3.
  EXPECT_EQ(test_frame_count(), 2);
  EXPECT_EQ(testing::palette_of(vga_dac), testing::filled_palette(63));
}

}  // namespace
}  // namespace vexil
