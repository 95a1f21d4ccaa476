// Scenes 1, 2, 3 and 5 frame by frame against pages composed here step by step from the pipeline and fillers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/camera.h"
#include "assets/mesh.h"
#include "assets/table.h"
#include "common/buffers.h"
#include "common/numeric.h"
#include "common/rand.h"
#include "display/screen.h"
#include "display/shade.h"
#include "effects/tables.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "scenes/scenes.h"
#include "support/scene_harness.h"
#include "support/frames.h"

namespace vexil::testing {
namespace {

using Page = std::vector<uint8_t>;

// ---- steps written out here, one pixel at a time -------------------------------

// The keyed sprite copy: bytes above 0, rows of the sprite's width, cut at the page.
void keyed_copy(Page& page, const uint8_t* sprite, int w, int h, int left, int top) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int px = left + x, py = top + y;
      uint8_t s = sprite[y * w + x];
      // The bounds are tested before the write because left and top can be negative: a caption
      // based at column 5 and shaken by 9 starts at column -4, and its first four columns are
      // dropped instead of landing on the row above.
      if (s == 0 || px < 0 || px >= 320 || py < 0 || py >= 200) continue;
      page[py * 320 + px] = s;
    }
}

// A caption that shakes by the next two draws of the generator, column first.
void shaken_caption(Page& page, uint32_t* rand_state, const uint8_t* sprite, int w, int h,
                    int base_col, int base_row) {
  // The replay starts from the caller's state and hands the advanced state back, so consecutive
  // captions take consecutive pairs of draws. With base 55, 75 and draws 17 and 4 the sprite lands
  // at column 48, row 71.
  RandReplay replay{*rand_state};
  int32_t r1 = replay.next();
  int32_t r2 = replay.next();
  *rand_state = replay.state;
  keyed_copy(page, sprite, w, h, base_col - r1 % 10, base_row - r2 % 10);
}

int t(float v) { return trunc_to_int(v); }

// The pointers lead into the mesh itself, so a shade written through one of them stays on the
// vertex and is seen by every face that shares it.
void corners(Mesh* m, int f, Vertex** a, Vertex** b, Vertex** c) {
  *a = &m->vertices[m->faces[f].i0];
  *b = &m->vertices[m->faces[f].i1];
  *c = &m->vertices[m->faces[f].i2];
}

void outline(Page& page, const Vertex* a, const Vertex* b, const Vertex* c) {
  brighten_line_10(t(a->sx), t(a->sy), t(b->sx), t(b->sy), page.data(), 0, 320, 0, 200);
  brighten_line_10(t(b->sx), t(b->sy), t(c->sx), t(c->sy), page.data(), 0, 320, 0, 200);
  brighten_line_10(t(c->sx), t(c->sy), t(a->sx), t(a->sy), page.data(), 0, 320, 0, 200);
}

// The angle is built by repeated advance_angle calls, not as step times frames, because a single
// product would not carry the float rounding of each addition and could miss a pixel. Zero frames
// give the start value.
float advanced(float start, float step, int frames) {
  float a = start;
  for (int i = 0; i < frames; ++i) a = advance_angle(a, step);
  return a;
}

// The script index of frame k: 1 first, +1 a frame, 0 on reaching the count.
int script_index_of_frame(const CameraScript* script, int k) {
  // With a frame_count of 4 the frames use indices 1, 2, 3, 0, 1. The count must be at least 2,
  // since index 1 is used at once.
  int index = 1;
  for (int i = 0; i < k; ++i) {
    ++index;
    if (index == script->frame_count) index = 0;
  }
  return index;
}

// The turned direction is computed from ux, uy, uz and stored in dx, dy, dz, so the angle is a
// total since the start. Calling this again replaces the direction and does not add to it.
void turn_light_by(Light* light, float a) {
  Vec3 d = rotate_zyx(Vec3{light->ux, light->uy, light->uz}, a, a, a);
  light->dx = d.x;
  light->dy = d.y;
  light->dz = d.z;
}

// Counts differing pixels and reports the first.
int differences(const uint8_t* got, const Page& want, int frame) {
  int n = 0;
  for (int i = 0; i < PAGE_BYTES; ++i) {
    if (got[i] == want[i]) continue;
    // Only the first mismatch gets a message, so a wholly wrong page does not flood the log; the
    // count still covers the whole page.
    if (n == 0)
      ADD_FAILURE() << "frame " << frame << ": first difference at (" << i % 320 << ", " << i / 320
                    << "): " << int(got[i]) << " instead of " << int(want[i]);
    ++n;
  }
  return n;
}

// ---- scene 1 -------------------------------------------------------------------

constexpr float OPENING_STEPS[3][3] = {{0.01f, 0.03f, 0.05f}, {0.04f, 0.07f, 0.02f},
                                       {0.05f, 0.02f, 0.08f}};

// Composes frame k from nothing but k, the scene's loaded buffers and the generator state. The
// layers go down in the order backdrop, tunnel, objects, caption. It overwrites the projected and
// shaded fields of the scene's own vertices, so it has to run after the scene, against the
// recorded pages.
Page opening_frame(int k, bool logo, uint32_t* rand_state) {
  Page page(backdrop_buf, backdrop_buf + PAGE_BYTES);
  clear_zbuffer();
  const int offset = 10 * k;
  for (int i = 0; i < PAGE_BYTES; ++i) {
    // Only backdrop pixels of value 1 are replaced by the tunnel; all others keep the picture.
    if (page[i] != 1) continue;
    int d = static_cast<int>(pixel_radius[i]);
    // The remainders keep both coordinates inside a 256 by 256 texture. In frame 3 the offset is
    // 30; with angle 200, radius 50 and depth 10 the row is 280 % 256 = 24, the column 90, and the
    // byte read is 24 * 256 + 90 = 6234.
    int row = (offset + tunnel_angle[i] + d) % 256;
    int column = (d + tunnel_depth[i] + offset) % 256;
    page[i] = tex_introwrl[row * 256 + column];
  }
  turn_light_by(vexil_set.light, advanced(0.0f, 0.06f, k));
  CameraBasis basis =
      camera_from_frame(&vexil_script->frames[script_index_of_frame(vexil_script, k)]);
  int count = vexil_set.object_count < 5 ? vexil_set.object_count : 5;
  for (int obj = 0; obj < count; ++obj) {
    Mesh* m = &vexil_set.objects[obj];
    for (int i = 0; i < m->vertex_count; ++i) {
      Vertex* v = &m->vertices[i];
      Vec3 p{v->x, v->y, v->z};
      // Objects 0 to 2 spin, each with its own row of steps, while objects 3 and 4 are projected
      // where they stand.
      if (obj < 3)
        p = rotate_zyx(p, advanced(0.0f, OPENING_STEPS[obj][0], k),
                       advanced(0.0f, OPENING_STEPS[obj][1], k),
                       advanced(0.0f, OPENING_STEPS[obj][2], k));
      project_lookat(&basis, p, 160.0f, 100.0f, v);
    }
    const float K = obj < 3 ? 31.0f : 63.0f;
    // No face is culled in this scene: each one is shaded and filled, and the depth values passed
    // along decide what stays visible.
    for (int f = 0; f < m->face_count; ++f) {
      Vertex *a, *b, *c;
      corners(m, f, &a, &b, &c);
      vertex_shade(a, vexil_set.light, K);
      vertex_shade(b, vexil_set.light, K);
      vertex_shade(c, vexil_set.light, K);
      if (obj == 4) {
        fill_tri_textured_z(t(a->sx), t(a->sy), t(a->u), t(a->v), t(b->sx), t(b->sy), t(b->u),
                            t(b->v), t(c->sx), t(c->sy), t(c->u), t(c->v), 128, tex_boxtxt, 0,
                            t(a->depth), t(b->depth), t(c->depth), page.data());
      } else {
        // The spinning objects have their shades moved up by 128 and object 3 uses its shades as
        // they are, so the two groups draw with different palette ranges.
        int base = obj < 3 ? 128 : 0;
        fill_tri_gouraud_z(t(a->sx), t(a->sy), t(a->depth), t(b->sx), t(b->sy), t(b->depth),
                           t(c->sx), t(c->sy), t(c->depth), a->shade + base, b->shade + base,
                           c->shade + base, page.data());
      }
    }
  }
  // The caption comes last so that it lies over the objects. Without the logo no draws are taken,
  // which keeps the replayed generator level with the scene's.
  if (logo) shaken_caption(page, rand_state, picture_buf, 220, 60, 55, 75);
  return page;
}

TEST(ReviewSceneFrames, OpeningFramesAreComposedInTheirOrder) {
  start_show_for_test();
  constexpr int AT_0 = 8, AT_1 = 6;
  SongTimeline tl;
  tl.hold(0, AT_0);
  tl.hold(1, AT_1);
  tl.hold(2, 4);
  tl.install();
  // The state is saved before the scene runs, because the scene itself advances the generator and
  // the model has to repeat the same draws.
  uint32_t state = demo_rand_state;
  scene_opening();
  ASSERT_EQ(test_frame_count(), AT_0 + AT_1);
  ASSERT_GE(vexil_set.object_count, 5) << "every kind of object of the scene is looked at";
  for (int k = 0; k < AT_0 + AT_1; ++k) {
    Page want = opening_frame(k, k >= AT_0, &state);
    EXPECT_EQ(differences(test_frame_page(k), want, k), 0) << "frame " << k;
  }
}

// ---- scenes 2 and 3: environment-mapped spin on the fixed camera -----------------

struct Spin {
  float px, py, pz, nx, ny, nz;
};

// All six angles start at 0 and depend on k alone, so a frame can be composed without composing
// those before it.
Spin spin_of_frame(int k) {
  return Spin{advanced(0, 0.05f, k), advanced(0, 0.03f, k), advanced(0, 0.07f, k),
              advanced(0, 0.03f, k), advanced(0, 0.08f, k), advanced(0, 0.04f, k)};
}

// Environment coordinates come from the rotated normals and screen positions from the rotated
// points, each with its own three angles. Both passes cover the whole mesh before the first face,
// since faces share vertices and need all their corners ready.
void envmap_objects(Page& page, const MeshSet& set, const Spin& s, const uint8_t* texture,
                    float centre_x, int flicker) {
  for (int obj = 0; obj < set.object_count; ++obj) {
    Mesh* m = &set.objects[obj];
    for (int i = 0; i < m->vertex_count; ++i) {
      Vertex* v = &m->vertices[i];
      env_coords(rotate_yzx(Vec3{v->nx, v->ny, v->nz}, s.ny, s.nz, s.nx), 128.0f, 127.0f, v);
    }
    for (int i = 0; i < m->vertex_count; ++i) {
      Vertex* v = &m->vertices[i];
      project_simple(rotate_zyx(Vec3{v->x, v->y, v->z}, s.pz, s.py, s.px), 128.0f, centre_x,
                     100.0f, v);
    }
    for (int f = 0; f < m->face_count; ++f) {
      Vertex *a, *b, *c;
      corners(m, f, &a, &b, &c);
      if (!faces_viewer(a, b, c, +1)) continue;
      // From flicker 28 up a face is drawn as three brightened edges with no fill, so nothing but
      // lines is added to the page.
      if (flicker < 28)
        fill_tri_textured_z(t(a->sx), t(a->sy), t(a->ex), t(a->ey), t(b->sx), t(b->sy), t(b->ex),
                            t(b->ey), t(c->sx), t(c->sy), t(c->ex), t(c->ey), 256, texture, 0,
                            t(a->depth), t(b->depth), t(c->depth), page.data());
      else
        outline(page, a, b, c);
    }
  }
}

// A flicker start that puts values of 28 or more among the first frames.
int flicker_start_before_high_values(int frames) {
  // The window wraps at 200, the length of the cycle the frames read. The start itself must lie
  // below 28, so that the run opens with filled faces and reaches outlines later. If no start
  // fits, 0 is returned.
  for (int start = 0; start < 200; ++start) {
    bool high = false;
    for (int k = 0; k < frames; ++k) high |= flicker_table[(start + k) % 200] >= 28;
    if (high && flicker_table[start] < 28) return start;
  }
  return 0;
}

TEST(ReviewSceneFrames, StarFramesAreComposedInTheirOrder) {
  start_show_for_test();
  constexpr int FRAMES = 40;
  SongTimeline tl;
  tl.hold(2, FRAMES);
  tl.hold(3, 4);
  tl.install();
  const int f0 = flicker_start_before_high_values(FRAMES);
  white_palette(palette_aux);
  // Setting the index fixes which flicker value each frame gets: frame k reads entry (f0 + k) %
  // 200.
  flicker_index = f0;
  uint32_t state = demo_rand_state;
  scene_star();
  ASSERT_EQ(test_frame_count(), FRAMES);
  int wire_frames = 0;
  for (int k = 0; k < FRAMES; ++k) {
    // Each clip picture is held for three frames and the sequence runs 0 up to 12 and back down to
    // 1. Frame 39 is step 13, which shows picture 24 - 13 = 11.
    int step = (k / 3) % 24;
    Page page(play_frames[step <= 12 ? step : 24 - step],
              play_frames[step <= 12 ? step : 24 - step] + PAGE_BYTES);
    keyed_copy(page, picture_buf, 320, 200, 0, 0);
    clear_zbuffer();
    int flicker = flicker_table[(f0 + k) % 200];
    wire_frames += flicker >= 28;
    envmap_objects(page, star_set, spin_of_frame(k), tex_phongmap, 274.0f, flicker);
    shaken_caption(page, &state, scratch_buf_b, 140, 60, 5, 75);
    EXPECT_EQ(differences(test_frame_page(k), page, k), 0) << "frame " << k;
  }
  // Proves that the outline branch was exercised; without such a frame the page comparisons would
  // cover filled faces only.
  EXPECT_GT(wire_frames, 0);
}

TEST(ReviewSceneFrames, SpikeFramesAreComposedInTheirOrder) {
  start_show_for_test();
  constexpr int AT_2 = 6, AT_3 = 30;
  SongTimeline tl;
  tl.hold(2, AT_2);
  tl.hold(3, AT_3);
  tl.hold(5, 4, 1, 40);
  tl.install();
  const int f0 = flicker_start_before_high_values(AT_2 + AT_3);
  white_palette(palette_aux);
  flicker_index = f0;
  uint32_t state = demo_rand_state;
  scene_spike();
  ASSERT_EQ(test_frame_count(), AT_2 + AT_3);
  // Two copies of a 244-row strip stand one below the other and climb two rows a frame. A copy
  // that reaches -244 has left the top and goes to 244, directly under the other, which is then at
  // 0.
  int strip_a = 0, strip_b = 244;
  for (int k = 0; k < AT_2 + AT_3; ++k) {
    const uint8_t* backdrop = clip_frames[(k / 3) % 6];
    Page page(backdrop, backdrop + PAGE_BYTES);
    clear_zbuffer();
    keyed_copy(page, tex_symbols, 32, 244, 280, strip_a);
    keyed_copy(page, tex_symbols, 32, 244, 280, strip_b);
    strip_a -= 2;
    strip_b -= 2;
    if (strip_a == -244) strip_a = 244;
    if (strip_b == -244) strip_b = 244;
    envmap_objects(page, spike_set, spin_of_frame(k), tex_spike, 75.0f,
                   flicker_table[(f0 + k) % 200]);
    // The caption starts with position 3, at frame 6, and the generator is replayed only from
    // there on.
    if (k >= AT_2) shaken_caption(page, &state, credits_buf_a, 300, 80, 15, 65);
    EXPECT_EQ(differences(test_frame_page(k), page, k), 0) << "frame " << k;
  }
}

// ---- scene 5 -------------------------------------------------------------------

// The tumble of object 0: every sum stored as a float first, then each stored
// value compared with 6.28 and wrapped.
struct Tumble {
  float px = 0, py = 0, pz = 0, nx = 0, ny = 0, nz = 0;
  void step() {
    float* angles[6] = {&px, &pz, &py, &nx, &nz, &ny};
    const float steps[6] = {0.07f, 0.06f, 0.08f, 0.03f, 0.06f, 0.04f};
    // All six additions finish before any wrap, and the pointer order px, pz, py, nx, nz, ny has
    // to match the order of the steps. An angle that reaches about 6.30 continues from about 0.02.
    for (int i = 0; i < 6; ++i) *angles[i] = *angles[i] + steps[i];
    for (float* a : {&px, &py, &pz, &nx, &ny, &nz})
      if (static_cast<double>(*a) >= 6.28) *a = *a + -6.28f;
  }
};

// Composes one page from k, the tumble reached so far and this frame's flicker value. The light,
// the camera and the two strips are worked out afresh from k, whereas the tumble is carried by the
// caller.
Page prince_frame(int k, const Tumble& tumble, int flicker) {
  Page page(picture_buf, picture_buf + PAGE_BYTES);
  clear_zbuffer();
  int rows[2] = {0, 300};
  for (int i = 0; i < k; ++i)
    for (int& r : rows) {
      r -= 2;
      if (r == -300) r = 300;
    }
  for (int top : rows)
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 172; ++x) {
        // The strip serves as a mask: its nonzero bytes select the pixels to recolour, and their
        // values are not copied. Columns need no clipping, because x stays below 172.
        if (top + y < 0 || top + y >= 200 || scratch_buf_a[y * 172 + x] == 0) continue;
        uint8_t& p = page[(top + y) * 320 + x];
        // The pixel already on the page chooses the table row, so a second pass would change it
        // again. The two strips stay 300 rows apart and therefore never touch the same pixel
        // twice.
        p = light_table[p * 256 + 200];
      }
  turn_light_by(prince_set.light, advanced(0.0f, 0.06f, k));
  CameraBasis basis =
      camera_from_frame(&prince_script->frames[script_index_of_frame(prince_script, k)]);
  const uint8_t* textures[3] = {tex_princep, tex_princew, tex_princeg};
  for (int obj = 0; obj < 3; ++obj) {
    Mesh* m = &prince_set.objects[obj];
    for (int i = 0; i < m->vertex_count; ++i) {
      Vertex* v = &m->vertices[i];
      Vec3 p{v->x, v->y, v->z};
      // Only object 0 tumbles and gets environment coordinates; the other two keep their stored u
      // and v and move on screen through the camera alone.
      if (obj == 0) {
        Vec3 n = rotate_zyx(Vec3{v->nx, v->ny, v->nz}, tumble.nz, tumble.ny, tumble.nx);
        env_coords(n, 128.0f, 127.0f, v);
        v->ez = n.z;
        p = rotate_zyx(p, tumble.pz, tumble.py, tumble.px);
      }
      project_lookat(&basis, p, 160.0f, 90.0f, v);
    }
    for (int f = 0; f < m->face_count; ++f) {
      Vertex *a, *b, *c;
      corners(m, f, &a, &b, &c);
      vertex_shade(a, prince_set.light, 90.0f);
      vertex_shade(b, prince_set.light, 90.0f);
      vertex_shade(c, prince_set.light, 90.0f);
      // The facing sign is the opposite of the one used for the star and spike. Shading stands
      // before this test, so corners of rejected faces are shaded too.
      if (!faces_viewer(a, b, c, -1)) continue;
      if (flicker >= 28) {
        outline(page, a, b, c);
        continue;
      }
      bool env = obj == 0;
      fill_tri_textured_lit_z(t(a->sx), t(a->sy), t(env ? a->ex : a->u), t(env ? a->ey : a->v),
                              a->shade, t(b->sx), t(b->sy), t(env ? b->ex : b->u),
                              t(env ? b->ey : b->v), b->shade, t(c->sx), t(c->sy),
                              t(env ? c->ex : c->u), t(env ? c->ey : c->v), c->shade, 256,
                              textures[obj], t(a->depth), t(b->depth), t(c->depth), page.data());
    }
  }
  return page;
}

TEST(ReviewSceneFrames, PrinceFramesAreComposedInTheirOrder) {
  start_show_for_test();
  load_table("chunks\\prince.tbl");
  constexpr int FRAMES = 30;
  SongTimeline tl;
  tl.hold(6, FRAMES);
  tl.hold(10, 4);
  tl.install();
  const int f0 = flicker_start_before_high_values(FRAMES);
  flicker_index = f0;
  scene_prince();
  ASSERT_EQ(test_frame_count(), FRAMES);
  // The model indexes exactly three objects and three textures, so a different count would make it
  // read past a list or leave an object out.
  ASSERT_EQ(prince_set.object_count, 3);
  Tumble tumble;
  for (int k = 0; k < FRAMES; ++k) {
    Page want = prince_frame(k, tumble, flicker_table[(f0 + k) % 200]);
    EXPECT_EQ(differences(test_frame_page(k), want, k), 0) << "frame " << k;
    // The step follows the comparison, so frame 0 is composed with all angles at 0.
    tumble.step();
  }
}

}  // namespace
}  // namespace vexil::testing
