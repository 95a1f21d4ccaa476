// Scenes 6 to 10 frame by frame against models composed from their step lists with the shared primitives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "assets/camera.h"
#include "assets/gif.h"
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
#include "support/frames.h"
#include "scenes/scene_puzzle_floor.h"
#include "effects/rotozoom.h"

namespace vexil {
namespace {

using testing::Palette;
using testing::SongTimeline;

using Page = std::vector<uint8_t>;

int T(float f) { return trunc_to_int(f); }

// Returns an index into the page, or -1 for equal pages. The callers turn it into a position: 3215
// is column 15, row 10.
int first_difference(const Page& a, const uint8_t* b) {
  for (int i = 0; i < PAGE_BYTES; ++i)
    if (a[i] != b[i]) return i;
  return -1;
}

// The three vertices of face k in stored order.
struct FaceCorners {
  // The members are references, so unpacking the struct with auto still names the mesh's own
  // vertices, and shades written through them persist for neighbouring faces.
  Vertex& a;
  Vertex& b;
  Vertex& c;
};
FaceCorners face_corners(Mesh& mesh, int k) {
  const Face& f = mesh.faces[k];
  return FaceCorners{mesh.vertices[f.i0], mesh.vertices[f.i1], mesh.vertices[f.i2]};
}

// The frames a scene showed: frame n (from 1) is on the screen at tick
// boundary n - 1, and the palette uploaded after it at boundary n.
const uint8_t* shown_page(int n) { return test_frame_page(n - 1); }

// ---- scene 8 ----------------------------------------------------------------

struct RadioModel {
  // The model carries its state from one call to the next: frame() draws with the current values
  // and then advances them. It must be called once per shown frame, in order, or the strips,
  // angles, camera and caption draws fall out of step.
  int script = 1;
  int col[4] = {0, -346, 0, -346};
  float g = 0, o1 = 0, o2 = 0, o3 = 0, m1 = 0, m2 = 0, m3 = 0;

  // One composed frame at song position `position` with flicker value f.
  Page frame(int position, int f) {
    Page page(picture_buf, picture_buf + PAGE_BYTES);
    clear_zbuffer();
    const int lefts[4] = {262, 262, 290, 290};
    const int steps[4] = {2, 2, 4, 4};
    for (int c = 0; c < 4; ++c)
      blit_keyed(page.data(), col[c], lefts[c], tex_radiosym, 32, 346, 0, 320, 0, 200, 0);
    for (int c = 0; c < 4; ++c) {
      col[c] += steps[c];
      // Each column holds two copies of a 346-row strip moving down. When the first reaches 200,
      // its partner is at -146, and -146 - 346 = -492 places it directly above, leaving no gap.
      if (col[c] >= 200) col[c] = -492;
    }
    Light* light = radio_set.light;
    const Vec3 d = rotate_zyx(Vec3{light->ux, light->uy, light->uz}, g, g, g);
    light->dx = d.x, light->dy = d.y, light->dz = d.z;
    // The light is turned before its angle advances, so the first frame uses angle 0.
    g = advance_angle(g, 0.06f);
    const CameraBasis basis = camera_from_frame(&radio_script->frames[script]);
    for (int l = 0; l < radio_set.object_count; ++l) {
      Mesh& mesh = radio_set.objects[l];
      // Object 2 alone spins and is environment-mapped. Its normals turn by m1 to m3 and its
      // points by o1 to o3, so the reflection moves independently of the shape.
      if (l == 2)
        for (int i = 0; i < mesh.vertex_count; ++i) {
          Vertex& v = mesh.vertices[i];
          env_coords(rotate_yzx(Vec3{v.nx, v.ny, v.nz}, m1, m2, m3), 128, 127, &v);
        }
      for (int i = 0; i < mesh.vertex_count; ++i) {
        Vertex& v = mesh.vertices[i];
        Vec3 p{v.x, v.y, v.z};
        if (l == 2) p = rotate_zyx(p, o1, o2, o3);
        project_lookat(&basis, p, 160, 100, &v);
      }
      for (int k = 0; k < mesh.face_count; ++k) {
        auto [a, b, c] = face_corners(mesh, k);
        vertex_shade(&a, light, 63);
        vertex_shade(&b, light, 63);
        vertex_shade(&c, light, 63);
        // The coordinate differences are floats, the products are doubles, and the result is
        // narrowed to float before its sign is tested. The same mix of precisions matters for slim
        // faces, where rounding can decide the sign.
        const double y = static_cast<double>(b.sx - a.sx) * (c.sy - a.sy) -
                         static_cast<double>(b.sy - a.sy) * (c.sx - a.sx);
        // This scene keeps faces with a positive value. Written as a negated comparison, the test
        // also drops faces of zero area.
        if (!(static_cast<float>(y) > 0)) continue;
        // Below 28 the object index picks the fill, and an object beyond index 2 gets none. From
        // 28 up every face that passed the test is outlined, whatever its object.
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
          brighten_line_10(T(a.sx), T(a.sy), T(b.sx), T(b.sy), page.data(), 0, 320, 0, 200);
          brighten_line_10(T(b.sx), T(b.sy), T(c.sx), T(c.sy), page.data(), 0, 320, 0, 200);
          brighten_line_10(T(c.sx), T(c.sy), T(a.sx), T(a.sy), page.data(), 0, 320, 0, 200);
        }
      }
    }
    // The angles advance only after all objects are drawn, so one frame uses a single set of
    // values throughout.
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
    // Two captions share each buffer, one behind the other: the second starts at 280 * 40 = 11200
    // in the first buffer and at 212 * 60 = 12720 in the other.
    const Caption captions[] = {{14, scratch_buf_a, 280, 40, 25, 85},
                                {15, scratch_buf_a + 11200, 180, 70, 5, 125},
                                {16, scratch_buf_b, 212, 60, 5, 5},
                                {17, scratch_buf_b + 12720, 180, 60, 5, 105}};
    for (const Caption& cap : captions) {
      if (cap.position != position) continue;
      // Two separate statements fix the order of the draws, column first and row second. Positions
      // without a caption take no draws.
      const int x = cap.x - demo_rand() % 10;
      const int y = cap.y - demo_rand() % 10;
      blit_keyed(page.data(), y, x, cap.sprite, cap.w, cap.h, 0, 320, 0, 200, 0);
    }
    if (++script == radio_script->frame_count) script = 0;
    return page;
  }
};

class ReviewRadio : public ::testing::Test {
 protected:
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
  ASSERT_GE(radio_script->frame_count, 2);
  ASSERT_GE(radio_set.object_count, 3);
  SongTimeline t;
  t.hold(14, 15);
  t.hold(15, 15);
  t.hold(16, 15);
  t.hold(17, 15);
  t.hold(18, 1);
  t.install();
  const std::vector<uint16_t> positions = t.positions;
  // Flicker index and generator state are noted before the scene moves them; the model starts from
  // the same values afterwards.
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
    const int f = flicker_table[(start_flicker + n - 1) % 200];
    // Frame n reads the song words of tick n - 1.
    const Page want = model.frame(positions[n - 1], f);
    const int at = first_difference(want, shown_page(n));
    ASSERT_EQ(at, -1) << "frame " << n << " pixel (" << at % 320 << ", " << at / 320 << ")";
    // The flash replaces the palette prepared by the previous frame, and does so just before that
    // palette is compared. A flicker value of 28 outlines the faces without a flash; 29 and above
    // do both.
    if (f >= 29) {
      std::memcpy(aux.data(), palette_neg, PALETTE_BYTES);
      ++flashed;
    }
    outlined += f >= 28;
    // Sixty frames were recorded, numbered from 0, so there is no recorded palette at boundary 60
    // to compare with.
    if (n < 60) {
      EXPECT_EQ(testing::palette_of(test_frame_dac(n)), aux) << "upload after frame " << n;
    }
    // Scaling comes after the comparison because the flicker of frame n shows in the upload after
    // frame n + 1.
    aux = testing::scaled(target, f);
  }
  EXPECT_GT(outlined, 0);  // the run includes outline frames
  EXPECT_GT(flashed, 0);
  EXPECT_EQ(testing::palette_of(vga_dac), testing::filled_palette(63));
}

// ---- scene 6 ----------------------------------------------------------------

struct BrainModel {
  // Sizes, angles and the direction of the star scaling persist between calls, so the frames have
  // to be composed in sequence. The first star descent uses a step of 0.02, the later ones 0.03.
  float scale = 3.5f, light = 0, brain = 0, star = 0, star_scale = 3.0f, star_step = -0.02f;

  Page frame(int position, int row) {
    clear_zbuffer();
    Page page(picture_buf, picture_buf + PAGE_BYTES);
    Light* l = brain_set.light;
    const Vec3 d = rotate_zyx(Vec3{l->ux, l->uy, l->uz}, light, light, light);
    l->dx = d.x, l->dy = d.y, l->dz = d.z;
    light = advance_angle(light, 0.06f);
    // Rows 0, 8, 16 up to 56 are beats that set the size back to 3.8. The decrease follows at
    // once, so a beat frame is drawn at about 3.7, and each frame after it is 0.1 smaller until
    // the next beat.
    if (row % 8 == 0 && row <= 56) scale = 3.8f;
    scale = scale + -0.1f;
    for (int j = 0; j < brain_set.object_count; ++j) {
      Mesh& mesh = brain_set.objects[j];
      for (int i = 0; i < mesh.vertex_count; ++i) {
        Vertex& v = mesh.vertices[i];
        const float x = v.x * scale, y = v.y * scale, z = v.z * scale;
        // Sine and cosine are taken in double and only the finished sums are stored as float;
        // doing it all in float could move a vertex by a pixel. Both sums use the unrotated x and
        // z.
        const double c = std::cos(static_cast<double>(brain)), s = std::sin(static_cast<double>(brain));
        const float x2 = static_cast<float>(x * c + z * s);
        const float z2 = static_cast<float>(-x * s + z * c);
        project_simple(Vec3{x2, y, z2}, 256, 160, 100, &v);
      }
      for (int k = 0; k < mesh.face_count; ++k) {
        auto [a, b, c] = face_corners(mesh, k);
        const int sa = vertex_shade(&a, l, 63), sb = vertex_shade(&b, l, 63),
                  sc = vertex_shade(&c, l, 63);
        const double y = static_cast<double>(b.sx - a.sx) * (c.sy - a.sy) -
                         static_cast<double>(b.sy - a.sy) * (c.sx - a.sx);
        if (!(static_cast<float>(y) < 0)) continue;
        // The face gets a single colour, the integer mean of its corner shades: 10, 20 and 31 give
        // 61 / 3 = 20.
        fill_tri_flat_z(T(a.sx), T(a.sy), T(a.depth), T(b.sx), T(b.sy), T(b.depth), T(c.sx),
                        T(c.sy), T(c.depth), (sa + sb + sc) / 3, page.data());
      }
    }
    Mesh& path = starpth_set.objects[0];
    for (int i = 0; i < path.vertex_count; ++i) {
      Vertex& v = path.vertices[i];
      const float x = v.x * star_scale, y = v.y * star_scale, z = v.z * star_scale;
      const double c = std::cos(static_cast<double>(star)), s = std::sin(static_cast<double>(star));
      const float x2 = static_cast<float>(x * c - y * s);
      const float y2 = static_cast<float>(x * s + y * c);
      project_simple(Vec3{x2, y2, z}, 256, 160, 100, &v);
      // Subtracting 12 centres the 24 by 24 sprite on the projected point. The stars are copied
      // without a depth test after all brain faces, so they lie over the brain, and later path
      // points cover earlier ones.
      blit_keyed(page.data(), trunc_to_int(v.sy - 12.0), trunc_to_int(v.sx - 12.0),
                 scratch_buf_a, 24, 24, 0, 320, 0, 200, 0);
    }
    // The size swings between about 1.5 and 3.0. It changes after drawing, so the first frame uses
    // 3.0 and the second 2.98; each limit only sets the step for the next frame.
    star_scale = star_scale + star_step;
    if (star_scale <= 1.5f) star_step = 0.03f;
    if (star_scale >= 3.0f) star_step = -0.03f;
    brain = advance_angle(brain, 0.06f);
    star = advance_angle(star, 0.08f);
    // Position 9 has no caption and takes no draws. The caption of position 11 lies behind the
    // first in the same buffer, at 212 * 70 = 14840.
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
  t.hold(9, 40, 2);
  t.hold(10, 40, 1, 20);
  t.hold(11, 40, 3);
  t.hold(12, 1);
  t.install();
  const std::vector<uint16_t> positions = t.positions, rows = t.rows;
  const uint32_t start_rand = demo_rand_state;
  ASSERT_TRUE(testing::run_scene(scene_brain));
  ASSERT_EQ(test_frame_count(), 120);
  // Rewinding the generator lets the model repeat the very draws the scene made for its captions.
  demo_rand_state = start_rand;
  BrainModel model;
  for (int n = 1; n <= 120; ++n) {
    const Page want = model.frame(positions[n - 1], rows[n - 1]);
    const int at = first_difference(want, shown_page(n));
    ASSERT_EQ(at, -1) << "frame " << n << " pixel (" << at % 320 << ", " << at / 320 << ")";
  }
}

// ---- shared by the models of scenes 7, 9 and 10 ------------------------------

// A picture as its file holds it, read again after the scene has loaded
// another one over it.
struct Picture {
  Page pixels = Page(PAGE_BYTES);
  Palette palette{};
};
Picture picture_file(const char* name) {
  Picture p;
  // A failed load is recorded without stopping, since a fatal assertion cannot be used in a
  // function that returns a value. The caller then goes on with whatever the picture holds.
  EXPECT_EQ(load_gif(name, 0, p.pixels.data(), p.palette.data(), nullptr, nullptr, PAGE_BYTES), 1)
      << name;
  return p;
}

// The parameter is a float, so the sum is already rounded to float when it is compared with the
// double 6.28. Callers therefore add first and wrap in a second step; about 6.30 becomes about
// 0.02.
float stored_wrap(float a) { return static_cast<double>(a) >= 6.28 ? a + -6.28f : a; }

// Faces turned to the viewer in the usual sense (Y < 0).
bool turned_to_viewer(const Vertex& a, const Vertex& b, const Vertex& c) {
  const double y = static_cast<double>(b.sx - a.sx) * (c.sy - a.sy) -
                   static_cast<double>(b.sy - a.sy) * (c.sx - a.sx);
  return static_cast<float>(y) < 0;
}

// Fills the environment coordinates of the whole mesh from its rotated normals. It has to run
// before any fill that reads ex and ey.
void env_map(Mesh& mesh, float a1, float a2, float a3) {
  for (int i = 0; i < mesh.vertex_count; ++i) {
    Vertex& v = mesh.vertices[i];
    env_coords(rotate_yzx(Vec3{v.nx, v.ny, v.nz}, a1, a2, a3), 128, 127, &v);
  }
}

void textured_env(const Vertex& a, const Vertex& b, const Vertex& c, const uint8_t* texture,
                  uint8_t* page) {
  fill_tri_textured_z(T(a.sx), T(a.sy), T(a.ex), T(a.ey), T(b.sx), T(b.sy), T(b.ex), T(b.ey),
                      T(c.sx), T(c.sy), T(c.ex), T(c.ey), 256, texture, 0, T(a.depth), T(b.depth),
                      T(c.depth), page);
}

// ---- scene 7 ----------------------------------------------------------------

struct GlassBallModel {
  int angle = 0;
  float m1 = 0, m2 = 0, m3 = 0, o1 = 0, o2 = 0, o3 = 0;

  Page frame(const Page& picture, int f) {
    Page page(tunnel_texture_buf, tunnel_texture_buf + PAGE_BYTES);
    rotozoom_keyed(picture.data(), page.data(), 2, angle, 30, 100, 160);
    clear_zbuffer();
    // The phases are globals shared with the scene, and they advance before they are read:
    // starting from 0, the first frame uses entries 4 and 6. The mask wraps them at 256, so 252 +
    // 4 gives 0.
    wobble_phase_x = (wobble_phase_x + 4) & 255;
    wobble_phase_y = (wobble_phase_y + 6) & 255;
    const int wx = wobble_table_x[wobble_phase_x], wy = wobble_table_y[wobble_phase_y];
    for (int j = 0; j < ball_set.object_count; ++j) {
      Mesh& mesh = ball_set.objects[j];
      env_map(mesh, m1, m2, m3);
      for (int i = 0; i < mesh.vertex_count; ++i) {
        Vertex& v = mesh.vertices[i];
        project_simple(rotate_zyx(Vec3{v.x, v.y, v.z}, o1, o2, o3), 128,
                       static_cast<float>(160 - wx), static_cast<float>(100 - wy), &v);
      }
      for (int k = 0; k < mesh.face_count; ++k) {
        auto [a, b, c] = face_corners(mesh, k);
        if (!turned_to_viewer(a, b, c)) continue;
        if (f < 28) {
          // Object 0 is filled first with the plain texture; the objects after it go through the
          // blend fill, so their order in the set matters.
          if (j == 0)
            textured_env(a, b, c, tex_balltxt, page.data());
          else
            fill_tri_blend_z(T(a.sx), T(a.sy), T(a.ex), T(a.ey), T(b.sx), T(b.sy), T(b.ex),
                             T(b.ey), T(c.sx), T(c.sy), T(c.ex), T(c.ey), 256, tex_balltxt, 0,
                             T(a.depth), T(b.depth), T(c.depth), page.data());
        }
        // The two ranges overlap on purpose of the scene's look: at 26 and 27 object 0 is filled
        // and outlined, from 28 up only its outline remains and the other objects are not drawn.
        if (f >= 26 && j == 0) {
          brighten_line_10(T(a.sx), T(a.sy), T(b.sx), T(b.sy), page.data(), 0, 320, 0, 200);
          brighten_line_10(T(b.sx), T(b.sy), T(c.sx), T(c.sy), page.data(), 0, 320, 0, 200);
          brighten_line_10(T(c.sx), T(c.sy), T(a.sx), T(a.sy), page.data(), 0, 320, 0, 200);
        }
      }
    }
    const int x = 165 - demo_rand() % 10;
    const int y = 135 - demo_rand() % 10;
    blit_keyed(page.data(), y, x, scratch_buf_b, 160, 70, 0, 320, 0, 200, 0);
    o3 = advance_angle(o3, 0.06f);
    o2 = advance_angle(o2, 0.05f);
    o1 = advance_angle(o1, 0.07f);
    m3 = advance_angle(m3, 0.03f);
    m1 = advance_angle(m1, 0.08f);
    m2 = advance_angle(m2, 0.04f);
    angle += 2;
    // The angle moves in steps of 2 and stays below 360: 358 is followed by 0.
    if (angle >= 360) angle -= 360;
    return page;
  }
};

class ReviewGlassBall : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_show_for_test();
    white_palette(palette_aux);  // as scene 6 leaves it
  }
};

// Ninety ball frames: each shown page is the model's, and each palette the
// flicker of the frame before with the flash of the frame itself.
TEST_F(ReviewGlassBall, EveryShownBallFrameIsTheStepListsFrame) {
  ASSERT_GE(ball_set.object_count, 2);
  SongTimeline t;
  t.hold(12, 90);
  t.hold(13, 1, 1, 40);  // the ball ends here, the frame composed is dropped
  t.hold(13, 1, 1, 50);
  t.hold(14, 2);
  t.install();
  const int start_flicker = flicker_index;
  const uint32_t start_rand = demo_rand_state;
  ASSERT_TRUE(testing::run_scene(scene_glass_ball));
  // Only a lower bound is checked, because the scene goes on to show more after the ball.
  ASSERT_GE(test_frame_count(), 90);

  const Picture ball = picture_file("images\\ballback.gif");
  demo_rand_state = start_rand;
  // The model advances the same global phases the scene used, so they are set back to 0 before the
  // replay.
  wobble_phase_x = wobble_phase_y = 0;
  GlassBallModel model;
  Palette aux = testing::filled_palette(63);
  int outlined = 0;
  for (int n = 1; n <= 90; ++n) {
    const int f = flicker_table[(start_flicker + n - 1) % 200];
    outlined += f >= 26;
    const Page want = model.frame(ball.pixels, f);
    const int at = first_difference(want, shown_page(n));
    ASSERT_EQ(at, -1) << "frame " << n << " pixel (" << at % 320 << ", " << at / 320 << ")";
    // The flash covers 384 bytes, the first 128 colours of three components each; the remaining
    // colours keep their flickered values.
    if (f >= 30) std::memcpy(aux.data(), palette_neg, 384);
    // The last ball palette is replaced by white before the next tick.
    if (n < 90) {
      EXPECT_EQ(testing::palette_of(test_frame_dac(n)), aux) << "upload after frame " << n;
    }
    aux = testing::scaled(ball.palette, f);
  }
  EXPECT_GT(outlined, 0);
}

// ---- scene 9 ----------------------------------------------------------------

struct BlobModel {
  int fade = 32;
  float s = 1.0f;
  int growing = 1;
  float r1 = 0, r2 = 0, r3 = 0;
  Page work = Page(PALETTE_BYTES, 63);

  Page frame(const Page& picture, const uint8_t* target) {
    Page page = picture;
    draw_warp_grid(page.data(), tex_feedback);
    clear_zbuffer();
    wobble_phase_x = (wobble_phase_x + 3) & 255;
    wobble_phase_y = (wobble_phase_y + 4) & 255;
    const int wx = wobble_table_x[wobble_phase_x];
    // The order of these four tests shapes the turn. On reaching 3.5 the size is reduced again in
    // the same frame, so about 3.4 is drawn at the top. At the bottom the flag is set after the
    // growth test, so growth resumes one frame later.
    if (growing == 1 && s < 3.5f) s = s + 0.1f;
    if (s >= 3.5f) growing = 0;
    if (growing == 0 && s > 1.0f) s = s + -0.1f;
    if (s <= 1.0f) growing = 1;
    for (int j = 0; j < amorph_set.object_count; ++j) {
      Mesh& mesh = amorph_set.objects[j];
      for (int i = 0; i < mesh.vertex_count; ++i) {
        Vertex& v = mesh.vertices[i];
        const Vec3 p = rotate_yzx(Vec3{s * v.x, s * v.y, s * v.z}, r1, r2, r3);
        project_simple(p, 128, static_cast<float>(160 - wx), 100, &v);
      }
      for (int k = 0; k < mesh.face_count; ++k) {
        auto [a, b, c] = face_corners(mesh, k);
        // The page is both texture and target, 320 bytes wide, so a face can pick up pixels drawn
        // by earlier faces. The face order is part of the result, and no face is culled.
        fill_tri_textured_z(T(a.sx), T(a.sy), T(a.u), T(a.v), T(b.sx), T(b.sy), T(b.u), T(b.v),
                            T(c.sx), T(c.sy), T(c.u), T(c.v), 320, page.data(), 0, T(a.depth),
                            T(b.depth), T(c.depth), page.data());
      }
    }
    r3 = r3 + 0.04f;
    r1 = r1 + 0.06f;
    r2 = r2 + 0.05f;
    r3 = stored_wrap(r3);
    r1 = stored_wrap(r1);
    r2 = stored_wrap(r2);
    // While component 2 is above 0, each of the first 576 components that exceeds its target drops
    // by one a frame. From 63 with a target of 0 this takes 63 frames and then stops for good.
    if (work[2] != 0)
      for (int k = 0; k < 576; ++k)
        if (work[k] > target[k]) --work[k];
    const int x = 5 - demo_rand() % 10;
    const int y = 145 - demo_rand() % 10;
    blit_keyed(page.data(), y, x, scratch_buf_b, 160, 50, 0, 320, 0, 200, 0);
    return page;
  }
  // After the tick: false when the scene leaves its loop.
  bool after_tick(int position, const uint8_t* target) {
    // The scene leaves only when the fade is used up and position 20 is reached, so a fade still
    // running at position 20 is finished first.
    if (fade <= 0 && position >= 20) return false;
    // The fade-out waits for a position past 18 and for the emergence to end. Because target
    // component 2 is 0, the faded palette keeps it at 0 and the emergence does not start again.
    if (position <= 18 || fade <= 0 || work[2] != 0) return true;
    // At fade 32 the target is unchanged; at 16 a component of 40 becomes 40 * 16 >> 5 = 20. Steps
    // of 2 give sixteen levels, the last one at 2, after which fade is 0.
    for (int k = 0; k < 576; ++k) work[k] = static_cast<uint8_t>((target[k] * fade) >> 5);
    fade -= 2;
    return true;
  }
};

class ReviewBlob : public ::testing::Test {
 protected:
  void SetUp() override { testing::start_show_for_test(); }
};

// Emergence, held picture, fade-out and end: every shown page and palette
// is the model's, the grid continuing from the phase the scene found.
TEST_F(ReviewBlob, EveryShownFrameIsTheStepListsFrame) {
  ASSERT_GE(amorph_set.object_count, 1);
  SongTimeline t;
  t.hold(18, 80);
  t.hold(19, 30);
  t.hold(20, 5);
  t.install();
  const std::vector<uint16_t> positions = t.positions;
  const uint32_t start_rand = demo_rand_state;
  const float start_phase = WARP_PHASE;
  ASSERT_TRUE(testing::run_scene(scene_feedback_blob));
  const Picture blob = picture_file("images\\feedbw.gif");
  ASSERT_EQ(blob.palette[2], 0);  // the emergence ends on this component

  demo_rand_state = start_rand;
  // The warp phase goes back to the value noted before the scene ran, because the grid does not
  // start from a fixed phase.
  WARP_PHASE = start_phase;
  wobble_phase_x = wobble_phase_y = 0;
  BlobModel model;
  int n = 0;
  bool going = true;
  while (going) {
    ++n;
    // Stops the loop if the model wants more frames than the scene showed, before a page that was
    // not recorded is read.
    ASSERT_LE(n, test_frame_count());
    const Page want = model.frame(blob.pixels, blob.palette.data());
    const int at = first_difference(want, shown_page(n));
    ASSERT_EQ(at, -1) << "frame " << n << " pixel (" << at % 320 << ", " << at / 320 << ")";
    // Uploaded before the frame is shown.
    ASSERT_EQ(testing::palette_of(test_frame_dac(n - 1)), testing::palette_of(model.work.data()))
        << "frame " << n;
    // The end test reads the tick after the frame's own.
    going = model.after_tick(positions[std::min<size_t>(n, positions.size() - 1)],
                             blob.palette.data());
  }
  // Checks that the scene ended on the same frame as the model, not merely that their common
  // frames agree.
  EXPECT_EQ(n, test_frame_count());
  EXPECT_EQ(model.fade, 0);
}

// ---- scene 10 ---------------------------------------------------------------

struct PuzzleModel {
  int fade = 0;
  float p1 = 0, p2 = 0, p3 = 0, e1 = 0, e2 = 0, e3 = 0;
  int view = 0;

  Page frame(const Page& tile) {
    // The page starts black, so whatever the floor does not cover stays at colour 0.
    Page page(PAGE_BYTES, 0);
    floor_mirror(1000, 1000, 110, view, 64, tile.data(), scratch_buf_b, page.data());
    clear_zbuffer();
    for (int j = 0; j < puzzle_set.object_count; ++j) {
      Mesh& mesh = puzzle_set.objects[j];
      env_map(mesh, e1, e2, e3);
      for (int i = 0; i < mesh.vertex_count; ++i) {
        Vertex& v = mesh.vertices[i];
        project_simple(rotate_yzx(Vec3{v.x, v.y, v.z}, p1, p2, p3), 128, 160, 100, &v);
      }
      for (int k = 0; k < mesh.face_count; ++k) {
        auto [a, b, c] = face_corners(mesh, k);
        if (turned_to_viewer(a, b, c)) textured_env(a, b, c, tex_puzzenv, page.data());
      }
    }
    // All three sums are stored before any is wrapped, and this happens after drawing, so the
    // first frame shows the object unrotated.
    p3 = p3 + 0.05f, p1 = p1 + 0.03f, p2 = p2 + 0.06f;
    p3 = stored_wrap(p3), p1 = stored_wrap(p1), p2 = stored_wrap(p2);
    e3 = e3 + 0.04f, e1 = e1 + 0.07f, e2 = e2 + 0.04f;
    e3 = stored_wrap(e3), e1 = stored_wrap(e1), e2 = stored_wrap(e2);
    const int x = 85 - demo_rand() % 10;
    const int y = 25 - demo_rand() % 10;
    blit_keyed(page.data(), y, x, scratch_buf_a, 160, 160, 0, 320, 0, 200, 0);
    // The view counts down by 3 and runs from 1 to 1280 once moving: 0 becomes -3 and then 1277,
    // while 3 becomes 0 and then 1280.
    view -= 3;
    if (view <= 0) view += 1280;
    return page;
  }
};

class ReviewPuzzle : public ::testing::Test {
 protected:
  void SetUp() override { testing::start_show_for_test(); }
};

// The floor phase: each shown page is the model's, each palette the fade-in
// level under the flicker of the frame before.
TEST_F(ReviewPuzzle, EveryShownFloorFrameIsTheStepListsFrame) {
  ASSERT_GE(puzzle_set.object_count, 1);
  // The scene continues from this global index, so it is set to 0 to match the model's starting
  // view.
  floor_view_index = 0;
  SongTimeline t;
  t.hold(20, 70);
  t.hold(21, 1, 1, 40);  // read after frame 70: the floor ends
  t.hold(21, 1, 1, 60);  // the portrait's emergence ends at once
  t.hold(22, 40);
  t.install();
  const int start_flicker = flicker_index;
  const uint32_t start_rand = demo_rand_state;
  ASSERT_TRUE(testing::run_scene(scene_puzzle_floor));
  ASSERT_GE(test_frame_count(), 70);

  const Picture plane = picture_file("images\\plane.gif");
  demo_rand_state = start_rand;
  PuzzleModel model;
  Palette work = testing::filled_palette(0), aux = testing::filled_palette(0);
  for (int n = 1; n <= 70; ++n) {
    const Page want = model.frame(plane.pixels);
    const int at = first_difference(want, shown_page(n));
    ASSERT_EQ(at, -1) << "frame " << n << " pixel (" << at % 320 << ", " << at / 320 << ")";
    // The last floor palette is replaced by white before the next tick.
    if (n < 70) {
      EXPECT_EQ(testing::palette_of(test_frame_dac(n)), aux) << "upload after frame " << n;
    }
    // The levels 0, 2 up to 30 are taken in the first sixteen frames, and the palette then stays
    // at level 30. The comparison above uses the palette of the frame before, so the first upload
    // checked is black.
    if (model.fade < 32) {
      work = testing::scaled(plane.palette, model.fade);
      model.fade += 2;
    }
    aux = testing::scaled(work, flicker_table[(start_flicker + n - 1) % 200]);
  }
  // The scene's view index must have moved exactly as often as the model's: 70 steps of 3 from 0
  // end at 1280 - 210 = 1070.
  EXPECT_EQ(floor_view_index, model.view);
}

}  // namespace
}  // namespace vexil
