// Scene 1 on the test backend: fade-in, flicker, colour-0 flashes, the logo and the white end.
#include <gtest/gtest.h>

#include "assets/camera.h"
#include "assets/mesh.h"
#include "common/buffers.h"
#include "common/rand.h"
#include "display/screen.h"
#include "effects/tables.h"
#include "render/pipeline.h"
#include "scenes/scenes.h"
#include "support/scene_harness.h"
#include "support/frames.h"
#include "platform/test_backend.h"

namespace vexil::testing {
namespace {

constexpr int POSITION_0_TICKS = 60;
constexpr int POSITION_1_TICKS = 30;
constexpr int SHOWN = POSITION_0_TICKS + POSITION_1_TICKS;  // frames composed before position 2

struct OpeningRun {
  uint32_t rand_state_before = 0;
  uint64_t rand_draws_before = 0;
  Palette target;

  OpeningRun() {
    start_show_for_test();
    SongTimeline t;
    t.hold(0, POSITION_0_TICKS);
    t.hold(1, POSITION_1_TICKS);
    t.hold(2, 5);
    t.install();
    rand_state_before = demo_rand_state;
    rand_draws_before = demo_rand_draws;
    scene_opening();
    target = palette_of(palette_target);
  }
};

// The tunnel texel of pixel i at a texture offset, from the tables.
uint8_t tunnel_texel(int i, int offset) {
  int d = static_cast<int>(pixel_radius[i]);
  return tex_introwrl[((offset + tunnel_angle[i] + d) % 256) * 256 +
                      (d + tunnel_depth[i] + offset) % 256];
}

// The palette uploaded by frame k is on the screen at the next tick boundary.
Palette uploaded_by_frame(int k) { return recorded_dac(k + 1); }

Palette flashed(Palette work, int flicker) {
  uint8_t v = flicker >= 29 ? 63 : 0;
  work[0] = work[1] = work[2] = v;
  return work;
}

TEST(SceneOpening, FadeInUnderFlickerWithoutFlashes) {
  OpeningRun run;
  ASSERT_EQ(test_frame_count(), SHOWN);
  EXPECT_EQ(recorded_dac(0), filled_palette(0)) << "start-up leaves the screen black";
  EXPECT_EQ(uploaded_by_frame(0), filled_palette(0));
  EXPECT_EQ(uploaded_by_frame(1), filled_palette(0));
  // Frame k >= 2 shows level 2(k-1) times the flicker of the frame before;
  // the fade rewrites colour 0 after its flash, so no flash shows.
  for (int k = 2; k <= 16; ++k) {
    Palette want = scaled(scaled(run.target, 2 * (k - 1)), flicker_table[k - 1]);
    EXPECT_EQ(uploaded_by_frame(k), want) << "frame " << k;
  }
}

TEST(SceneOpening, FlickerAtThirtyThirtySecondsAndColour0Flashes) {
  OpeningRun run;
  ASSERT_EQ(test_frame_count(), SHOWN);
  Palette work = scaled(run.target, 30);
  int flashes = 0;
  for (int k = 17; k < SHOWN - 1; ++k) {
    int f = flicker_table[k - 1];
    Palette want = scaled(flashed(work, f), f);
    Palette got = uploaded_by_frame(k);
    EXPECT_EQ(got, want) << "frame " << k << " flicker " << f;
    if (f >= 29) {
      ++flashes;
      uint8_t c0 = f == 29 ? 57 : 59;
      EXPECT_EQ(got[0], c0);
      EXPECT_EQ(got[1], c0);
      EXPECT_EQ(got[2], c0);
    } else {
      EXPECT_EQ(got[0] + got[1] + got[2], 0) << "frame " << k;
    }
  }
  EXPECT_GT(flashes, 0) << "the flicker table has 29s and 30s in its first 90 entries";
}

TEST(SceneOpening, ShakingLogoFromPosition1) {
  OpeningRun run;
  ASSERT_EQ(test_frame_count(), SHOWN);
  // Two draws for each frame composed at position 1 or later, the dropped
  // last frame included; none before.
  EXPECT_EQ(demo_rand_draws - run.rand_draws_before, 2u * (POSITION_1_TICKS + 1));
  RandReplay replay{run.rand_state_before};
  for (int k = POSITION_0_TICKS; k < SHOWN; ++k) {
    int32_t r1 = replay.next();
    int32_t r2 = replay.next();
    int left = 55 - r1 % 10, top = 75 - r2 % 10;
    const uint8_t* page = test_frame_page(k);
    int mismatches = 0, opaque = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 220; ++x) {
        uint8_t s = picture_buf[y * 220 + x];
        if (s == 0) continue;
        ++opaque;
        if (page[(top + y) * 320 + left + x] != s) ++mismatches;
      }
    ASSERT_GT(opaque, 0);
    EXPECT_EQ(mismatches, 0) << "frame " << k << " logo at " << left << "," << top;
  }
  dump_frames("opening", {0, 3, 10, 16, 30, POSITION_0_TICKS, SHOWN - 1});
}

TEST(SceneOpening, EndsOnWhiteAndDropsTheComposedFrame) {
  OpeningRun run;
  ASSERT_EQ(test_frame_count(), SHOWN);
  EXPECT_EQ(palette_of(vga_dac), filled_palette(63));
  EXPECT_EQ(palette_of(palette_aux), filled_palette(63));
  EXPECT_TRUE(page_equals(vga_memory, test_frame_page(SHOWN - 1)));
  EXPECT_FALSE(page_equals(frame_buf, test_frame_page(SHOWN - 1)))
      << "the frame composed at position 2 is not shown";
  EXPECT_EQ(flicker_index, SHOWN);
  EXPECT_EQ(palette_of(palette_work), flashed(scaled(run.target, 30), flicker_table[SHOWN]));
  int nonzero = 0;
  for (int i = 0; i < PAGE_BYTES; ++i) nonzero += scratch_buf_a[i] != 0;
  EXPECT_EQ(nonzero, 0);
  EXPECT_EQ(clip_left, 0);
  EXPECT_EQ(clip_right, 319);
  EXPECT_EQ(clip_top, 0);
  EXPECT_EQ(clip_bottom, 200);
}

TEST(SceneOpening, TunnelFillsTheBackdropsColour1) {
  OpeningRun run;
  ASSERT_GE(test_frame_count(), 2);
  // Frame k slides the texture by 10k; count the key pixels that show the
  // texel of their own frame's offset (objects may cover some of them).
  for (int k = 0; k < 2; ++k) {
    const uint8_t* page = test_frame_page(k);
    int key = 0, own = 0, other = 0;
    for (int i = 0; i < PAGE_BYTES; ++i) {
      if (backdrop_buf[i] != 1) continue;
      ++key;
      own += page[i] == tunnel_texel(i, 10 * k);
      other += page[i] == tunnel_texel(i, 10 * (1 - k));
    }
    ASSERT_GT(key, 1000) << "the backdrop has a tunnel area";
    EXPECT_GT(own, key * 3 / 4) << "frame " << k;
    EXPECT_GT(own, other) << "frame " << k;
  }
}

// Pixels of a frame that are neither the backdrop nor its tunnel at `offset`.
int pixels_off_backdrop(const uint8_t* page, int offset) {
  int n = 0;
  for (int i = 0; i < PAGE_BYTES; ++i) {
    uint8_t want = backdrop_buf[i] == 1 ? tunnel_texel(i, offset) : backdrop_buf[i];
    n += page[i] != want;
  }
  return n;
}

void run_short_opening() {
  SongTimeline t;
  t.hold(0, 4);
  t.hold(2, 2);
  t.install();
  scene_opening();
}

TEST(SceneOpening, ScriptWithoutFramesDrawsNoObjects) {
  start_show_for_test();
  CameraScript* saved = vexil_script;
  CameraScript empty{0, nullptr};
  vexil_script = &empty;
  run_short_opening();
  vexil_script = saved;
  ASSERT_EQ(test_frame_count(), 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(pixels_off_backdrop(test_frame_page(k), 10 * k), 0);
}

TEST(SceneOpening, ScriptOfOneFrameAndFewerObjects) {
  start_show_for_test();
  ASSERT_NE(vexil_script, nullptr);
  ASSERT_GE(vexil_script->frame_count, 2);
  CameraScript* saved = vexil_script;
  // One frame: the index that starts at 1 reads that frame, never past it.
  CameraScript one{1, &saved->frames[1]};
  vexil_script = &one;
  int32_t saved_count = vexil_set.object_count;
  vexil_set.object_count = 1;  // a set with one object: only object 0 is drawn
  run_short_opening();
  vexil_set.object_count = saved_count;
  vexil_script = saved;
  ASSERT_EQ(test_frame_count(), 4);
  EXPECT_GT(pixels_off_backdrop(test_frame_page(0), 0), 0) << "object 0 is drawn";
}

TEST(SceneOpening, ScriptIndexStartsAtOneAndWrapsToZero) {
  start_show_for_test();
  ASSERT_NE(vexil_script, nullptr);
  ASSERT_GE(vexil_script->frame_count, 2);
  CameraScript* saved = vexil_script;
  // Frame 0 looks from very far away, so the objects shrink to a pixel or
  // two; frames 1 and 2 are the script's own frame 1.
  CameraFrame frames[3] = {saved->frames[1], saved->frames[1], saved->frames[1]};
  frames[0].px = 1e5f;
  frames[0].py = 0;
  frames[0].pz = 0;
  frames[0].tx = 2e5f;
  frames[0].ty = 0;
  frames[0].tz = 0;
  CameraScript three{3, frames};
  vexil_script = &three;
  run_short_opening();
  vexil_script = saved;
  ASSERT_EQ(test_frame_count(), 4);
  // Script indexes 1, 2, 0, 1.
  EXPECT_GT(pixels_off_backdrop(test_frame_page(0), 0), 1000);
  EXPECT_GT(pixels_off_backdrop(test_frame_page(1), 10), 1000);
  EXPECT_LT(pixels_off_backdrop(test_frame_page(2), 20), 10);
  EXPECT_GT(pixels_off_backdrop(test_frame_page(3), 30), 1000);
}

TEST(SceneOpening, AlreadyAtPosition2ComposesOneFrameAndShowsNone) {
  start_show_for_test();
  SongTimeline t;
  t.hold(2, 5);
  t.install();
  uint64_t draws = demo_rand_draws;
  scene_opening();
  EXPECT_EQ(test_frame_count(), 0);
  EXPECT_EQ(demo_rand_draws - draws, 2u) << "the logo of the one composed frame";
  EXPECT_EQ(palette_of(vga_dac), filled_palette(63));
  int nonzero = 0;
  for (int i = 0; i < PAGE_BYTES; ++i) nonzero += vga_memory[i] != 0;
  EXPECT_EQ(nonzero, 0) << "the cleared screen stays on, turned white";
}

}  // namespace
}  // namespace vexil::testing
