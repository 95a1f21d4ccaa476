// Kernels and shared steps of scenes 5 to 9 on small pages: rotozoom, size pulse, angles, captions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/buffers.h"
#include "common/rand.h"
#include "effects/rotozoom.h"
#include "effects/tables.h"
#include "render/pipeline.h"
#include "scenes/scene_feedback_blob.h"
#include "support/frames.h"
#include "effects/captions.h"
#include "effects/face_fill.h"
#include "assets/camera.h"
#include "effects/flicker.h"
#include "display/screen.h"

namespace vexil {
namespace {

// The degree and zoom tables, built once for the process.
void ensure_tables() {
  static bool built = false;
  if (!built) {
    make_degree_tables();
    built = true;
  }
}

// A picture whose every pixel is non-zero and tells its place.
std::vector<uint8_t> coded_picture() {
  std::vector<uint8_t> src(PAGE_BYTES);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) src[y * 320 + x] = static_cast<uint8_t>(1 + (x * 7 + y * 13) % 250);
  return src;
}

uint8_t at(const std::vector<uint8_t>& page, int x, int y) { return page[y * 320 + x]; }

TEST(RotozoomKeyed, UnturnedNaturalSizeCopiesAllButTheFirstTwoRowsAndColumns) {
  ensure_tables();
  std::vector<uint8_t> src = coded_picture();
  std::vector<uint8_t> dst(PAGE_BYTES, 2);
  // Zoom index 63 is 1024/1024; angle 0 gives cos 1024 and sin 0.
  rotozoom_keyed(src.data(), dst.data(), 2, 0, 63, 100, 160);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint8_t want = (x < 2 || y < 2) ? 2 : at(src, x, y);
      ASSERT_EQ(at(dst, x, y), want) << x << "," << y;
    }
  }
}

struct RotoCase {
  int angle, zoom_index, dest_x, dest_y, src_x, src_y;
};

TEST(RotozoomKeyed, HandComputedPixels) {
  ensure_tables();
  ASSERT_EQ(cos_table[270], -2);
  ASSERT_EQ(sin_table[270], -1023);
  ASSERT_EQ(zoom_table[30], 496);
  // Worked by hand from the fixed-point formula:
  //  angle 90 -> table entry 270 (C = -2, S = -1023). Pixel i = 10, j = 0:
  //   sx = ((-20 >> 10) - 0) * 1024 >> 10 = -1, sy = 1024 * (-10230 >> 10) >> 10 = -10.
  //  angle 90, i = 0, j = 20: sx = (0 - (-20460 >> 10)) = 20, sy = (-40 >> 10) = -1.
  //  angle 0, zoom 30 (Z = 496), i = -160, j = -100:
  //   sx = -79360 >> 10 = -78, sy = -49600 >> 10 = -49.
  //  angle 0, zoom 30, i = 159, j = 99: sx = 78864 >> 10 = 77, sy = 49104 >> 10 = 47.
  const RotoCase cases[] = {
      {90, 63, 170, 100, 159, 90},
      {90, 63, 160, 120, 180, 99},
      {0, 30, 0, 0, 82, 51},
      {0, 30, 319, 199, 237, 147},
  };
  std::vector<uint8_t> src = coded_picture();
  for (const RotoCase& c : cases) {
    std::vector<uint8_t> dst(PAGE_BYTES, 7);
    rotozoom_keyed(src.data(), dst.data(), 7, c.angle, c.zoom_index, 100, 160);
    EXPECT_EQ(at(dst, c.dest_x, c.dest_y), at(src, c.src_x, c.src_y))
        << "angle " << c.angle << " zoom " << c.zoom_index << " at " << c.dest_x << "," << c.dest_y;
  }
}

TEST(RotozoomKeyed, WritesOnlyOverTheKeyAndNeverAZero) {
  ensure_tables();
  std::vector<uint8_t> src(PAGE_BYTES, 9);
  src[50 * 320 + 60] = 0;  // a transparent source pixel
  std::vector<uint8_t> dst(PAGE_BYTES, 2);
  for (int x = 0; x < 320; ++x) dst[120 * 320 + x] = 3;  // a row that is not the key
  rotozoom_keyed(src.data(), dst.data(), 2, 0, 63, 100, 160);
  EXPECT_EQ(at(dst, 60, 50), 2);   // source 0 leaves the key colour
  EXPECT_EQ(at(dst, 61, 50), 9);
  for (int x = 0; x < 320; ++x) ASSERT_EQ(at(dst, x, 120), 3);
}

TEST(RotozoomKeyed, HalfSizesBoundTheWindowAboutTheCentre) {
  ensure_tables();
  std::vector<uint8_t> src(PAGE_BYTES, 5);
  std::vector<uint8_t> dst(PAGE_BYTES, 1);
  rotozoom_keyed(src.data(), dst.data(), 1, 0, 63, 2, 3);
  int changed = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      bool inside = x >= 157 && x < 163 && y >= 98 && y < 102;
      ASSERT_EQ(at(dst, x, y), inside ? 5 : 1) << x << "," << y;
      changed += inside;
    }
  }
  EXPECT_EQ(changed, 24);
}

TEST(RotozoomKeyed, OutOfRangeArgumentsStayInsideTheTablesAndThePage) {
  ensure_tables();
  std::vector<uint8_t> src = coded_picture();
  std::vector<uint8_t> a(PAGE_BYTES, 2), b(PAGE_BYTES, 2);
  rotozoom_keyed(src.data(), a.data(), 2, 270, 30, 100, 160);
  rotozoom_keyed(src.data(), b.data(), 2, -90, 30, 100, 160);  // -90 is 270
  EXPECT_EQ(a, b);
  std::fill(b.begin(), b.end(), 2);
  rotozoom_keyed(src.data(), b.data(), 2, 270 + 720, 30, 100, 160);
  EXPECT_EQ(a, b);
  std::vector<uint8_t> c(PAGE_BYTES, 2), d(PAGE_BYTES, 2);
  rotozoom_keyed(src.data(), c.data(), 2, 10, 359, 100, 160);
  rotozoom_keyed(src.data(), d.data(), 2, 10, 5000, 500, 900);  // held to 359, 100, 160
  EXPECT_EQ(c, d);
}

TEST(BlobPulse, RisesTwentyFiveFramesHoldsOneFallsBackToOneWithPeriod51) {
  float s = 1.0f;
  int32_t growing = 1;
  std::vector<float> sizes;
  for (int i = 0; i < 153; ++i) {
    pulse_blob_size(&s, &growing);
    sizes.push_back(s);
  }
  EXPECT_FLOAT_EQ(sizes[0], 1.1f);
  EXPECT_FLOAT_EQ(sizes[24], 3.4999988f);  // frame 25
  EXPECT_EQ(sizes[25], sizes[24]);         // held: rises past 3.5 and falls back
  float largest = 0.0f;
  for (float v : sizes) largest = std::max(largest, v);
  EXPECT_EQ(largest, sizes[24]);
  EXPECT_LT(largest, 3.5f);
  EXPECT_EQ(sizes[50], 1.0f);  // exactly 1.0 at the end of the period
  for (int i = 0; i < 50; ++i) EXPECT_NE(sizes[i], 1.0f) << i;
  for (int i = 0; i + 51 < 153; ++i) ASSERT_EQ(sizes[i], sizes[i + 51]) << i;
}

TEST(StoredAngle, TestsTheRoundedSumNotTheExactOne) {
  // 6.2799997 + 2.5e-7 is just below 6.28 but rounds to the float 6.2800002.
  float a = std::nextafter(6.28f, 0.0f);
  float step = 2.5e-7f;
  ASSERT_LT(static_cast<double>(a) + static_cast<double>(step), 6.28);
  float sum = add_angle_step(a, step);
  ASSERT_GE(static_cast<double>(sum), 6.28);
  EXPECT_EQ(wrap_stored_angle(sum), 0.0f);
  // advance_angle looks at the unrounded sum and keeps the angle.
  EXPECT_EQ(advance_angle(a, step), sum);
}

TEST(StoredAngle, OrdinaryWraps) {
  EXPECT_NEAR(wrap_stored_angle(add_angle_step(6.25f, 0.06f)), 0.03, 1e-5);
  EXPECT_FLOAT_EQ(wrap_stored_angle(add_angle_step(6.20f, 0.06f)), 6.26f);
  EXPECT_EQ(wrap_stored_angle(6.0f), 6.0f);
}

TEST(ScriptIndex, WrapsOnTheFrameCountAndNeverReadsPastTheFrames) {
  CameraFrame frames[3] = {};
  CameraScript three{3, frames};
  EXPECT_EQ(next_script_index(1, &three), 2);
  EXPECT_EQ(next_script_index(2, &three), 0);
  EXPECT_EQ(script_frame(&three, 2), &frames[2]);
  CameraScript one{1, frames};
  EXPECT_EQ(script_frame(&one, 1), &frames[0]);  // the scene starts at index 1
  EXPECT_EQ(next_script_index(1, &one), 0);
  EXPECT_EQ(script_frame(&one, 0), &frames[0]);
  CameraScript none{0, frames};
  EXPECT_EQ(script_frame(&none, 1), nullptr);
  EXPECT_EQ(script_frame(nullptr, 1), nullptr);
  EXPECT_EQ(next_script_index(5, &none), 0);
}

TEST(PaletteStepDownFirst, StepsOnlyTheFirstComponents) {
  uint8_t work[768], target[768];
  std::memset(work, 63, 768);
  std::memset(target, 10, 768);
  target[5] = 63;
  palette_step_down_first(work, target, 480);
  EXPECT_EQ(work[0], 62);
  EXPECT_EQ(work[5], 63);  // at its target
  EXPECT_EQ(work[479], 62);
  EXPECT_EQ(work[480], 63);
  EXPECT_EQ(work[767], 63);
}

TEST(Caption, ColumnDrawsFirstThenRowAndClipsAtThePage) {
  std::vector<uint8_t> page(PAGE_BYTES);
  uint8_t* saved = frame_buf;
  frame_buf = page.data();
  constexpr int W = 8, H = 12;
  uint8_t sprite[W * H];
  for (int i = 0; i < W * H; ++i) sprite[i] = static_cast<uint8_t>(100 + i);
  sprite[3] = 0;  // transparent
  // The second base lies near the top-left corner: the shake may push it past the edge.
  const int bases[][2] = {{40, 60}, {2, 5}};
  testing::RandReplay replay{12345};
  demo_rand_state = replay.state;
  for (const auto& base : bases) {
    std::fill(page.begin(), page.end(), 0);
    int32_t r1 = replay.next(), r2 = replay.next();
    draw_caption(sprite, W, H, base[0], base[1]);
    int col = base[0] - r1 % 10, row = base[1] - r2 % 10;
    EXPECT_EQ(demo_rand_state, replay.state);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        int sx = x - col, sy = y - row;
        uint8_t want = (sx >= 0 && sx < W && sy >= 0 && sy < H) ? sprite[sy * W + sx] : 0;
        ASSERT_EQ(page[y * 320 + x], want) << x << "," << y << " base " << base[0];
      }
    }
  }
  frame_buf = saved;
}

TEST(OutlineFace, BrightensEachEdgeButNotItsEndPoint) {
  std::vector<uint8_t> page(PAGE_BYTES, 0);
  uint8_t* saved = frame_buf;
  frame_buf = page.data();
  Vertex a{}, b{}, c{};
  a.sx = 0.9f; a.sy = 0.2f;   // truncated to (0, 0)
  b.sx = 3.7f; b.sy = 0.0f;   // (3, 0)
  c.sx = 0.0f; c.sy = 3.99f;  // (0, 3)
  outline_face(&a, &b, &c);
  // a->b: (0,0) (1,0) (2,0); b->c: (3,0) (2,1) (1,2); c->a: (0,3) (0,2) (0,1).
  const int lit[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 1}, {1, 2}, {0, 3}, {0, 2}, {0, 1}};
  int expected_count = 0;
  for (const auto& p : lit) {
    EXPECT_EQ(page[p[1] * 320 + p[0]], 10) << p[0] << "," << p[1];
    ++expected_count;
  }
  int count = 0;
  for (uint8_t p : page) count += p != 0;
  EXPECT_EQ(count, expected_count);
  frame_buf = saved;
}

}  // namespace
}  // namespace vexil
