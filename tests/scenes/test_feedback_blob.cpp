// Scene 9 on the test backend: emergence, fade-out and end, faces that read the page being drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/mesh.h"
#include "common/buffers.h"
#include "common/files.h"
#include "display/screen.h"
#include "effects/tables.h"
#include "assets/gif_writer.h"
#include "render/fill.h"
#include "scenes/scenes.h"
#include "support/paths.h"
#include "support/frames.h"
#include "platform/test_backend.h"

namespace vexil {
namespace {

using testing::Palette;
using testing::SongTimeline;

class FeedbackBlobScene : public ::testing::Test {
 protected:
  void SetUp() override { testing::start_show_for_test(); }
};

// The uploads of a whole run that starts at position 20: entries 0..191 step
// down from white for `emerge` frames, then fade in 16 frames from 32/32 to
// 2/32; entries 192..255 stay white.
void expect_emergence_and_fade(const Palette& target, int emerge) {
  ASSERT_EQ(test_frame_count(), emerge + 16);
  for (int n = 1; n <= emerge + 16; ++n) {
    const uint8_t* dac = test_frame_dac(n - 1);  // uploaded before frame n is shown
    for (int k = 0; k < 768; ++k) {
      int want;
      if (k >= 576) want = 63;
      else if (n <= emerge) want = std::max<int>(target[k], 63 - n);
      else want = (target[k] * (32 - 2 * (n - emerge - 1))) >> 5;
      ASSERT_EQ(dac[k], want) << "frame " << n << " component " << k;
    }
  }
  EXPECT_EQ(testing::palette_of(vga_dac), testing::filled_palette(0));
}

TEST_F(FeedbackBlobScene, StartingAtPosition20StillEmergesThenFadesOutBeforeTheEnd) {
  SongTimeline t;
  t.hold(20, 5);
  t.install();
  int wobble_x_start = wobble_phase_x, wobble_y_start = wobble_phase_y;
  ASSERT_TRUE(testing::run_scene(scene_feedback_blob));
  Palette target = testing::palette_of(palette_target);
  ASSERT_EQ(target[2], 0);  // the picture's entry 0 has no blue
  expect_emergence_and_fade(target, 63);
  EXPECT_EQ(wobble_phase_x, (wobble_x_start + 3 * 79) & 255);
  EXPECT_EQ(wobble_phase_y, (wobble_y_start + 4 * 79) & 255);
  // palette_work is left at 2/32 with the top entries white.
  for (int k = 0; k < 768; ++k)
    ASSERT_EQ(palette_work[k], k < 576 ? (target[k] * 2) >> 5 : 63) << k;
  testing::dump_frames("feedback", {0, 30, 62, 70});
}

TEST_F(FeedbackBlobScene, FadeOutWaitsForPosition19AndTheEndForPosition20) {
  SongTimeline t;
  t.hold(18, 100);
  t.hold(19, 40);
  t.hold(20, 2);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_feedback_blob));
  Palette target = testing::palette_of(palette_target);
  // Frame n tests the position of tick n: frame 100 is the first to see 19.
  ASSERT_EQ(test_frame_count(), 140);
  for (int n = 64; n <= 100; ++n)
    EXPECT_EQ(testing::palette_of(test_frame_dac(n - 1))[0], target[0]) << n;
  for (int n = 101; n <= 116; ++n) {
    Palette dac = testing::palette_of(test_frame_dac(n - 1));
    EXPECT_EQ(dac[3 * 10 + 1], (target[31] * (32 - 2 * (n - 101))) >> 5) << n;
  }
  // Held at 2/32 until the position reaches 20.
  for (int n = 117; n <= 140; ++n)
    EXPECT_EQ(testing::palette_of(test_frame_dac(n - 1))[31], (target[31] * 2) >> 5) << n;
}

TEST_F(FeedbackBlobScene, PictureWithBlueInEntryZeroStillFadesAndEnds) {
  // A picture whose entry 0 keeps some blue would hold the emergence open for
  // ever if it waited for that blue to reach 0.
  std::string dir = testing::make_temp_dir("feedbw");
  std::string images = dir + "/images";
  ASSERT_EQ(std::system(("mkdir -p '" + images + "'").c_str()), 0);
  std::vector<uint8_t> pixels(PAGE_BYTES);
  for (int i = 0; i < PAGE_BYTES; ++i) pixels[i] = static_cast<uint8_t>(i % 7 == 0 ? 0 : 1 + i % 190);
  Palette pal;
  for (int k = 0; k < 768; ++k) pal[k] = static_cast<uint8_t>((k * 5) % 64);
  pal[2] = 5;
  ASSERT_EQ(tools::write_gif((images + "/feedbw.gif").c_str(), pixels.data(), 320, 200, pal.data()), 0);
  std::string saved = data_dir();
  set_data_dir(dir.c_str());
  SongTimeline t;
  t.hold(20, 5);
  t.install();
  bool returned = testing::run_scene(scene_feedback_blob, 500);
  set_data_dir(saved.c_str());
  ASSERT_TRUE(returned);
  ASSERT_EQ(testing::palette_of(palette_target), pal);
  expect_emergence_and_fade(pal, 63 - 5);
}

// A vertex of a flat test object, placed so that frame 1 (no turn, size 1.1,
// horizontal wobble w) projects it to the screen point (sx, sy).
Vertex placed(float sx, float sy, int wobble, float u, float v) {
  Vertex p{};
  p.x = (sx - 160.0f + static_cast<float>(wobble)) / 1.1f;
  p.y = (sy - 100.0f) / 1.1f;
  p.z = 0.0f;
  p.u = u;
  p.v = v;
  return p;
}

TEST_F(FeedbackBlobScene, AFaceReadsWhatAnEarlierFaceOfTheSamePassWrote) {
  int wobble = wobble_table_x[(wobble_phase_x + 3) & 255];
  float warp_phase = WARP_PHASE;
  MeshSet saved = amorph_set;
  auto first_frame = [&](Mesh* mesh, int count) {
    testing::start_show_for_test();
    WARP_PHASE = warp_phase;
    MeshSet set{mesh, saved.light, count};
    amorph_set = set;
    SongTimeline t;
    t.hold(20, 5);
    t.install();
    bool returned = testing::run_scene(scene_feedback_blob);
    amorph_set = saved;
    EXPECT_TRUE(returned);
    return std::vector<uint8_t>(test_frame_page(0), test_frame_page(0) + PAGE_BYTES);
  };
  std::vector<uint8_t> bare = first_frame(nullptr, 0);
  auto at = [](const std::vector<uint8_t>& page, int x, int y) { return page[y * 320 + x]; };
  // Face 2 samples one point inside face 1; face 1 samples a point whose
  // colour differs from what lies under face 2's sample point.
  const int p2x = 75, p2y = 30;
  int p1x = -1, p1y = 100;
  for (int x = 10; x < 300; ++x)
    if (at(bare, x, p1y) != at(bare, p2x, p2y)) {
      p1x = x;
      break;
    }
  ASSERT_GE(p1x, 0);
  Vertex verts[6] = {
      placed(60, 20, wobble, p1x + 0.5f, p1y + 0.5f),  placed(120, 20, wobble, p1x + 0.5f, p1y + 0.5f),
      placed(60, 60, wobble, p1x + 0.5f, p1y + 0.5f),  placed(200, 20, wobble, p2x + 0.5f, p2y + 0.5f),
      placed(260, 20, wobble, p2x + 0.5f, p2y + 0.5f), placed(200, 60, wobble, p2x + 0.5f, p2y + 0.5f),
  };
  Face faces[2] = {{0, 1, 2}, {3, 4, 5}};
  std::vector<Vertex> v1(verts, verts + 6), v2(verts, verts + 6);
  Mesh both{faces, v1.data(), 2, 6};
  std::vector<uint8_t> with_both = first_frame(&both, 1);
  Mesh second_only{faces + 1, v2.data(), 1, 6};
  std::vector<uint8_t> with_second = first_frame(&second_only, 1);
  uint8_t c1 = at(bare, p1x, p1y);
  const int inside_first[][2] = {{65, 25}, {80, 30}, {75, 40}};
  const int inside_second[][2] = {{205, 25}, {220, 30}, {215, 40}};
  for (const auto& p : inside_first) EXPECT_EQ(at(with_both, p[0], p[1]), c1);
  for (const auto& p : inside_second) {
    EXPECT_EQ(at(with_both, p[0], p[1]), c1) << "reads the first face's pixels";
    EXPECT_EQ(at(with_second, p[0], p[1]), at(bare, p2x, p2y)) << "reads the page under it";
  }
}

// The caption is drawn last, whole, at (5, 145) moved up and left by 0 to 9
// pixels each frame: on every shown page some such place holds every opaque
// pixel of the caption, and the place changes from frame to frame.
TEST_F(FeedbackBlobScene, TheCaptionLiesWholeInsideItsShakeRectangleOnEveryFrame) {
  SongTimeline t;
  t.hold(18, 60);
  t.hold(20, 2);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_feedback_blob));
  ASSERT_GE(test_frame_count(), 60);
  constexpr int W = 160, H = 50, LEFT = 5, TOP = 145;
  const uint8_t* caption = scratch_buf_b;
  int opaque = 0;
  for (int i = 0; i < W * H; ++i) opaque += caption[i] != 0;
  ASSERT_GT(opaque, 100) << "the caption picture is loaded";
  auto lies_at = [&](const uint8_t* page, int left, int top) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int px = left + x, py = top + y;
        if (caption[y * W + x] == 0 || px < 0 || px >= SCREEN_W || py >= SCREEN_H) continue;
        if (page[py * SCREEN_W + px] != caption[y * W + x]) return false;
      }
    return true;
  };
  std::vector<int> places;
  for (int n = 0; n < test_frame_count(); ++n) {
    int place = -1;
    for (int d = 0; d < 100 && place < 0; ++d)
      if (lies_at(test_frame_page(n), LEFT - d % 10, TOP - d / 10)) place = d;
    ASSERT_GE(place, 0) << "frame " << n + 1 << ": the caption is not whole at any place of its rectangle";
    places.push_back(place);
  }
  int moves = 0;
  for (size_t n = 1; n < places.size(); ++n) moves += places[n] != places[n - 1];
  EXPECT_GT(moves, static_cast<int>(places.size()) / 2) << "the caption shakes";
}

}  // namespace
}  // namespace vexil
