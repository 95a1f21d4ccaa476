// Review of scenes 11-13 frame by frame: their objects redrawn from the written-out vertex arithmetic and compared pixel for pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "assets/mesh.h"
#include "common/buffers.h"
#include "common/numeric.h"
#include "display/screen.h"
#include "display/shade.h"
#include "effects/tables.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "scenes/scenes.h"
#include "support/scene_assets.h"

namespace vexil {
namespace {

using testing::Page;
using testing::SongTimeline;

// ---- The arithmetic as written: double work, every named value a float ----

float fl(double v) { return static_cast<float>(v); }

// The wrap of advance_angle: the unrounded sum is tested.
float advance(float a, float step) {
  const double sum = static_cast<double>(a) + step;
  float next = fl(sum);
  if (sum >= 6.28) next = fl(static_cast<double>(next) + -6.2800002f);
  return next;
}

// The split screen's wrap: the stored sum is tested.
float advance_stored(float a, float step) {
  float next = fl(static_cast<double>(a) + step);
  if (static_cast<double>(next) >= 6.28) next = fl(static_cast<double>(next) + -6.2800002f);
  return next;
}

// The fixed camera: z + D is the divisor, the quotient a float before the
// centre is added.
void project(float X, float Y, float Z, double D, double cx, double cy, Vertex* v) {
  const float q = fl(Z + D);
  v->sx = fl(fl(X * D / q) + cx);
  v->sy = fl(fl(Y * D / q) + cy);
  v->depth = Z;
}

double orientation(const Vertex& a, const Vertex& b, const Vertex& c) {
  const float bx = b.sx - a.sx, by = b.sy - a.sy, cx = c.sx - a.sx, cy = c.sy - a.sy;
  return static_cast<double>(bx) * cy - static_cast<double>(by) * cx;
}

int32_t tr(double v) { return trunc_to_int(v); }

// Direction from the eye, then the face from the 256x256 texture about the centre.
void view_env_face(Vertex* a, Vertex* b, Vertex* c, int sense, double cx, double cy, const uint8_t* texture,
                   uint8_t* page) {
  for (Vertex* v : {a, b, c}) {
    const float k = fl(1.0 / std::sqrt(static_cast<double>(v->sx) * v->sx + static_cast<double>(v->sy) * v->sy +
                                       static_cast<double>(v->depth) * v->depth));
    v->ex = fl(static_cast<double>(v->sx) * k);
    v->ey = fl(static_cast<double>(v->sy) * k);
    v->ez = fl(static_cast<double>(v->depth) * k);
  }
  const double V = orientation(*a, *b, *c);
  if (sense > 0 ? !(V < 0) : !(V > 0)) return;
  auto u = [](const Vertex* v) { return tr(128.0 * v->ex + 127.0); };
  auto w = [](const Vertex* v) { return tr(128.0 * v->ey + 127.0); };
  fill_tri_textured_z(tr(a->sx + cx), tr(a->sy + cy), u(a), w(a), tr(b->sx + cx), tr(b->sy + cy), u(b), w(b),
                      tr(c->sx + cx), tr(c->sy + cy), u(c), w(c), 256, texture, 0, tr(a->depth), tr(b->depth),
                      tr(c->depth), page);
}

// ---- Objects with corners all round and normals of their own ----

// A squashed octahedron with a tilted top: eight faces, both senses seen
// as it turns, and normals that are not the corners' directions.
void add_solid(testing::CraftedSet* set, float r, float dx, float dy, float dz) {
  const std::vector<Vec3> corners = {{dx + r, dy + 3, dz - 2},       {dx - r, dy - 4, dz + 5},
                                     {dx + 2, dy + r * 0.8f, dz + 1}, {dx - 3, dy - r * 0.7f, dz - 1},
                                     {dx + 1, dy + 5, dz + r * 1.1f}, {dx - 2, dy - 1, dz - r}};
  set->add_object(corners, {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}});
  std::vector<Vertex>& v = set->vertices.back();
  for (size_t i = 0; i < v.size(); ++i) {
    const double nx = std::sin(i * 1.3 + 0.2), ny = std::cos(i * 0.7 + 1.0), nz = std::sin(i * 2.1 + 0.5);
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    v[i].nx = fl(nx / len);
    v[i].ny = fl(ny / len);
    v[i].nz = fl(nz / len);
  }
}

// Pixels that differ between two pages, with the first few named.
int differing(const uint8_t* got, const uint8_t* want, int frame, const char* what) {
  int n = 0;
  for (int i = 0; i < PAGE_BYTES; ++i) {
    if (got[i] == want[i]) continue;
    if (n < 3)
      ADD_FAILURE() << what << " frame " << frame << ": pixel (" << i % 320 << ", " << i / 320 << ") is "
                    << int(got[i]) << ", the arithmetic gives " << int(want[i]);
    ++n;
  }
  return n;
}

class ReviewScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_show_for_test();
    blank_palette();
  }

  // The first FRAMES frames of `scene` with no object in `target`, then the
  // same run again from the same start with `set` in place: the frames
  // without objects are the background the objects are drawn on.
  std::vector<Page> background_then_run(void (*scene)(), MeshSet* target, testing::CraftedSet* set,
                                        const SongTimeline& t);
};

constexpr int FRAMES = 240;

std::vector<Page> ReviewScenes::background_then_run(void (*scene)(), MeshSet* target, testing::CraftedSet* set,
                                                    const SongTimeline& t) {
  std::vector<Page> plain;
  {
    testing::CraftedSet none;
    none.install(target);
    t.install();
    EXPECT_TRUE(testing::run_scene(scene));
    plain = testing::frames_of(0, FRAMES);
  }
  SetUp();
  set->install(target);
  t.install();
  EXPECT_TRUE(testing::run_scene(scene));
  EXPECT_GE(test_frame_count(), FRAMES);
  return plain;
}

// Whirl: four objects (the fourth shares the third's angle and row), every
// frame the picture with the objects drawn over it.
TEST_F(ReviewScenes, WhirlObjectsFollowTheSpinTiltAndViewDirection) {
  testing::CraftedSet set;
  add_solid(&set, 60, 0, -20, 10);
  add_solid(&set, 45, -40, 30, -20);
  add_solid(&set, 50, 50, 10, 30);
  add_solid(&set, 30, 10, 60, -40);
  set.install(&whirl_set);
  const int phase_x0 = wobble_phase_x, phase_y0 = wobble_phase_y;
  const Page picture = testing::page_of(picture_buf);
  SongTimeline t;
  t.hold(20, FRAMES + 10);
  t.hold(29, 40);
  t.install();
  ASSERT_TRUE(testing::run_scene(scene_whirl));
  ASSERT_GE(test_frame_count(), FRAMES);

  float spin[3] = {0, 0, 0};
  const float steps[3] = {0.07f, 0.05f, 0.08f};
  int px = phase_x0, py = phase_y0;
  const double ct = std::cos(-0.5f), st = std::sin(-0.5f);
  int drawn = 0;
  for (int n = 0; n < FRAMES; ++n) {
    px = (px + 6) & 255;
    py = (py + 3) & 255;
    const int wx = wobble_table_y[px], wy = wobble_table_y[py];
    Page page = picture;
    clear_zbuffer();
    for (size_t i = 0; i < set.meshes.size(); ++i) {
      const size_t k = i < 3 ? i : 2;
      const double c = std::cos(spin[k]), s = std::sin(spin[k]);
      const double yc = k == 0 ? 100 : k == 1 ? 100 - wx : 100 - wy;
      std::vector<Vertex> v = set.vertices[i];
      for (Vertex& p : v) {
        const float X1 = fl(p.x * c + p.z * s), Z1 = fl(-p.x * s + p.z * c);
        const float Y2 = fl(p.y * ct - Z1 * st), Z2 = fl(p.y * st + Z1 * ct);
        project(X1, Y2, Z2, 256, 0, 0, &p);
      }
      for (const Face& f : set.faces[i])
        view_env_face(&v[f.i0], &v[f.i1], &v[f.i2], 1, 100, yc, tex_fadepng, page.data());
    }
    for (int k = 0; k < 3; ++k) spin[k] = advance(spin[k], steps[k]);
    drawn += testing::pixels_differing(page.data(), picture.data());
    ASSERT_EQ(differing(test_frame_page(n), page.data(), n, "whirl"), 0);
  }
  EXPECT_GT(drawn, FRAMES * 2000);
}

// Rotozoom house: the same frames with no house give the background; the
// house turns about z, y, x and is drawn where its orientation is positive.
TEST_F(ReviewScenes, HouseFollowsItsTurnProjectionAndViewDirection) {
  SongTimeline t;
  t.hold(30, FRAMES + 5);
  t.hold(34, 5);
  testing::CraftedSet set;
  add_solid(&set, 55, 0, 0, 0);
  add_solid(&set, 25, 60, -30, 20);
  const std::vector<Page> plain = background_then_run(scene_rotozoom_house, &house_set, &set, t);
  ASSERT_EQ(plain.size(), static_cast<size_t>(FRAMES));
  ASSERT_GE(test_frame_count(), FRAMES);

  float a = 0, b = 0, c = 0;
  int drawn = 0;
  for (int n = 0; n < FRAMES; ++n) {
    Page page = plain[n];
    clear_zbuffer();
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const double cc = std::cos(c), sc = std::sin(c);
    for (size_t i = 0; i < set.meshes.size(); ++i) {
      std::vector<Vertex> v = set.vertices[i];
      for (Vertex& p : v) {
        const float X1 = fl(p.x * ca - p.y * sa), Y1 = fl(p.x * sa + p.y * ca);
        const float X2 = fl(X1 * cb + p.z * sb), Z2 = fl(-X1 * sb + p.z * cb);
        const float Y3 = fl(Y1 * cc - Z2 * sc), Z3 = fl(Y1 * sc + Z2 * cc);
        project(X2, Y3, Z3, 128, 0, 0, &p);
      }
      for (const Face& f : set.faces[i])
        view_env_face(&v[f.i0], &v[f.i1], &v[f.i2], -1, 160, 100, tex_fadepng2, page.data());
    }
    c = advance(c, 0.08f);
    b = advance(b, 0.05f);
    a = advance(a, 0.06f);
    drawn += testing::pixels_differing(page.data(), plain[n].data());
    ASSERT_EQ(differing(test_frame_page(n), page.data(), n, "house"), 0);
  }
  EXPECT_GT(drawn, FRAMES * 2000);
}

// Split screen: the pulsing object filled on the left through its turned
// normals and outlined on the right. The caption is drawn over the
// object, so its box (x 236..316, y 171..199) is left out of the compare.
TEST_F(ReviewScenes, SplitScreenObjectFollowsThePulseTumbleAndMapping) {
  SongTimeline t;
  t.hold(0, FRAMES + 5);
  t.hold(25, 5, 1, 47);
  t.hold(26, 400);
  const int phase_x0 = wobble_phase_x, phase_y0 = wobble_phase_y;
  testing::CraftedSet set;
  add_solid(&set, 30, 0, 0, 0);
  add_solid(&set, 12, -25, 15, 10);
  const std::vector<Page> plain = background_then_run(scene_split_screen, &dual_set, &set, t);
  ASSERT_EQ(plain.size(), static_cast<size_t>(FRAMES));
  ASSERT_GE(test_frame_count(), FRAMES);

  float size = 1.0f;
  int growing = 0;
  float p1 = 0, p2 = 0, p3 = 0, e1 = 0, e2 = 0, e3 = 0;
  int px = phase_x0, py = phase_y0;
  int filled = 0, lit = 0;
  const int saved_right = clip_right;
  clip_right = 160;
  for (int n = 0; n < FRAMES; ++n) {
    px = (px + 6) & 255;
    py = (py + 8) & 255;
    const int wx = wobble_table_x[px], wy = wobble_table_y[py];
    if (growing == 1 && size < 4.0f) size = size + 0.1f;
    if (size >= 4.0f) growing = 0;
    if (growing == 0 && size > 1.0f) size = size + -0.1f;
    if (size <= 1.0f) growing = 1;
    Page page = plain[n];
    clear_zbuffer();
    const double c1 = std::cos(e1), s1 = std::sin(e1), c2 = std::cos(e2), s2 = std::sin(e2);
    const double c3 = std::cos(e3), s3 = std::sin(e3);
    const double cp1 = std::cos(p1), sp1 = std::sin(p1), cp2 = std::cos(p2), sp2 = std::sin(p2);
    const double cp3 = std::cos(p3), sp3 = std::sin(p3);
    for (size_t i = 0; i < set.meshes.size(); ++i) {
      std::vector<Vertex> v = set.vertices[i];
      for (Vertex& p : v) {
        const float P = fl(p.nx * c1 + p.nz * s1), Q = fl(-p.nx * s1 + p.nz * c1);
        const float R = fl(P * c2 - p.ny * s2), T2 = fl(P * s2 + p.ny * c2);
        const float T = fl(T2 * c3 - Q * s3);
        p.ex = fl(128.0 * R + 127.0);
        p.ey = fl(128.0 * T + 127.0);
        const float X = size * p.x, Y = size * p.y, Z = size * p.z;
        const float X1 = fl(X * cp1 + Z * sp1), Z1 = fl(-X * sp1 + Z * cp1);
        const float X2 = fl(X1 * cp2 - Y * sp2), Y2 = fl(X1 * sp2 + Y * cp2);
        const float Y3 = fl(Y2 * cp3 - Z1 * sp3), Z3 = fl(Y2 * sp3 + Z1 * cp3);
        project(X2, Y3, Z3, 256, 160 - wx, 100 - wy, &p);
      }
      for (const Face& f : set.faces[i]) {
        const Vertex &a = v[f.i0], &b = v[f.i1], &c = v[f.i2];
        const bool front = orientation(a, b, c) < 0;
        if (front)
          fill_tri_textured_z(tr(a.sx), tr(a.sy), tr(a.ex), tr(a.ey), tr(b.sx), tr(b.sy), tr(b.ex), tr(b.ey),
                              tr(c.sx), tr(c.sy), tr(c.ex), tr(c.ey), 256, tex_bittxt, 0, tr(a.depth),
                              tr(b.depth), tr(c.depth), page.data());
        auto edge = [&](const Vertex& p, const Vertex& q) {
          brighten_line_20(tr(p.sx), tr(p.sy), tr(q.sx), tr(q.sy), page.data(), 160, 320, 0, 200);
        };
        if (front) edge(a, b);
        edge(b, c);
        edge(c, a);
      }
    }
    p3 = advance_stored(p3, 0.08f);
    p1 = advance_stored(p1, 0.07f);
    p2 = advance_stored(p2, 0.06f);
    e3 = advance_stored(e3, 0.04f);
    e1 = advance_stored(e1, 0.07f);
    e2 = advance_stored(e2, 0.09f);
    Page got = testing::page_of(test_frame_page(n));
    for (int y = 171; y < 200; ++y)
      for (int x = 236; x <= 316; ++x) got[y * 320 + x] = page[y * 320 + x] = 0;
    for (int i = 0; i < PAGE_BYTES; ++i)
      if (page[i] != plain[n][i]) ++(i % 320 < 160 ? filled : lit);
    ASSERT_EQ(differing(got.data(), page.data(), n, "split"), 0);
  }
  clip_right = saved_right;
  EXPECT_GT(filled, FRAMES * 300);
  EXPECT_GT(lit, FRAMES * 100);
}

}  // namespace
}  // namespace vexil
