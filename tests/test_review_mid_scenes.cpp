// Scenes 6 and 8 frame by frame against a model composed from their step lists with the shared primitives.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/camera.h"
#include "assets/mesh.h"
#include "common/buffers.h"
#include "common/numeric.h"
#include "common/rand.h"
#include "display/primitives.h"
#include "display/screen.h"
#include "display/shade.h"
#include "effects/tables.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "scenes/scenes.h"
#include "test_scenes_mid_support.h"

namespace vexil {
namespace {

using testing::Palette;
using testing::SongTimeline;

using Page = std::vector<uint8_t>;

// The fillers and line drawers below take whole pixels and texels, so projected floats are
// truncated at the call and not earlier: the facing test still sees the fractions.
int T(float f) { return trunc_to_int(f); }

// Returns the byte index of the first mismatch, or -1 when the pages are equal. A page is 320
// bytes per row, so index 645 is reported as pixel (5, 2). Page a must hold at least PAGE_BYTES
// bytes.
int first_difference(const Page& a, const uint8_t* b) {
  for (int i = 0; i < PAGE_BYTES; ++i)
    if (a[i] != b[i]) return i;
  return -1;
}

// The frames a scene showed: frame n (from 1) is on the screen at tick
// boundary n - 1, and the palette uploaded after it at boundary n.
const uint8_t* shown_page(int n) { return test_frame_page(n - 1); }

// ---- scene 8 ----------------------------------------------------------------

struct RadioModel {
  int script = 1;
  // Top rows of the four side strips. Each pair starts 346 rows apart, the height of the strip
  // picture, so the second strip ends where the first begins.
  int col[4] = {0, -346, 0, -346};
  // g turns the light, o1 to o3 turn object 2 and m1 to m3 turn its reflection. A frame draws with
  // the current angles and advances them afterwards, so frame 1 uses 0 for all of them.
  float g = 0, o1 = 0, o2 = 0, o3 = 0, m1 = 0, m2 = 0, m3 = 0;

  // One composed frame at song position `position` with flicker value f.
  Page frame(int position, int f) {
    // Each page starts from a fresh copy of the background, so nothing drawn in one frame reaches
    // the next. The depth buffer is shared between frames and has to be cleared along with it.
    Page page(picture_buf, picture_buf + PAGE_BYTES);
    clear_zbuffer();
    const int lefts[4] = {262, 262, 290, 290};
    const int steps[4] = {2, 2, 4, 4};
    for (int c = 0; c < 4; ++c)
      blit_keyed(page.data(), col[c], lefts[c], tex_radiosym, 32, 346, 0, 320, 0, 200, 0);
    for (int c = 0; c < 4; ++c) {
      col[c] += steps[c];
      // After 50 frames strip 2 reaches 200 and jumps to -492 while its partner stands at -146,
      // exactly 346 rows lower, so the column stays unbroken. The 60 frames of the test include
      // this jump.
      if (col[c] >= 200) col[c] = -492;
    }
    Light* light = radio_set.light;
    // The turned direction is computed from the fixed ux, uy, uz and stored in dx, dy, dz. Turning
    // the stored result again would add up the angles from frame to frame.
    const Vec3 d = rotate_zyx(Vec3{light->ux, light->uy, light->uz}, g, g, g);
    light->dx = d.x, light->dy = d.y, light->dz = d.z;
    g = advance_angle(g, 0.06f);
    const CameraBasis basis = camera_from_frame(&radio_script->frames[script]);
    for (int l = 0; l < radio_set.object_count; ++l) {
      Mesh& mesh = radio_set.objects[l];
      // Only object 2 is reflective. Its texture coordinates come from normals turned by the m
      // angles, independent of the o angles that turn its vertices below.
      if (l == 2)
        for (int i = 0; i < mesh.vertex_count; ++i) {
          Vertex& v = mesh.vertices[i];
          env_coords(rotate_yzx(Vec3{v.nx, v.ny, v.nz}, m1, m2, m3), 128, 127, &v);
        }
      // All vertices are projected before any face is drawn, because faces share vertices by
      // index. The model coordinates stay untouched; p is a turned copy.
      for (int i = 0; i < mesh.vertex_count; ++i) {
        Vertex& v = mesh.vertices[i];
        Vec3 p{v.x, v.y, v.z};
        if (l == 2) p = rotate_zyx(p, o1, o2, o3);
        project_lookat(&basis, p, 160, 100, &v);
      }
      for (int k = 0; k < mesh.face_count; ++k) {
        Vertex& a = mesh.vertices[mesh.faces[k].i0];
        Vertex& b = mesh.vertices[mesh.faces[k].i1];
        Vertex& c = mesh.vertices[mesh.faces[k].i2];
        vertex_shade(&a, light, 63);
        vertex_shade(&b, light, 63);
        vertex_shade(&c, light, 63);
        // Twice the signed area of the projected triangle. Corners (0,0), (10,0), (0,10) give 100
        // and are drawn; swapping the last two gives -100 and the face is skipped. The negated
        // test also drops zero area and NaN.
        const double y = static_cast<double>(b.sx - a.sx) * (c.sy - a.sy) -
                         static_cast<double>(b.sy - a.sy) * (c.sx - a.sx);
        if (!(static_cast<float>(y) > 0)) continue;
        // Flicker values below 28 give filled faces, the others outlines. Objects after the third
        // have no filled form and appear only in outline frames.
        if (f < 28) {
          if (l == 0 || l == 1)
            fill_tri_textured_lit_z(T(a.sx), T(a.sy), T(a.u), T(a.v), a.shade, T(b.sx), T(b.sy),
                                    T(b.u), T(b.v), b.shade, T(c.sx), T(c.sy), T(c.u), T(c.v),
                                    c.shade, 128, l == 0 ? tex_radiog : tex_radiow, T(a.depth),
                                    T(b.depth), T(c.depth), page.data());
          else if (l == 2)
            fill_tri_textured_z(T(a.sx), T(a.sy), T(a.ex), T(a.ey), T(b.sx), T(b.sy), T(b.ex),
                                T(b.ey), T(c.sx), T(c.sy), T(c.ex), T(c.ey), 256, tex_radioenv, 0,
                                T(a.depth), T(b.depth), T(c.depth), page.data());
        } else {
          // Outlines are drawn per face without a depth test, so an edge shared by two visible
          // faces is drawn twice.
          brighten_line_10(T(a.sx), T(a.sy), T(b.sx), T(b.sy), page.data(), 0, 320, 0, 200);
          brighten_line_10(T(b.sx), T(b.sy), T(c.sx), T(c.sy), page.data(), 0, 320, 0, 200);
          brighten_line_10(T(c.sx), T(c.sy), T(a.sx), T(a.sy), page.data(), 0, 320, 0, 200);
        }
      }
    }
    m3 = advance_angle(m3, 0.04f);
    m1 = advance_angle(m1, 0.08f);
    m2 = advance_angle(m2, 0.07f);
    o3 = advance_angle(o3, 0.05f);
    o2 = advance_angle(o2, 0.04f);
    o1 = advance_angle(o1, 0.08f);
    struct Caption {
      int position;
      const uint8_t* sprite;
      int w, h, x, y;
    };
    // Two captions are packed back to back in each buffer: 11200 is 280 * 40 and 12720 is 212 *
    // 60, the sizes of the pictures before them. A changed size must change the offset too.
    const Caption captions[] = {{14, scratch_buf_a, 280, 40, 25, 85},
                                {15, scratch_buf_a + 11200, 180, 70, 5, 125},
                                {16, scratch_buf_b, 212, 60, 5, 5},
                                {17, scratch_buf_b + 12720, 180, 60, 5, 105}};
    for (const Caption& cap : captions) {
      if (cap.position != position) continue;
      // Each caption shakes by up to 9 pixels left and up. The x draw must come before the y draw,
      // and frames without a caption must draw nothing, or the random sequence drifts from the
      // scene's.
      const int x = cap.x - demo_rand() % 10;
      const int y = cap.y - demo_rand() % 10;
      blit_keyed(page.data(), y, x, cap.sprite, cap.w, cap.h, 0, 320, 0, 200, 0);
    }
    // Script frame 0 is used only after the first wrap: with 5 frames the order is 1, 2, 3, 4, 0,
    // 1.
    if (++script == radio_script->frame_count) script = 0;
    return page;
  }
};

class ReviewRadio : public ::testing::Test {
 protected:
  // White here matches the palette of 63s that the test expects to be uploaded after the first
  // frame, unless that frame flashes.
  void SetUp() override {
    testing::start_show_for_test();
    white_palette(palette_aux);
  }
};

// Sixty frames at position 14 to 17, then the end: every shown page is the
// model's, the camera starting at script frame 1; the palettes follow the
// flicker of the frame before and the flash of the frame itself.
TEST_F(ReviewRadio, EveryShownFrameIsTheStepListsFrame) {
  ASSERT_NE(radio_script, nullptr);
  // The model reads script frame 1 first, so at least two frames must exist.
  ASSERT_GE(radio_script->frame_count, 2);
  ASSERT_GE(radio_set.object_count, 3);
  SongTimeline t;
  // Four holds of 15 ticks make the 60 frames asserted below; the tick at position 18 ends the
  // scene.
  t.hold(14, 15);
  t.hold(15, 15);
  t.hold(16, 15);
  t.hold(17, 15);
  t.hold(18, 1);
  t.install();
  const std::vector<uint16_t> positions = t.positions;
  // Flicker index and random state are saved before the scene runs, since the model must replay
  // from the values the scene started with.
  const int start_flicker = flicker_index;
  const uint32_t start_rand = demo_rand_state;
  ASSERT_TRUE(testing::run_scene(scene_radio));
  ASSERT_EQ(test_frame_count(), 60);

  demo_rand_state = start_rand;
  RadioModel model;
  const Palette target = testing::palette_of(palette_target);
  Palette aux = testing::filled_palette(63);
  int outlined = 0, flashed = 0;
  for (int n = 1; n <= 60; ++n) {
    // The table repeats after 200 entries: starting at 190, frame 11 reads entry 0.
    const int f = flicker_table[(start_flicker + n - 1) % 200];
    // Frame n reads the song words of tick n - 1.
    const Page want = model.frame(positions[n - 1], f);
    const int at = first_difference(want, shown_page(n));
    ASSERT_EQ(at, -1) << "frame " << n << " pixel (" << at % 320 << ", " << at / 320 << ")";
    // A flash replaces the palette for this upload only. With flicker values 20, 30, 10 the three
    // uploads are white, palette_neg, and the target scaled by 30. A value of exactly 28 outlines
    // without flashing.
    if (f >= 29) {
      std::memcpy(aux.data(), palette_neg, PALETTE_BYTES);
      ++flashed;
    }
    outlined += f >= 28;
    // The upload after the last frame is left out here; the final check on vga_dac covers the
    // state the scene leaves behind.
    if (n < 60) {
      EXPECT_EQ(testing::palette_of(test_frame_dac(n)), aux) << "upload after frame " << n;
    }
    aux = testing::scaled(target, f);
  }
  EXPECT_GT(outlined, 0);  // the run includes outline frames
  EXPECT_GT(flashed, 0);
  EXPECT_EQ(testing::palette_of(vga_dac), testing::filled_palette(63));
}

// ---- scene 6 ----------------------------------------------------------------

struct BrainModel {
  float scale = 3.5f, light = 0, brain = 0, star = 0, star_scale = 3.0f, star_step = -0.02f;

  Page frame(int position, int row) {
    clear_zbuffer();
    Page page(picture_buf, picture_buf + PAGE_BYTES);
    Light* l = brain_set.light;
    const Vec3 d = rotate_zyx(Vec3{l->ux, l->uy, l->uz}, light, light, light);
    l->dx = d.x, l->dy = d.y, l->dz = d.z;
    light = advance_angle(light, 0.06f);
    // A beat row resets the scale before the shrink, so the brain is drawn at 3.7 on the beat and
    // 0.1 smaller on each later frame. A beat row held for two ticks draws 3.7 twice.
    if (row % 8 == 0 && row <= 56) scale = 3.8f;
    scale = scale + -0.1f;
    for (int j = 0; j < brain_set.object_count; ++j) {
      Mesh& mesh = brain_set.objects[j];
      for (int i = 0; i < mesh.vertex_count; ++i) {
        Vertex& v = mesh.vertices[i];
        const float x = v.x * scale, y = v.y * scale, z = v.z * scale;
        const double c = std::cos(static_cast<double>(brain)), s = std::sin(static_cast<double>(brain));
        // A turn about the y axis, worked in double and narrowed to float once. Rounding at other
        // points could move a truncated coordinate by a pixel and fail the comparison.
        const float x2 = static_cast<float>(x * c + z * s);
        const float z2 = static_cast<float>(-x * s + z * c);
        project_simple(Vec3{x2, y, z2}, 256, 160, 100, &v);
      }
      for (int k = 0; k < mesh.face_count; ++k) {
        Vertex& a = mesh.vertices[mesh.faces[k].i0];
        Vertex& b = mesh.vertices[mesh.faces[k].i1];
        Vertex& c = mesh.vertices[mesh.faces[k].i2];
        const int sa = vertex_shade(&a, l, 63), sb = vertex_shade(&b, l, 63),
                  sc = vertex_shade(&c, l, 63);
        const double y = static_cast<double>(b.sx - a.sx) * (c.sy - a.sy) -
                         static_cast<double>(b.sy - a.sy) * (c.sx - a.sx);
        // The opposite sign to the radio model: here faces with negative area are drawn.
        if (!(static_cast<float>(y) < 0)) continue;
        // The face gets one flat shade, the integer mean of its corners: 63, 62 and 60 give 61.
        fill_tri_flat_z(T(a.sx), T(a.sy), T(a.depth), T(b.sx), T(b.sy), T(b.depth), T(c.sx),
                        T(c.sy), T(c.depth), (sa + sb + sc) / 3, page.data());
      }
    }
    Mesh& path = starpth_set.objects[0];
    // The path mesh only supplies positions: its faces are not used. Stars are blitted in vertex
    // order without a depth test, so they cover the brain and later stars cover earlier ones.
    for (int i = 0; i < path.vertex_count; ++i) {
      Vertex& v = path.vertices[i];
      const float x = v.x * star_scale, y = v.y * star_scale, z = v.z * star_scale;
      const double c = std::cos(static_cast<double>(star)), s = std::sin(static_cast<double>(star));
      const float x2 = static_cast<float>(x * c - y * s);
      const float y2 = static_cast<float>(x * s + y * c);
      project_simple(Vec3{x2, y2, z}, 256, 160, 100, &v);
      // Half of the 24-pixel sprite is taken off to centre it: a star at x 160 covers columns 148
      // to 171.
      blit_keyed(page.data(), trunc_to_int(v.sy - 12.0), trunc_to_int(v.sx - 12.0),
                 scratch_buf_a, 24, 24, 0, 320, 0, 200, 0);
    }
    star_scale = star_scale + star_step;
    // The stars shrink by 0.02 from 3.0, turn at 1.5 after about 75 frames, and grow by 0.03.
    // Later descents would use 0.03, but the 120 frames of the test end before that.
    if (star_scale <= 1.5f) star_step = 0.03f;
    if (star_scale >= 3.0f) star_step = -0.03f;
    brain = advance_angle(brain, 0.06f);
    star = advance_angle(star, 0.08f);
    // Position 9 has no caption and draws no random numbers. The second picture follows the first
    // in the buffer: 14840 is 212 * 70.
    if (position == 10 || position == 11) {
      const int x = 59 - demo_rand() % 10;
      const int y = (position == 10 ? 70 : 55) - demo_rand() % 10;
      blit_keyed(page.data(), y, x, scratch_buf_b + (position == 10 ? 0 : 14840), 212,
                 position == 10 ? 70 : 100, 0, 320, 0, 200, 0);
    }
    return page;
  }
};

class ReviewBrain : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_show_for_test();
    blank_palette();
  }
};

// Positions 9, 10 and 11 with rows that pass every beat: each shown page is
// the model's (brain, stars over it, the caption of the position).
TEST_F(ReviewBrain, EveryShownFrameIsTheStepListsFrame) {
  ASSERT_GE(brain_set.object_count, 1);
  ASSERT_GE(starpth_set.object_count, 1);
  SongTimeline t;
  // Three holds of 40 ticks give the 120 frames asserted below, and position 12 ends the scene.
  t.hold(9, 40, 2);
  t.hold(10, 40, 1, 20);
  t.hold(11, 40, 3);
  t.hold(12, 1);
  t.install();
  const std::vector<uint16_t> positions = t.positions, rows = t.rows;
  const uint32_t start_rand = demo_rand_state;
  ASSERT_TRUE(testing::run_scene(scene_brain));
  ASSERT_EQ(test_frame_count(), 120);
  demo_rand_state = start_rand;
  BrainModel model;
  for (int n = 1; n <= 120; ++n) {
    const Page want = model.frame(positions[n - 1], rows[n - 1]);
    const int at = first_difference(want, shown_page(n));
    ASSERT_EQ(at, -1) << "frame " << n << " pixel (" << at % 320 << ", " << at / 320 << ")";
  }
}

}  // namespace
}  // namespace vexil
