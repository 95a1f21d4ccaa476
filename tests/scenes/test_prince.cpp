// Scene 5 on the test backend: fades, wireframe and negative flicker, mask scroll, captions, end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/camera.h"
#include "assets/mesh.h"
#include "assets/table.h"
#include "common/buffers.h"
#include "common/rand.h"
#include "display/screen.h"
#include "display/shade.h"
#include "effects/tables.h"
#include "render/pipeline.h"
#include "scenes/scenes.h"
#include "support/frames.h"
#include "platform/test_backend.h"

namespace vexil {
namespace {

using testing::Palette;
using testing::SongTimeline;

class PrinceScene : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_show_for_test();
    // As scenes 3 and 4 leave it: palette_aux white, the screen black.
    std::memset(palette_aux, 63, PALETTE_BYTES);
    blank_palette();
  }
  // Starts the flicker a few frames before its first value of 30.
  int start_flicker_near_30() {
    int i = testing::find_flicker(30);
    EXPECT_GE(i, 0);
    flicker_index = i > 4 ? i - 4 : 0;
    return flicker_index;
  }
};

// The mask rows of frame n: both copies scroll up 2 rows a frame, and a copy
// that reaches -300 comes back at 300.
void mask_rows(int frame, int* first, int* second) {
  *first = 0;
  *second = 300;
  for (int i = 1; i < frame; ++i) {
    *first -= 2;
    *second -= 2;
    if (*first == -300) *first = 300;
    if (*second == -300) *second = 300;
  }
}

std::vector<uint8_t> darkened_picture(int frame) {
  std::vector<uint8_t> page(picture_buf, picture_buf + PAGE_BYTES);
  int first, second;
  mask_rows(frame, &first, &second);
  for (int row : {first, second}) {
    for (int y = 0; y < 300; ++y) {
      int py = row + y;
      if (py < 0 || py >= 200) continue;
      for (int x = 0; x < 172; ++x) {
        if (scratch_buf_a[y * 172 + x] == 0) continue;
        uint8_t& p = page[py * 320 + x];
        p = light_table[p * 256 + 200];
      }
    }
  }
  return page;
}

// The palette uploaded after frame n is what the end of frame n - 1 computed,
// unless frame n itself flickered to 30 and put up the negative palette.
Palette expected_upload(int start, int frame, int work_level, const Palette& target) {
  if (testing::flicker_of_frame(start, frame) >= 30) return testing::palette_of(palette_neg);
  return testing::scaled(testing::scaled(target, work_level), testing::flicker_of_frame(start, frame - 1));
}

TEST_F(PrinceScene, FadeInCaptionsFadeOutAndEnd) {
  int start = flicker_index;
  SongTimeline t;
  t.hold(6, 40);
  t.hold(7, 4);
  t.hold(8, 4);
  t.hold(9, 30, 1, 20);  // rows 21..50, one a tick: row 33 from tick 60 on
  t.hold(10, 3);
  t.install();
  uint64_t draws = demo_rand_draws;
  ASSERT_TRUE(testing::run_scene(scene_prince));
  testing::dump_frames("prince", {1, 20, 45, 52, 70});

  // The end test reads the position after each tick: frame 78 reads 10.
  ASSERT_EQ(test_frame_count(), 78);
  Palette target = testing::palette_of(palette_target);

  // Frame 1 is shown under what palette_aux held; the negative flash aside.
  Palette first = testing::palette_of(test_frame_dac(1));
  if (testing::flicker_of_frame(start, 1) >= 30) {
    EXPECT_EQ(first, testing::palette_of(palette_neg));
  } else {
    EXPECT_EQ(first, testing::filled_palette(63));
  }
  // The work level each later upload was made from: 0..31 rising, held at 31,
  // then from the first row above 32 (after frame 60) 32, 30, ..., 2, held.
  for (int n = 2; n <= 77; ++n) {
    int level;
    if (n <= 33) level = n - 2;
    else if (n <= 61) level = 31;
    else if (n <= 76) level = 32 - 2 * (n - 61);
    else level = 2;
    EXPECT_EQ(testing::palette_of(test_frame_dac(n)), expected_upload(start, n, level, target))
        << "upload after frame " << n;
  }
  EXPECT_EQ(testing::palette_of(vga_dac), testing::filled_palette(0));  // blank_palette at the end

  // Captions on positions 7, 8 and 9: frames 41..78 each draw two numbers.
  EXPECT_EQ(demo_rand_draws - draws, 2u * 38u);
  EXPECT_EQ(flicker_index, (start + 77) % 200);  // the last frame returns before it
  EXPECT_EQ(clip_right, 319);
}

TEST_F(PrinceScene, WireframeOn28And29AndNegativePaletteOn30) {
  int start = start_flicker_near_30();
  SongTimeline t;
  t.hold(6, 60);
  t.hold(10, 1);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_prince));
  ASSERT_EQ(test_frame_count(), 60);
  int wire_frames = 0, wire_pixels = 0, filled_frames = 0, negatives = 0;
  for (int n = 1; n <= 60; ++n) {
    int f = testing::flicker_of_frame(start, n);
    const uint8_t* page = test_frame_page(n - 1);
    std::vector<uint8_t> background = darkened_picture(n);
    int changed = 0;
    bool brightened = testing::only_brightened(page, background.data(), &changed);
    if (f >= 28) {
      EXPECT_TRUE(brightened) << "frame " << n << " flicker " << f;
      ++wire_frames;
      wire_pixels += changed;
    } else if (changed > 0) {
      ++filled_frames;
    }
    if (f >= 30 && n < 60) {
      EXPECT_EQ(testing::palette_of(test_frame_dac(n)), testing::palette_of(palette_neg))
          << "frame " << n;
      ++negatives;
    }
  }
  EXPECT_GT(wire_frames, 0);
  EXPECT_GT(wire_pixels, 0);  // the figure is in view
  EXPECT_GT(filled_frames, 0);
  EXPECT_GT(negatives, 0);
}

TEST_F(PrinceScene, MaskScrollsUpTwoRowsAFrameAndWrapsAt300) {
  int saved = prince_set.object_count;
  prince_set.object_count = 0;  // the backdrop alone
  SongTimeline t;
  t.hold(6, 160);
  t.hold(10, 1);
  t.install();
  bool returned = testing::run_scene(scene_prince);
  prince_set.object_count = saved;
  ASSERT_TRUE(returned);
  ASSERT_EQ(test_frame_count(), 160);
  int mask_pixels = 0;
  for (int i = 0; i < 172 * 300; ++i) mask_pixels += scratch_buf_a[i] != 0;
  ASSERT_GT(mask_pixels, 0);
  for (int n : {1, 2, 3, 75, 149, 150, 151, 152, 160}) {
    std::vector<uint8_t> expected = darkened_picture(n);
    EXPECT_EQ(testing::pixels_differing(test_frame_page(n - 1), expected.data()), 0)
        << "frame " << n;
  }
}

TEST_F(PrinceScene, FadeOutBeforeTheFadeInEndsGoesDownFromWhereItStands) {
  int start = flicker_index;
  SongTimeline t;
  t.hold(8, 10);
  t.hold(9, 20, 1, 40);
  t.hold(10, 1);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_prince));
  ASSERT_EQ(test_frame_count(), 30);
  Palette target = testing::palette_of(palette_target);
  // Fade-in levels 0..8 after frames 1..9, then 9, 7, 5, 3, 1 and held at 1.
  const int levels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 7, 5, 3, 1, 1, 1};
  for (int n = 2; n <= 29; ++n) {
    int level = n - 2 < 16 ? levels[n - 2] : 1;
    EXPECT_EQ(testing::palette_of(test_frame_dac(n)), expected_upload(start, n, level, target))
        << "upload after frame " << n;
  }
}

TEST_F(PrinceScene, StartingAtPosition10ShowsExactlyOneFrame) {
  SongTimeline t;
  t.hold(10, 5);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_prince));
  EXPECT_EQ(test_frame_count(), 1);
  EXPECT_EQ(testing::palette_of(vga_dac), testing::filled_palette(0));
}

TEST_F(PrinceScene, ScriptsOfOneFrameOrNoneStayInsideTheScript) {
  ASSERT_NE(prince_script, nullptr);
  int saved = prince_script->frame_count;
  ASSERT_GE(saved, 2);
  // One frame: the first composed frame (index 1) uses frame 0 as well.
  prince_script->frame_count = 1;
  SongTimeline t;
  t.hold(6, 6);
  t.hold(10, 1);
  t.install();
  bool one = testing::run_scene(scene_prince);
  std::vector<uint8_t> first(test_frame_page(0), test_frame_page(0) + PAGE_BYTES);
  std::vector<uint8_t> second(test_frame_page(1), test_frame_page(1) + PAGE_BYTES);
  // No frames: no camera, so no figure; the backdrop still scrolls.
  testing::start_show_for_test();
  prince_script->frame_count = 0;
  t.install();
  bool none = testing::run_scene(scene_prince);
  prince_script->frame_count = saved;
  ASSERT_TRUE(one);
  ASSERT_TRUE(none);
  EXPECT_GT(testing::pixels_differing(first.data(), darkened_picture(1).data()), 0);
  EXPECT_GT(testing::pixels_differing(second.data(), darkened_picture(2).data()), 0);
  for (int n = 1; n <= 6; ++n)
    EXPECT_EQ(testing::pixels_differing(test_frame_page(n - 1), darkened_picture(n).data()), 0) << n;
}

TEST_F(PrinceScene, ObjectsPastTheThirdAreNotDrawn) {
  ASSERT_EQ(prince_set.object_count, 3);
  MeshSet saved = prince_set;
  // A fourth object: object 1 moved aside, in arrays of its own.
  const Mesh& one = saved.objects[1];
  std::vector<Vertex> verts(one.vertices, one.vertices + one.vertex_count);
  for (Vertex& v : verts) v.x += 5.0f;
  std::vector<Face> faces(one.faces, one.faces + one.face_count);
  std::vector<Mesh> four(saved.objects, saved.objects + 3);
  four.push_back(Mesh{faces.data(), verts.data(), one.face_count, one.vertex_count});
  SongTimeline t;
  t.hold(6, 8);
  t.hold(10, 1);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_prince));
  std::vector<std::vector<uint8_t>> three_pages;
  for (int i = 0; i < test_frame_count(); ++i)
    three_pages.emplace_back(test_frame_page(i), test_frame_page(i) + PAGE_BYTES);
  testing::start_show_for_test();
  prince_set.objects = four.data();
  prince_set.object_count = 4;
  t.install();
  bool returned = testing::run_scene(scene_prince);
  prince_set = saved;
  ASSERT_TRUE(returned);
  ASSERT_EQ(test_frame_count(), static_cast<int>(three_pages.size()));
  for (int i = 0; i < test_frame_count(); ++i)
    EXPECT_EQ(testing::pixels_differing(test_frame_page(i), three_pages[i].data()), 0) << i;
}

}  // namespace
}  // namespace vexil
