// Scene 8 on the test backend: symbol columns, outline frames and full flash, captions, end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/mesh.h"
#include "common/buffers.h"
#include "common/rand.h"
#include "display/screen.h"
#include "effects/tables.h"
#include "scenes/scenes.h"
#include "support/frames.h"
#include "platform/test_backend.h"

namespace vexil {
namespace {

using testing::Palette;
using testing::SongTimeline;

// Runs scene_radio to its end against scripted song positions, then checks the recorded frames,
// palettes, flicker index and random draws. Expected backgrounds come from columns_over_picture,
// which reads picture_buf and tex_radiosym and is therefore called after the run. The flicker test
// compares the same background with the drawn object to tell outlines from filled faces.
class RadioScene : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_show_for_test();
    white_palette(palette_aux);  // as scene 7 leaves it
  }
};

// The picture with the four symbol strips of frame n over it. Columns A and
// B (x 262) move 2 rows a frame, C and D (x 290) 4 rows; a strip that reaches
// row 200 restarts at -492.
std::vector<uint8_t> columns_over_picture(int frame) {
  // The second strip of each column starts 346 rows up, one strip height, so it follows the first
  // without a gap.
  int rows[4] = {0, -346, 0, -346};
  const int steps[4] = {2, 2, 4, 4};
  const int lefts[4] = {262, 262, 290, 290};
  // Frame 1 shows the starting rows, so frame n has moved n - 1 times.
  for (int i = 1; i < frame; ++i) {
    for (int c = 0; c < 4; ++c) {
      rows[c] += steps[c];
      // Any overshoot is dropped: D goes from 198 to 202 and still restarts at -492.
      if (rows[c] >= 200) rows[c] = -492;
    }
  }
  std::vector<uint8_t> page(picture_buf, picture_buf + PAGE_BYTES);
  for (int c = 0; c < 4; ++c) {
    for (int y = 0; y < 346; ++y) {
      int py = rows[c] + y;
      if (py < 0 || py >= 200) continue;
      for (int x = 0; x < 32; ++x) {
        int px = lefts[c] + x;
        uint8_t s = tex_radiosym[y * 32 + x];
        // Zero is transparent, and the strips at x 290 lose their last two columns at the page
        // edge. They also cover x 290 to 293 of the slower column, so the drawing order counts.
        if (px < 320 && s > 0) page[py * 320 + px] = s;
      }
    }
  }
  return page;
}

TEST_F(RadioScene, SymbolColumnsScrollDownAtTwoSpeedsAndWrap) {
  int saved = radio_set.object_count;
  radio_set.object_count = 0;  // the picture and the columns alone
  SongTimeline t;
  t.hold(12, 360);
  t.hold(18, 1);
  t.install();
  bool returned = testing::run_scene(scene_radio);
  // Restored before the first ASSERT, which would leave the test and keep the set empty for later
  // ones.
  radio_set.object_count = saved;
  ASSERT_TRUE(returned);
  ASSERT_EQ(test_frame_count(), 360);
  int symbols = 0;
  for (int i = 0; i < 32 * 346; ++i) symbols += tex_radiosym[i] != 0;
  ASSERT_GT(symbols, 0);
  // C restarts at -492 on frame 51, A on 101, D on 138 and B on 274.
  for (int n : {1, 2, 50, 51, 52, 100, 101, 102, 137, 138, 273, 274, 360}) {
    std::vector<uint8_t> want = columns_over_picture(n);
    EXPECT_EQ(testing::pixels_differing(test_frame_page(n - 1), want.data()), 0) << "frame " << n;
  }
}

TEST_F(RadioScene, OutlinesOnFlicker28To30AndTheWholeFlashPaletteOn29And30) {
  int i = testing::find_flicker(29);
  ASSERT_GE(i, 0);
  // Starts up to ten entries early, so the flash falls well within the 60 frames.
  flicker_index = i > 10 ? i - 10 : 0;
  int start = flicker_index;
  SongTimeline t;
  t.hold(12, 60);
  t.hold(18, 1);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_radio));
  ASSERT_EQ(test_frame_count(), 60);
  Palette target = testing::palette_of(palette_target);
  int outline_frames = 0, outline_pixels = 0, flashes = 0, filled = 0;
  for (int n = 1; n <= 60; ++n) {
    int f = testing::flicker_of_frame(start, n);
    std::vector<uint8_t> want = columns_over_picture(n);
    int changed = 0;
    bool brightened = testing::only_brightened(test_frame_page(n - 1), want.data(), &changed);
    if (f >= 28) {
      EXPECT_TRUE(brightened) << "frame " << n << " flicker " << f;
      ++outline_frames;
      outline_pixels += changed;
    } else if (changed > 0) {
      ++filled;
    }
    // Entry n holds the upload made after frame n, so the last frame has none recorded.
    if (n == 60) continue;
    Palette want_dac = n == 1 ? testing::filled_palette(63)
                              : testing::scaled(target, testing::flicker_of_frame(start, n - 1));
    // Flicker 28 draws outlines under the ordinary scaled palette; only 29 and up swap in the
    // negative one.
    if (f >= 29) {
      want_dac = testing::palette_of(palette_neg);
      ++flashes;
    }
    EXPECT_EQ(testing::palette_of(test_frame_dac(n)), want_dac) << "upload after frame " << n;
  }
  EXPECT_GT(outline_frames, 0);
  EXPECT_GT(outline_pixels, 0);
  EXPECT_GT(flashes, 0);
  EXPECT_GT(filled, 0);
  EXPECT_EQ(testing::palette_of(vga_dac), testing::filled_palette(63));
  EXPECT_EQ(flicker_index, (start + 60) % 200);
  testing::dump_frames("radio", {1, 15, 30, 45});
}

TEST_F(RadioScene, OneCaptionPerPositionFrom14To17) {
  SongTimeline t;
  t.hold(13, 3);
  for (uint16_t p = 14; p <= 17; ++p) t.hold(p, 4);
  t.hold(18, 1);
  t.install();
  uint64_t draws = demo_rand_draws;
  ASSERT_TRUE(testing::run_scene(scene_radio));
  ASSERT_EQ(test_frame_count(), 19);
  // Four positions of four ticks give 16 caption frames with two draws each; position 13 draws
  // none.
  EXPECT_EQ(demo_rand_draws - draws, 2u * 16u);
  testing::dump_frames("radio_caption", {4, 8, 12, 16});
}

TEST_F(RadioScene, StartingAtPosition18ComposesOneFrameAndNeverShowsIt) {
  int start = flicker_index;
  SongTimeline t;
  t.hold(18, 2);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_radio));
  EXPECT_EQ(test_frame_count(), 0);
  // The end comes before the flicker step as well as before the frame is shown.
  EXPECT_EQ(flicker_index, start);
  EXPECT_EQ(testing::palette_of(vga_dac), testing::filled_palette(63));
}

}  // namespace
}  // namespace vexil
