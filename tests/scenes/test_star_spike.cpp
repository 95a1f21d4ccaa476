// Scenes 2 and 3 on the test backend: animations, captions, negative flashes, credits and ends.
#include <gtest/gtest.h>

#include "assets/gif.h"
#include "common/buffers.h"
#include "common/rand.h"
#include "display/screen.h"
#include "effects/tables.h"
#include "scenes/scenes.h"
#include "support/scene_harness.h"
#include "support/frames.h"
#include "platform/test_backend.h"

namespace vexil::testing {
namespace {

// Callers pass a running count without wrapping it themselves: start 150 plus frame 60 reads entry
// 10.
int flicker_at(int index) { return flicker_table[index % 200]; }

// What the next two scenes find: the white palette_aux scene 1 leaves.
void enter_after_white_end(int start_flicker) {
  white_palette(palette_aux);
  // Each test picks the starting index, and its expected flicker values are counted on from there.
  flicker_index = start_flicker;
}

Palette with_negative_half(Palette p) {
  // 384 bytes are 128 colours of three components, so entries 0..127 turn negative and 128..255
  // keep the caller's values.
  std::memcpy(p.data(), palette_neg, 384);
  return p;
}

// Counts the sprite's opaque pixels that the page does not show at (left, top).
int sprite_mismatches(const uint8_t* page, const uint8_t* sprite, int w, int h, int left, int top,
                      int* opaque) {
  int bad = 0;
  *opaque = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t s = sprite[y * w + x];
      int px = left + x, py = top + y;
      // Colour 0 is transparent and parts off the page cannot be seen, so neither counts as opaque
      // or as a mismatch. Callers check that the opaque count is above 0, since a blank sprite
      // would otherwise pass with no mismatches.
      if (s == 0 || px < 0 || px >= 320 || py < 0 || py >= 200) continue;
      ++*opaque;
      if (page[py * 320 + px] != s) ++bad;
    }
  return bad;
}

// ---- scene 2 -----------------------------------------------------------------

constexpr int STAR_FRAMES = 80;
constexpr int STAR_FLICKER_START = 150;  // the index runs on over the wrap at 200

// Constructing this plays the whole scene; the tests then read the recorded frames and the globals
// it leaves behind.
struct StarRun {
  uint32_t rand_state_before = 0;
  uint64_t rand_draws_before = 0;
  StarRun() {
    start_show_for_test();
    SongTimeline t;
    t.hold(2, STAR_FRAMES);
    t.hold(3, 5);
    t.install();
    enter_after_white_end(STAR_FLICKER_START);
    // Taken after all the setup and just before the scene, so that a replay from this state yields
    // the scene's own numbers from the first one on.
    rand_state_before = demo_rand_state;
    rand_draws_before = demo_rand_draws;
    scene_star();
  }
};

TEST(SceneStar, PalettesFlickerAndHalfNegativeFlash) {
  StarRun run;
  ASSERT_EQ(test_frame_count(), STAR_FRAMES);
  Palette target = palette_of(palette_target);
  int negatives = 0;
  // The upload made in frame k shows up in the recording of frame k + 1, so the last frame's
  // upload has no recording to compare.
  for (int k = 0; k + 1 < STAR_FRAMES; ++k) {
    int f = flicker_at(STAR_FLICKER_START + k);
    // The fade lags one frame behind the flash: at k = 1 the colours are scaled by the flicker of
    // index 150, while the flash is decided by index 151. Frame 0 still uploads the white that was
    // there on entry.
    Palette want = k == 0 ? filled_palette(63) : scaled(target, flicker_at(STAR_FLICKER_START + k - 1));
    if (f >= 30) {
      want = with_negative_half(want);
      ++negatives;
    }
    EXPECT_EQ(recorded_dac(k + 1), want) << "frame " << k << " flicker " << f;
  }
  EXPECT_GT(negatives, 0);
  EXPECT_EQ(palette_of(vga_dac), filled_palette(63));
  EXPECT_EQ(palette_of(palette_aux), filled_palette(63));
  // The index moves one step less than the number of frames shown: 150 + 79 = 229 wraps to 29.
  EXPECT_EQ(flicker_index, (STAR_FLICKER_START + STAR_FRAMES - 1) % 200);
}

TEST(SceneStar, BackAndForthAnimationUnderTheOverlay) {
  StarRun run;
  ASSERT_EQ(test_frame_count(), STAR_FRAMES);
  // Left of the star, above and below the caption, where the overlay is clear.
  std::vector<int> region;
  for (int y = 0; y < 200; ++y) {
    // The caption's top row is 75 less a jitter of 0..9 and it is 60 rows high, so it stays within
    // rows 66..134, inside the band left out here.
    if (y >= 60 && y < 141) continue;
    for (int x = 0; x < 150; ++x)
      if (picture_buf[y * 320 + x] == 0) region.push_back(y * 320 + x);
  }
  ASSERT_GT(region.size(), 100u);
  for (int k = 0; k < STAR_FRAMES; ++k) {
    int step = (k / 3) % 24;  // 72 frames a cycle: play00..play12..play01
    // Steps past 12 run backwards: frame 36 shows play12, frame 39 is step 13 and shows play11,
    // frame 69 shows play01, and frame 72 starts again at play00.
    int shown = step <= 12 ? step : 24 - step;
    const uint8_t* page = test_frame_page(k);
    int bad = 0;
    for (int i : region) bad += page[i] != play_frames[shown][i];
    EXPECT_EQ(bad, 0) << "frame " << k << " should show play" << shown;
  }
}

TEST(SceneStar, ShakingCaptionEveryFrame) {
  StarRun run;
  ASSERT_EQ(test_frame_count(), STAR_FRAMES);
  EXPECT_EQ(demo_rand_draws - run.rand_draws_before, 2u * STAR_FRAMES);
  RandReplay replay{run.rand_state_before};
  for (int k = 0; k < STAR_FRAMES; ++k) {
    int32_t r1 = replay.next();
    int32_t r2 = replay.next();
    // The first number of each pair moves the caption sideways and the second moves it vertically;
    // swapping them would put the sprite in the wrong place. The left edge can go down to -4,
    // where part of the sprite is cut off.
    int opaque = 0;
    int bad = sprite_mismatches(test_frame_page(k), scratch_buf_b, 140, 60, 5 - r1 % 10,
                                75 - r2 % 10, &opaque);
    ASSERT_GT(opaque, 0);
    EXPECT_EQ(bad, 0) << "frame " << k;
  }
  dump_frames("star", {0, 6, 20, 35, 40, 78});
}

TEST(SceneStar, AlreadyAtPosition3ShowsOneWhiteFrame) {
  start_show_for_test();
  SongTimeline t;
  t.hold(3, 5);
  t.install();
  enter_after_white_end(10);
  scene_star();
  // The end is found only after a frame has been shown, so even a late start gives one frame, and
  // the flicker index does not move.
  EXPECT_EQ(test_frame_count(), 1);
  EXPECT_EQ(palette_of(vga_dac), filled_palette(63));
  EXPECT_EQ(flicker_index, 10);
}

// ---- scene 3 -----------------------------------------------------------------

constexpr int SPIKE_P2 = 10, SPIKE_P3 = 30, SPIKE_P4 = 30;
constexpr int SPIKE_P5_START = SPIKE_P2 + SPIKE_P3 + SPIKE_P4;
// This comes to 70 + 31 = 101 shown frames. One more is composed, but it meets the end condition
// and is dropped.
constexpr int SPIKE_SHOWN = SPIKE_P5_START + 31;  // row 32 arrives 31 ticks into position 5

struct SpikeRun {
  uint32_t rand_state_before = 0;
  uint64_t rand_draws_before = 0;
  std::vector<uint16_t> positions;
  Palette pal[3];
  SpikeRun() {
    start_show_for_test();
    SongTimeline t;
    t.hold(2, SPIKE_P2);
    t.hold(3, SPIKE_P3);
    t.hold(4, SPIKE_P4);
    t.hold(5, 60, 1);
    t.install();
    // One entry per tick, so positions[k] is the song position that frame k was composed at.
    positions = t.positions;
    enter_after_white_end(0);
    rand_state_before = demo_rand_state;
    rand_draws_before = demo_rand_draws;
    scene_spike();
    const char* names[3] = {"images\\zorpal.gif", "images\\rorpal.gif", "images\\infpal.gif"};
    for (int i = 0; i < 3; ++i) {
      // The palettes are read from the files again, so the expected colours do not depend on what
      // the scene left in its buffers.
      pal[i] = filled_palette(0);
      load_gif(names[i], 0, nullptr, pal[i].data(), nullptr, nullptr, 0);
    }
  }
  // Inside this struct the name hides the free palette_of that takes a buffer. Position 2 shares
  // the first palette with position 3.
  const Palette& palette_of(int position) const {
    return position == 4 ? pal[1] : position == 5 ? pal[2] : pal[0];
  }
};

TEST(SceneSpike, CreditsPalettesPerPosition) {
  SpikeRun run;
  ASSERT_EQ(test_frame_count(), SPIKE_SHOWN);
  // If two of the palettes were equal, a scene that picked the wrong one would go unnoticed.
  EXPECT_NE(run.pal[0], run.pal[1]);
  EXPECT_NE(run.pal[1], run.pal[2]);
  for (int k = 0; k + 1 < SPIKE_SHOWN; ++k) {
    // Position and flicker both come from the frame before: position 4 begins at frame 40, is used
    // for the upload of frame 41 and is seen in the recording of frame 42.
    Palette want = k == 0 ? filled_palette(63) : scaled(run.palette_of(run.positions[k - 1]), flicker_at(k - 1));
    if (flicker_at(k) >= 30) want = with_negative_half(want);
    EXPECT_EQ(recorded_dac(k + 1), want) << "frame " << k;
  }
  EXPECT_EQ(palette_of(palette_target), run.pal[2]);
  EXPECT_EQ(palette_of(vga_dac), filled_palette(63));
  EXPECT_EQ(palette_of(palette_aux), filled_palette(63));
  // The dropped frame never reaches the screen, which still holds the last one shown.
  EXPECT_TRUE(page_equals(vga_memory, test_frame_page(SPIKE_SHOWN - 1)));
  EXPECT_EQ(flicker_index, SPIKE_SHOWN);
}

TEST(SceneSpike, ShakingCaptionOfEachPosition) {
  SpikeRun run;
  ASSERT_EQ(test_frame_count(), SPIKE_SHOWN);
  // Positions 3 to 5 draw a caption in every composed frame, the dropped one too.
  EXPECT_EQ(demo_rand_draws - run.rand_draws_before, 2u * (SPIKE_SHOWN + 1 - SPIKE_P2));
  // Position 2 draws no random numbers, so the replay's first pair belongs to frame 10.
  RandReplay replay{run.rand_state_before};
  for (int k = SPIKE_P2; k < SPIKE_SHOWN; ++k) {
    int32_t r1 = replay.next();
    int32_t r2 = replay.next();
    int p = run.positions[k];
    // The captions are 300x80, so the second one in credits_buf_a starts 300 * 80 = 24000 bytes
    // in.
    const uint8_t* caption = p == 3 ? credits_buf_a : p == 4 ? credits_buf_a + 24000 : credits_buf_b;
    int opaque = 0;
    int bad = sprite_mismatches(test_frame_page(k), caption, 300, 80, 15 - r1 % 10, 65 - r2 % 10,
                                &opaque);
    ASSERT_GT(opaque, 0);
    EXPECT_EQ(bad, 0) << "frame " << k << " position " << p;
  }
  dump_frames("spike", {0, 5, SPIKE_P2, SPIKE_P2 + SPIKE_P3, SPIKE_P5_START, SPIKE_SHOWN - 1});
}

TEST(SceneSpike, AnimationAndScrollingStripOverAWholeStripLoop) {
  start_show_for_test();
  constexpr int FRAMES = 250;  // past the 244 frames of the strip's loop
  SongTimeline t;
  // The song stays at position 2, where no caption is drawn, so nothing covers the animation in
  // the columns compared below.
  t.hold(2, FRAMES);
  t.hold(5, 5, 1, 40);
  t.install();
  enter_after_white_end(0);
  scene_spike();
  ASSERT_EQ(test_frame_count(), FRAMES);
  int rows[2] = {0, 244};
  for (int k = 0; k < FRAMES; ++k) {
    const uint8_t* page = test_frame_page(k);
    const uint8_t* clip = clip_frames[(k / 3) % 6];  // always forward, 18 frames a cycle
    int bad = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 160; x < 276; ++x) bad += page[y * 320 + x] != clip[y * 320 + x];
    EXPECT_EQ(bad, 0) << "frame " << k;
    // Two copies of the 32x244 strip, 244 rows apart, 2 rows up a frame.
    int wrong = 0, opaque = 0;
    for (int copy = 0; copy < 2; ++copy) {
      int o = 0;
      wrong += sprite_mismatches(page, tex_symbols, 32, 244, 280, rows[copy], &o);
      opaque += o;
      rows[copy] -= 2;
      // At -244 the copy lies wholly above the page and at 244 wholly below it, so the jump is not
      // seen. The first copy jumps after 122 frames and the second after 244.
      if (rows[copy] == -244) rows[copy] = 244;
    }
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(wrong, 0) << "strip in frame " << k;
  }
}

TEST(SceneSpike, EndNeedsPositionAbove4AndRowAbove31) {
  start_show_for_test();
  SongTimeline t;
  t.hold(6, 20, 6);      // rows 1..4: position 6 alone does not end it
  t.hold(6, 10, 1, 40);  // row 41
  t.install();
  enter_after_white_end(0);
  uint64_t draws = demo_rand_draws;
  scene_spike();
  // The frame composed when row 41 arrives is not shown, which leaves exactly the 20 ticks before
  // it.
  EXPECT_EQ(test_frame_count(), 20);
  EXPECT_EQ(demo_rand_draws - draws, 0u) << "no credits at position 6";
  EXPECT_EQ(palette_of(vga_dac), filled_palette(63));
}

TEST(SceneSpike, StartingPastTheEndShowsNothing) {
  start_show_for_test();
  SongTimeline t;
  t.hold(5, 5, 1, 40);
  t.install();
  enter_after_white_end(0);
  scene_spike();
  // Unlike scene 2, this scene tests for its end before showing the frame, so a late start shows
  // none and leaves the flicker index at 0.
  EXPECT_EQ(test_frame_count(), 0);
  EXPECT_EQ(palette_of(vga_dac), filled_palette(63));
  EXPECT_EQ(flicker_index, 0);
}

}  // namespace
}  // namespace vexil::testing
