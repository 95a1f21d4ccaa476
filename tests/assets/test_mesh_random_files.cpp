// The thirteen mesh loaders against their load steps written out, on random files of several objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/mesh.h"
#include "common/rand.h"
#include "common/state.h"
#include "support/asset_fixtures.h"
#include "support/frames.h"

namespace vexil {
namespace {

using testing::RawObject;

// The columns of the file table: divisor (0 for the halving), texture
// scales, the y/z exchange, whether it is the path of points.
struct Row {
  int id;
  double divisor;
  double u_scale, v_scale;
  bool swap, path;
};
const Row ROWS[] = {
    {MESH_VEXIL00, 2.5, 128, 128, true, false}, {MESH_SPIKE, 1.5, 256, 256, false, false},
    {MESH_STAR, 2.5, 256, 256, false, false},   {MESH_PRINCE, 0, 256, 256, true, false},
    {MESH_BRAIN, 6.8, 256, 256, false, false},  {MESH_STARPTH, 3.0, 1, 1, false, true},
    {MESH_3DBALL, 2.2, 256, 256, false, false}, {MESH_RADIO, 1.8, 128, 128, true, false},
    {MESH_PUZZLE, 0, 256, 256, false, false},   {MESH_DUAL, 6.0, 256, 256, false, false},
    {MESH_AMORPH, 6.0, 320, 200, false, false}, {MESH_HOUSE, 0, 256, 256, false, false},
    {MESH_WHIRL, 0, 256, 256, false, false},
};

float scaled(const Row& r, float c) {
  // Both branches work in double and round once. The loader's result is compared bit for bit, so a
  // division in float would not do for divisors such as 6.8.
  return r.divisor == 0 ? static_cast<float>(c * 0.5) : static_cast<float>(c / r.divisor);
}

void unit(float x, float y, float z, float* ox, float* oy, float* oz) {
  // The squares are added in the order y, x, z. Floating-point sums depend on their order, and the
  // results are compared exactly.
  const double l2 = static_cast<double>(y) * y + static_cast<double>(x) * x + static_cast<double>(z) * z;
  // Without this case the scale would be infinite, and infinity times zero would give NaN in all
  // three components.
  if (l2 == 0) {
    *ox = *oy = *oz = 0;  // the loader's choice for a vertex at the origin
    return;
  }
  const float s = static_cast<float>(1.0 / std::sqrt(l2));
  *ox = static_cast<float>(static_cast<double>(x) * s);
  *oy = static_cast<float>(static_cast<double>(y) * s);
  *oz = static_cast<float>(static_cast<double>(z) * s);
}

// Steps 8 to 12 on the raw objects: what every vertex and the light hold.
struct Expected {
  std::vector<std::vector<Vertex>> vertices;
  Light light{};
};

Expected expected_load(const Row& r, const std::vector<RawObject>& objects, float lx, float ly, float lz,
                       uint32_t rand_state) {
  Expected e;
  // The replay runs on its own copy of the state, so working out the expected values does not
  // advance the generator that the loader will use.
  testing::RandReplay replay{rand_state};
  auto draw = [&replay] { return replay.next(); };
  for (size_t i = 0; i < objects.size(); ++i) {
    std::vector<Vertex> vs;
    for (const testing::RawVertex& raw : objects[i].vertices) {
      Vertex v{};
      v.x = scaled(r, raw.x);
      v.y = scaled(r, raw.y);
      v.z = scaled(r, raw.z);
      // The exchange comes after the scaling and before the jitter, so the second draw moves the
      // value that was read as z.
      if (r.swap) std::swap(v.y, v.z);
      v.u = r.path ? raw.u : static_cast<float>(raw.u * r.u_scale);
      v.v = r.path ? raw.v : static_cast<float>(raw.v * r.v_scale);
      // Only the opening file's seventh object draws, vertex by vertex, in the order x, y, z,
      // shade.
      if (r.id == MESH_VEXIL00 && i == 6) {
        v.x = static_cast<float>(v.x + (draw() % 100 - 50));
        v.y = static_cast<float>(v.y + (draw() % 100 - 50));
        v.z = static_cast<float>(v.z + (draw() % 100 - 50));
        v.shade = draw() % 63 + 31;
      }
      vs.push_back(v);
    }
    e.vertices.push_back(vs);
  }
  e.light.px = lx;
  // The light's y and z change places for every row, whatever r.swap says, and the light is not
  // divided.
  e.light.py = lz;
  e.light.pz = ly;
  // Leaving here keeps the normals and the light's direction at zero for the path of points.
  if (r.path) return e;
  // Normals are set by walking the faces, after the jitter has moved the positions. A vertex
  // shared by several faces is computed again with the same result, since only its position
  // counts.
  for (size_t i = 0; i < objects.size(); ++i)
    for (const testing::RawFace& f : objects[i].faces)
      for (int32_t k : {f.i0, f.i1, f.i2}) {
        Vertex& v = e.vertices[i][static_cast<size_t>(k)];
        unit(v.x, v.y, v.z, &v.nx, &v.ny, &v.nz);
      }
  unit(e.light.px, e.light.py, e.light.pz, &e.light.ux, &e.light.uy, &e.light.uz);
  return e;
}

// Gives values between about -1460 and 1460, with fractions that seldom divide evenly, so rounding
// differences have a chance to show.
float coordinate(testing::Lcg* g) { return static_cast<float>(g->in(-200000, 200000)) / 137.0f; }

// Eight objects, so that the opening file's seventh one is shaken; some
// vertices belong to no face and keep a zero normal.
std::vector<RawObject> random_objects(testing::Lcg* g) {
  std::vector<RawObject> objects(8);
  for (RawObject& o : objects) {
    // At least one vertex is needed, or the range 0 to n - 1 for the face indices would be empty.
    const int n = g->in(1, 12);
    for (int k = 0; k < n; ++k)
      o.vertices.push_back({coordinate(g), coordinate(g), coordinate(g), g->in(0, 1000) / 999.0f,
                            g->in(0, 1000) / 999.0f});
    const int faces = g->in(0, 10);
    for (int k = 0; k < faces; ++k) o.faces.push_back({g->in(0, n - 1), g->in(0, n - 1), g->in(0, n - 1)});
  }
  return objects;
}

TEST(MeshRandomFiles, EveryFileRowLoadsRandomObjectsAsItsStepsSay) {
  const int saved_log = opt_log;
  opt_log = 0;
  // The fixed seed makes each run use the same files, so a failure can be repeated.
  testing::Lcg g{5};
  for (int round = 0; round < 8; ++round) {
    for (const Row& r : ROWS) {
      const std::vector<RawObject> objects = random_objects(&g);
      const float lx = coordinate(&g), ly = coordinate(&g), lz = coordinate(&g);
      const std::vector<uint8_t> bytes = testing::raw_qvr(objects, lx, ly, lz);
      // Taken before the load, because the load advances the state and the expected jitter has to
      // start from the same point.
      const uint32_t state = demo_rand_state;
      const Expected want = expected_load(r, objects, lx, ly, lz, state);
      MeshSet set{};
      ASSERT_EQ(load_mesh_memory(r.id, bytes.data(), bytes.size(), &set), 0) << mesh_file_name(r.id);
      // Four draws per vertex of the shaken object, none elsewhere.
      const uint32_t drawn_state = demo_rand_state;
      // Winds the generator back, steps it by the expected number of draws and compares the end
      // states. The state the loader left is then put back, so the next file starts from there.
      demo_rand_state = state;
      if (r.id == MESH_VEXIL00)
        for (size_t k = 0; k < 4 * objects[6].vertices.size(); ++k) demo_rand();
      EXPECT_EQ(drawn_state, demo_rand_state) << mesh_file_name(r.id);
      demo_rand_state = drawn_state;

      ASSERT_EQ(set.object_count, 8);
      for (size_t i = 0; i < objects.size(); ++i) {
        const Mesh& m = set.objects[i];
        ASSERT_EQ(m.vertex_count, static_cast<int32_t>(objects[i].vertices.size()));
        ASSERT_EQ(m.face_count, static_cast<int32_t>(objects[i].faces.size()));
        for (int32_t k = 0; k < m.face_count; ++k) {
          ASSERT_EQ(m.faces[k].i0, objects[i].faces[k].i0);
          ASSERT_EQ(m.faces[k].i1, objects[i].faces[k].i1);
          ASSERT_EQ(m.faces[k].i2, objects[i].faces[k].i2);
        }
        for (int32_t k = 0; k < m.vertex_count; ++k) {
          const Vertex& a = m.vertices[k];
          const Vertex& b = want.vertices[i][static_cast<size_t>(k)];
          const float ga[9] = {a.x, a.y, a.z, a.u, a.v, a.nx, a.ny, a.nz, static_cast<float>(a.shade)};
          // Both arrays list the fields in the same order, and the index printed on failure refers
          // to it: 0 to 2 position, 3 and 4 texture, 5 to 7 normal, 8 shade. Shades reach at most
          // 93, which a float holds exactly.
          const float gb[9] = {b.x, b.y, b.z, b.u, b.v, b.nx, b.ny, b.nz, static_cast<float>(b.shade)};
          for (int f = 0; f < 9; ++f)
            ASSERT_EQ(ga[f], gb[f]) << mesh_file_name(r.id) << " object " << i << " vertex " << k << " field " << f;
        }
      }
      const Light& l = *set.light;
      const float la[6] = {l.px, l.py, l.pz, l.ux, l.uy, l.uz};
      const float lb[6] = {want.light.px, want.light.py, want.light.pz, want.light.ux, want.light.uy, want.light.uz};
      for (int f = 0; f < 6; ++f) ASSERT_EQ(la[f], lb[f]) << mesh_file_name(r.id) << " light field " << f;
      free_mesh_set(&set);
    }
  }
  opt_log = saved_log;
}

}  // namespace
}  // namespace vexil
