// Scene 6 on the test backend: beat rows and red flash, fade-in, unclamped brain scale, star swing, end.
#include <gtest/gtest.h>

#include <cmath>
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

class BrainScene : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_show_for_test();
    std::memset(palette_aux, 63, PALETTE_BYTES);
    blank_palette();
  }
};

bool beat_row(int row) { return row % 8 == 0 && row <= 56; }

TEST_F(BrainScene, BeatRowsFlashColourZeroRedOverTheFadeIn) {
  int start = flicker_index;
  SongTimeline t;
  // Rows 7, 7, 8, 8, 9, 9, ...: the row word is tested once a frame.
  t.hold(5, 60, 2, 6);
  t.hold(12, 1);
  t.install();
  const std::vector<uint16_t> rows = t.rows;
  ASSERT_TRUE(testing::run_scene(scene_brain));
  // The end test comes before the frame is shown: frame 61 is dropped.
  ASSERT_EQ(test_frame_count(), 60);
  Palette target = testing::palette_of(palette_target);
  int flashes = 0;
  for (int n = 1; n < 60; ++n) {
    Palette shown = testing::palette_of(test_frame_dac(n));  // uploaded after frame n
    // What the end of frame n - 1 computed: fade level n - 2, held at 31.
    Palette want = n == 1 ? testing::filled_palette(0)
                          : testing::scaled(testing::scaled(target, n - 2 < 31 ? n - 2 : 31),
                                            testing::flicker_of_frame(start, n - 1));
    if (testing::flicker_of_frame(start, n) >= 30) std::memcpy(want.data(), palette_neg, 384);
    // Frame n reads the row word of tick n - 1.
    if (beat_row(rows[n - 1])) {
      want[0] = 63;
      want[1] = 0;
      want[2] = 0;
      ++flashes;
    }
    EXPECT_EQ(shown, want) << "upload after frame " << n << " row " << rows[n - 1];
  }
  EXPECT_EQ(flashes, 8);  // rows 8, 16 and 24 for two frames each, and row 32 twice
  // The first two frames are black but for the flashes.
  Palette second = testing::palette_of(test_frame_dac(2));
  second[0] = second[1] = second[2] = 0;
  if (testing::flicker_of_frame(start, 2) < 30) {
    EXPECT_EQ(second, testing::filled_palette(0));
  }
  // The scene ends on white, and leaves the fade at 31/32.
  EXPECT_EQ(testing::palette_of(vga_dac), testing::filled_palette(63));
  EXPECT_EQ(testing::palette_of(palette_work), testing::scaled(target, 31));
}

// The scale of the last composed frame, read back from a vertex's
// projection: sy - 100 = y * scale * 256 / (depth + 256).
double scale_from_projection(const Vertex& v) {
  return (static_cast<double>(v.sy) - 100.0) * (static_cast<double>(v.depth) + 256.0) /
         (256.0 * static_cast<double>(v.y));
}

const Vertex* vertex_with_largest_y(const Mesh& mesh) {
  const Vertex* best = nullptr;
  for (int i = 0; i < mesh.vertex_count; ++i)
    if (best == nullptr || std::fabs(mesh.vertices[i].y) > std::fabs(best->y)) best = &mesh.vertices[i];
  return best;
}

TEST_F(BrainScene, ScaleIsNotClampedAndTurnsNegativeBetweenBeats) {
  ASSERT_GT(brain_set.object_count, 0);
  SongTimeline t;
  t.hold(5, 1, 1, 7);   // one beat (row word 8) on the first frame
  t.hold(5, 50, 100, 8);  // then row word 9 for 50 ticks: no beat
  t.hold(12, 1);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_brain));
  // Frame 52 is composed and dropped: 3.8 set on frame 1, then 52 steps down.
  float expected = 3.8f;
  for (int i = 0; i < 52; ++i) expected = expected + -0.1f;
  ASSERT_LT(expected, 0.0f);
  const Vertex* v = vertex_with_largest_y(brain_set.objects[0]);
  ASSERT_NE(v, nullptr);
  ASSERT_GT(std::fabs(v->y), 1e-3f);
  EXPECT_NEAR(scale_from_projection(*v), expected, 1e-3);
}

TEST_F(BrainScene, StarScaleShrinksBy002ThenSwingsBy003) {
  ASSERT_GT(starpth_set.object_count, 0);
  // The swing as stated: 3.0 down by 0.02 until 1.5 or less, then by 0.03
  // between 1.5 and 3.0.
  std::vector<float> scales;  // the scale each frame draws with
  float s = 3.0f, step = -0.02f;
  for (int i = 0; i < 200; ++i) {
    scales.push_back(s);
    s = s + step;
    if (s <= 1.5f) step = 0.03f;
    if (s >= 3.0f) step = -0.03f;
  }
  const Mesh& path = starpth_set.objects[0];
  const Vertex* far = nullptr;
  for (int i = 0; i < path.vertex_count; ++i) {
    const Vertex& p = path.vertices[i];
    if (far == nullptr || std::hypot(p.x, p.y) > std::hypot(far->x, far->y)) far = &p;
  }
  ASSERT_NE(far, nullptr);
  ASSERT_GT(std::hypot(far->x, far->y), 1e-2);
  for (int frames : {40, 120}) {
    testing::start_show_for_test();
    SongTimeline t;
    t.hold(5, frames - 1, 1000, 60);  // row word 61: no beat
    t.hold(12, 1);
    t.install();
    ASSERT_TRUE(testing::run_scene(scene_brain));
    // The turn in the screen plane keeps the distance from the centre.
    double radius = std::hypot(far->sx - 160.0, far->sy - 100.0);
    double z_scaled = far->depth;
    double got = radius * (z_scaled + 256.0) / (256.0 * std::hypot(far->x, far->y));
    EXPECT_NEAR(got, scales[frames - 1], 1e-3) << frames << " frames";
  }
}

TEST_F(BrainScene, CaptionsOnPositions10And11DrawTwoNumbersAFrame) {
  SongTimeline t;
  t.hold(9, 5, 1000, 60);
  t.hold(10, 6, 1000, 60);
  t.hold(11, 7, 1000, 60);
  t.hold(12, 1);
  t.install();
  uint64_t draws = demo_rand_draws;
  ASSERT_TRUE(testing::run_scene(scene_brain));
  ASSERT_EQ(test_frame_count(), 18);
  EXPECT_EQ(demo_rand_draws - draws, 2u * 13u);
  testing::dump_frames("brain", {3, 8, 16});
}

TEST_F(BrainScene, StartingAtPosition12ShowsNothingAndTurnsWhite) {
  int start = flicker_index;
  SongTimeline t;
  t.hold(12, 3);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_brain));
  EXPECT_EQ(test_frame_count(), 0);
  EXPECT_EQ(testing::palette_of(vga_dac), testing::filled_palette(63));
  EXPECT_EQ(flicker_index, start);
}

}  // namespace
}  // namespace vexil
