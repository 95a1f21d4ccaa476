// Scene 11 on the test backend: the two halves and their clips, strip and tunnel, flicker and flashes, the slide-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/gif_writer.h"
#include "assets/mesh.h"
#include "common/files.h"
#include "common/buffers.h"
#include "common/rand.h"
#include "display/primitives.h"
#include "display/screen.h"
#include "effects/tables.h"
#include "render/pipeline.h"
#include "scenes/scenes.h"
#include "support/scene_assets.h"
#include "scenes/scene_split_screen.h"
#include "platform/test_backend.h"

namespace vexil {
namespace {

using testing::Page;
using testing::Palette;
using testing::SongTimeline;

class SplitScreenScene : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_show_for_test();
    blank_palette();  // as scene 10 leaves it
    rand_state_ = demo_rand_state;
    draws_ = demo_rand_draws;
  }
  uint32_t rand_state_ = 0;
  uint64_t draws_ = 0;
};

// Phase 1 until the frame whose test reads position 25 at row 47 (tick
// `split_ticks`), then position 26 for the emergence and the slide.
void timeline(uint16_t position, int split_ticks) {
  SongTimeline t;
  t.hold(position, split_ticks - 1, 1, 0);
  t.hold(25, 1, 1, 40);  // row 41: not yet
  t.hold(25, 5, 1, 46);
  t.hold(26, 400);
  t.install();
}

constexpr int EMERGE = 63;  // blue of entry 0 from 63 down to 0
constexpr int SLIDE = 32;

// The emergence and the slide: the picture under white, entries 0..127
// stepping down; then 32 steps of fade, each moving the picture a row
// down, the last of which ends the scene unseen.
void expect_slide(int first, const testing::Picture& tipze, int emerge = EMERGE) {
  ASSERT_EQ(test_frame_count(), first + emerge + SLIDE - 1);
  for (int i = 1; i < emerge + SLIDE; ++i) {
    const int index = first + i - 1;
    const uint8_t* page = test_frame_page(index);
    const int rows = i > emerge ? i - emerge : 0;
    for (int y = 0; y < 200; ++y) {
      const int src = y < rows ? 0 : y - rows;
      ASSERT_EQ(std::memcmp(page + y * 320, tipze.pixels.data() + src * 320, 320), 0)
          << "slide frame " << i << " row " << y;
    }
    const uint8_t* dac = test_frame_dac(index);
    const int j = i - 1;  // steps taken before this frame's upload
    const int level = j < emerge ? 32 : 32 - (j - emerge + 1);
    for (int k = 0; k < 768; ++k) {
      const int work = k < 384 ? std::max<int>(tipze.palette[k], 63 - std::min(j, emerge)) : 63;
      const int want = i == 1 ? 63 : (work * level) >> 5;
      ASSERT_EQ(dac[k], want) << "slide frame " << i << " component " << k;
    }
  }
}

TEST_F(SplitScreenScene, FadesInUnderFlickerAndFlashesThenSlidesTheSecondPictureDown) {
  timeline(22, 41);
  ASSERT_TRUE(testing::run_scene(scene_split_screen));
  constexpr int SHOWN = 41;  // frame 42 reads row 47 and is not shown
  testing::Picture dual = testing::read_picture("images\\dual.gif");
  testing::Picture neg = testing::read_picture("images\\dnpal.gif");
  testing::Picture tipze = testing::read_picture("images\\tipze.gif");
  testing::Picture fadeaway = testing::read_picture("images\\fadeaway.gif");
  ASSERT_EQ(tipze.palette[2], 0);  // the emergence ends on entry 0's blue

  // Frame n shows the upload of frame n - 1: the flash palette when that
  // frame's flicker value is 28 or more, else the fade of frame n - 2 under
  // frame n - 2's flicker value.
  Palette fade = testing::filled_palette(0);  // palette_aux as set up
  int flashes = 0;
  for (int m = 1; m < SHOWN; ++m) {
    const int flicker = flicker_table[(m - 1) % 200];
    const Palette want = flicker >= 28 ? neg.palette : fade;
    flashes += flicker >= 28;
    ASSERT_EQ(testing::palette_of(test_frame_dac(m)), want) << "frame " << m + 1;
    fade = testing::scaled(testing::scaled(dual.palette, std::min(2 * (m - 1), 30)), flicker);
  }
  EXPECT_GT(flashes, 0);
  expect_slide(SHOWN, tipze);

  EXPECT_EQ(testing::palette_of(vga_dac), testing::filled_palette(0));
  EXPECT_EQ(clip_right, 160);
  EXPECT_EQ(testing::page_of(picture_buf), fadeaway.pixels);
  EXPECT_EQ(testing::palette_of(palette_target), fadeaway.palette);
  EXPECT_EQ(flicker_index, SHOWN);
  EXPECT_EQ(wobble_phase_x, (6 * (SHOWN + 1)) & 255);
  EXPECT_EQ(wobble_phase_y, (8 * (SHOWN + 1)) & 255);
  EXPECT_EQ(demo_rand_draws - draws_, 2u * (SHOWN + 1));
  testing::dump_frames("split", {5, 17, 30, 40, 70, 110, 130});
}

TEST_F(SplitScreenScene, PastPosition22ThePaletteStaysBlackButForFlashFrames) {
  timeline(23, 30);
  ASSERT_TRUE(testing::run_scene(scene_split_screen));
  testing::Picture neg = testing::read_picture("images\\dnpal.gif");
  int flashes = 0;
  for (int m = 1; m < 30; ++m) {
    const bool flash = flicker_table[(m - 1) % 200] >= 28;
    flashes += flash;
    ASSERT_EQ(testing::palette_of(test_frame_dac(m)), flash ? neg.palette : testing::filled_palette(0))
        << "frame " << m + 1;
  }
  EXPECT_GT(flashes, 0);
  expect_slide(30, testing::read_picture("images\\tipze.gif"));
}

// The emergence ends when the blue of entry 0 comes down to the picture's
// own; a picture that keeps some blue there still fades, slides and ends.
TEST_F(SplitScreenScene, ASecondPictureWithBlueInEntry0StillSlidesAndEnds) {
  std::string dir = testing::make_temp_dir("tipze");
  std::string images = dir + "/images";
  ASSERT_EQ(std::system(("mkdir -p '" + images + "'").c_str()), 0);
  testing::Picture tipze;
  tipze.pixels.resize(PAGE_BYTES);
  for (int i = 0; i < PAGE_BYTES; ++i) tipze.pixels[i] = static_cast<uint8_t>((i / 320 + i % 320) % 200);
  for (int k = 0; k < 768; ++k) tipze.palette[k] = static_cast<uint8_t>((k * 7) % 64);
  tipze.palette[2] = 5;
  ASSERT_EQ(tools::write_gif((images + "/tipze.gif").c_str(), tipze.pixels.data(), 320, 200, tipze.palette.data()), 0);
  // The other pictures are missing from this folder: their loads fail and
  // leave the buffers as they were.
  std::string saved = data_dir();
  set_data_dir(dir.c_str());
  timeline(22, 20);
  const bool returned = testing::run_scene(scene_split_screen, 2000);
  set_data_dir(saved.c_str());
  ASSERT_TRUE(returned);
  expect_slide(20, tipze, 63 - 5);
}

// With no object, every frame is the picture with the tunnel in its
// colour-127 pixels of the left half, the strip twice on the right and the
// caption at its jittered place.
TEST_F(SplitScreenScene, TunnelStripAndCaptionMoveAsTheFramesGo) {
  testing::CraftedSet none;
  none.install(&dual_set);
  timeline(22, 60);
  ASSERT_TRUE(testing::run_scene(scene_split_screen));
  testing::Picture dual = testing::read_picture("images\\dual.gif");
  testing::Picture bits = testing::read_picture("images\\bits.gif");
  testing::RandReplay rand{rand_state_};
  int s1 = 0, s2 = 200, keyed = 0;
  for (int n = 1; n <= 60; ++n) {
    Page want = dual.pixels;
    tunnel_left_keyed(10 * (n - 1), 8 * (n - 1), tunnel_angle, tunnel_depth, 127, tex_bittun, want.data());
    blit_keyed(want.data(), s1, 160, bits.pixels.data(), 160, 200, 0, 320, 0, 200, 0);
    blit_keyed(want.data(), s2, 160, bits.pixels.data(), 160, 200, 0, 320, 0, 200, 0);
    const int x = 245 - rand.next() % 10;
    const int y = 180 - rand.next() % 10;
    blit_keyed(want.data(), y, x, credits_buf_b + 24000, 72, 25, 0, 320, 0, 200, 0);
    ASSERT_EQ(testing::page_of(test_frame_page(n - 1)), want) << "frame " << n;
    // The strips stay 200 rows apart, moving up 4 rows a frame.
    s1 -= 4;
    if (s1 == -200) s1 = 200;
    s2 -= 4;
    if (s2 == -200) s2 = 200;
    ASSERT_EQ((s2 - s1 + 400) % 400, 200);
  }
  for (int i = 0; i < PAGE_BYTES; ++i) keyed += dual.pixels[i] == 127 && i % 320 < 160;
  EXPECT_GT(keyed, 1000);  // the picture does have tunnel pixels on the left
}

// Two faces on the first frame (no turn, size 1): one turned away in the
// right half, one turned to the viewer across the split. Against the same
// frame with no object: the filled face appears only up to column 160, the
// lines only from column 160 on, and the face turned away gives its edges
// b-c and c-a but not a-b.
TEST_F(SplitScreenScene, HalvesAreCutAtColumn160AndBackFacesGiveTwoEdges) {
  SongTimeline t;
  t.hold(0, 1);
  t.hold(25, 1, 1, 46);
  t.hold(26, 400);
  testing::CraftedSet set;
  set.add_object({{20, -30, 0}, {60, -30, 0}, {20, 10, 0}, {-60, 20, 0}, {-60, 60, 0}, {40, 20, 0}},
                 {{0, 1, 2}, {3, 4, 5}});
  const testing::FirstFrames frames =
      testing::first_frames_with_and_without(scene_split_screen, &dual_set, &set, t, [this] { SetUp(); });
  const Page& with_faces = frames.with_objects;
  const Page& without = frames.without;
  const int cx = 160 - wobble_table_x[6];
  const int cy = 100 - wobble_table_y[8];
  ASSERT_GE(cx + 20, 161);  // the back face lies wholly in the right half
  const uint8_t texel = tex_bittxt[127 * 256 + 127];
  auto brightened = [&](int x, int y) {
    const int b = without[y * 320 + x];
    return with_faces[y * 320 + x] == (b < 236 ? b + 20 : 255);
  };
  // The front face: x >= cx - 60, y >= cy + 20, below the line b-c.
  auto inside_front = [&](int x, int y, double margin) {
    return x >= cx - 60 + margin && y >= cy + 20 + margin &&
           (x - (cx - 60)) / 100.0 + (y - (cy + 20)) / 40.0 <= 1.0 - margin / 40.0;
  };
  int filled = 0, lit = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int i = y * 320 + x;
      if (inside_front(x, y, 2) && x <= 158) {
        ASSERT_EQ(with_faces[i], texel) << x << "," << y;
      }
      if (with_faces[i] == without[i]) continue;
      if (x < 160) {
        ASSERT_TRUE(inside_front(x, y, -1.5)) << x << "," << y;
        ASSERT_EQ(with_faces[i], texel) << x << "," << y;
        ++filled;
      } else if (x > 160) {
        // Where two edges cross or meet the pixel is brightened twice.
        const int d = with_faces[i] - without[i];
        ASSERT_TRUE(with_faces[i] == 255 || (d > 0 && d % 20 == 0)) << x << "," << y;
        ++lit;
      }
    }
  }
  EXPECT_GT(filled, 1000);
  EXPECT_GT(lit, 100);
  // Right of the split the front face is not filled, only outlined.
  EXPECT_EQ(with_faces[(cy + 24) * 320 + 170], without[(cy + 24) * 320 + 170]);
  // The back face: a-b (the top edge) untouched, c-a and b-c brightened,
  // and no fill inside.
  EXPECT_EQ(with_faces[(cy - 30) * 320 + cx + 40], without[(cy - 30) * 320 + cx + 40]);
  EXPECT_TRUE(brightened(cx + 20, cy - 10));
  EXPECT_TRUE(brightened(cx + 40, cy - 10));
  EXPECT_EQ(with_faces[(cy - 20) * 320 + cx + 30], without[(cy - 20) * 320 + cx + 30]);
  // The front face's own edges c-a and b-c show right of the split.
  EXPECT_TRUE(brightened(cx + 30, cy + 20));
}

// Corners on the camera plane (z + 256 = 0 on the first frame) project to
// infinite or undefined screen points; the fill and the lines clip them
// and the frame is still made and shown.
TEST_F(SplitScreenScene, CornersOnTheCameraPlaneAreClippedLikeAnyOther) {
  testing::CraftedSet set;
  set.add_object({{0, 0, -256}, {10, 5, -256}, {-30, 40, -255.999f}, {50, -20, 0}, {-2e9f, 3e9f, 0}},
                 {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {4, 0, 3}, {3, 4, 1}});
  set.install(&dual_set);
  timeline(22, 30);
  ASSERT_TRUE(testing::run_scene(scene_split_screen));
  EXPECT_EQ(test_frame_count(), 30 + EMERGE + SLIDE - 1);
}

}  // namespace
}  // namespace vexil
