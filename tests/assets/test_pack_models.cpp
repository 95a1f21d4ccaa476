// The pack's meshes and camera flights: loadable, sized and wound for the scenes that draw them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>

#include "assets/camera.h"
#include "assets/commands.h"
#include "assets/mesh.h"
#include "assets/mesh_pack.h"
#include "assets/mesh_shapes.h"
#include "support/asset_fixtures.h"
#include "support/paths.h"
#include "render/pipeline.h"
#include "support/png_dump.h"

namespace vexil::tools {
namespace {

using namespace vexil;

// The pack built once for the whole file.
const std::string& pack() {
  // The initialiser runs on the first call only, so whichever test asks first builds the pack. The
  // focal constants are computed there too, which means a test has to go through pack() before it
  // projects anything.
  static std::string dir = [] {
    compute_focal_constants();
    std::string d = vexil::testing::make_temp_dir("pack_models");
    EXPECT_EQ(build_models(d.c_str()), 0);
    return d;
  }();
  return dir;
}

struct Loaded {
  std::vector<MeshObject> objects;
  MeshPoint light;
  // Points into the static array of load_model, so it stays valid after the Loaded value is gone.
  const MeshSet* set;
};

// Through the show's own loader. The sets stay loaded, as in the show.
Loaded load_model(int i) {
  static MeshSet sets[MESH_FILE_COUNT];
  static bool loaded[MESH_FILE_COUNT];
  // Each file is read and parsed once; later calls reuse the set and only build the object list
  // again.
  if (!loaded[i]) {
    std::vector<uint8_t> bytes = vexil::testing::read_file(pack() + "/meshes/" + MODEL_FILES[i].name);
    EXPECT_EQ(load_mesh_memory(i, bytes.data(), bytes.size(), &sets[i]), 0) << MODEL_FILES[i].name;
    loaded[i] = true;
  }
  Loaded m;
  m.set = &sets[i];
  m.objects = objects_of_set(sets[i]);
  // A set without a light gives (0, 0, 0), which EveryFileIsWrittenAndReadsBack then reports,
  // since it asks for a length above zero.
  m.light = sets[i].light ? MeshPoint{sets[i].light->px, sets[i].light->py, sets[i].light->pz} : MeshPoint{0, 0, 0};
  return m;
}

// The frames of a flight as the show's loader keeps them.
const CameraScript* load_flight(int i) {
  static CameraScript* scripts[CAMERA_FILE_COUNT];
  // A null entry means that the flight has not been loaded yet. The size is passed along because
  // the bytes read from the file carry no terminating zero.
  if (!scripts[i]) {
    std::vector<uint8_t> text = vexil::testing::read_file(pack() + "/meshes/" + FLIGHT_FILES[i].name);
    EXPECT_EQ(load_camera_memory(i, reinterpret_cast<const char*>(text.data()), text.size(), &scripts[i]), 0);
  }
  return scripts[i];
}

MeshPoint eye_of(const CameraFrame& f) { return {f.px, f.py, f.pz}; }

// ---- The scenes' projections at rest, through the show's pipeline -------------------

struct Projected {
  // For LOOKAT views depth is measured from the eye. For the other kinds the camera distance D
  // still has to be added, as the on-screen test does.
  double sx, sy, depth;
  MeshPoint world;  // the point the camera looks at, after the scene's scale and tilt
};

MeshPoint sub(MeshPoint a, MeshPoint b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(MeshPoint a, MeshPoint b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
MeshPoint cross(MeshPoint a, MeshPoint b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
MeshPoint unit(MeshPoint a) {
  // The vector must not have zero length, as the division has no guard.
  double l = std::sqrt(dot(a, a));
  return {a.x / l, a.y / l, a.z / l};
}

// SIMPLE and HOUSE are projected in the same way; WHIRL adds a tilt before the same projection,
// and LOOKAT takes its camera from a flight.
enum Kind { LOOKAT, SIMPLE, WHIRL, HOUSE };

struct SceneView {
  const char* file;
  Kind kind;
  int flight;        // FLIGHT_FILES index for LOOKAT
  double D, cx, cy;  // fixed camera distance and centre
  double scale;      // the largest scale the scene applies to the positions
  int sense;         // +1 draws Y < 0, -1 draws Y > 0, 0 draws every face
  int drawn;         // objects the scene draws
  double wobble_x, wobble_y;  // how far the scene moves the centre each way
};

// Every model except starpth.qvr has a row, that one having points but no faces. LOOKAT rows leave
// D at 0 because their distance comes from the flight. The drawn count may be below the file's
// object count: vexil00 holds seven objects and draws five.
const SceneView VIEWS[] = {
    {"vexil00.qvr", LOOKAT, 0, 0, 160, 100, 1.0, 0, 5, 0, 0},
    {"Star.qvr", SIMPLE, -1, 128, 274, 100, 1.0, 1, 1, 0, 0},
    {"spike.qvr", SIMPLE, -1, 128, 75, 100, 1.0, 1, 1, 0, 0},
    {"prince.qvr", LOOKAT, 1, 0, 160, 90, 1.0, -1, 3, 0, 0},
    {"brain.qvr", SIMPLE, -1, 256, 160, 100, 3.8, 1, 3, 0, 0},
    {"3dball.qvr", SIMPLE, -1, 128, 160, 100, 1.0, 1, 3, 80, 40},
    {"radio.qvr", LOOKAT, 2, 0, 160, 100, 1.0, -1, 3, 0, 0},
    {"amorph.qvr", SIMPLE, -1, 128, 160, 100, 3.5, 0, 1, 80, 0},
    {"puzzle.qvr", SIMPLE, -1, 128, 160, 100, 1.0, 1, 1, 0, 0},
    {"dual.qvr", SIMPLE, -1, 256, 160, 100, 4.0, 1, 1, 80, 40},
    {"whirl.qvr", WHIRL, -1, 256, 100, 100, 1.0, 1, 3, 0, 40},
    {"house.qvr", HOUSE, -1, 128, 160, 100, 1.0, -1, 1, 0, 0},
};

int model_index(const char* name) {
  for (int i = 0; i < 13; ++i)
    if (std::strcmp(MODEL_FILES[i].name, name) == 0) return i;
  return -1;
}

Vec3 vec(MeshPoint p) { return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)}; }

// Scales first, then tilts if the scene does, then projects. The basis is read only for LOOKAT, so
// other kinds may pass null; dx and dy shift the centre of the other kinds and are ignored for
// LOOKAT.
Projected project(const SceneView& view, MeshPoint p, const CameraBasis* basis, double dx, double dy) {
  p = {p.x * view.scale, p.y * view.scale, p.z * view.scale};
  Vertex v{};
  switch (view.kind) {
    case LOOKAT:
      project_lookat(basis, vec(p), static_cast<float>(view.cx), static_cast<float>(view.cy), &v);
      break;
    case WHIRL: {
      // Tilted back by -0.5 about x, then seen from 256 about the screen centre.
      double c = std::cos(-0.5), s = std::sin(-0.5);
      // Both new coordinates are computed from the old ones before p is assigned. With c about
      // 0.878 and s about -0.479, the point (0, 0, 100) becomes roughly (0, 47.9, 87.8).
      p = {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
      project_simple(vec(p), static_cast<float>(view.D), static_cast<float>(view.cx + dx),
                     static_cast<float>(view.cy + dy), &v);
      break;
    }
    case SIMPLE:
    case HOUSE:
      project_simple(vec(p), static_cast<float>(view.D), static_cast<float>(view.cx + dx),
                     static_cast<float>(view.cy + dy), &v);
      break;
  }
  return {v.sx, v.sy, v.depth, p};
}

double orientation(Projected a, Projected b, Projected c) {
  // Twice the signed area of the projected triangle: (0,0), (10,0), (0,10) gives 100, and swapping
  // two corners gives -100. The sign decides which faces a scene keeps, and the preview also uses
  // it for its pixel weights.
  return (b.sx - a.sx) * (c.sy - a.sy) - (b.sy - a.sy) * (c.sx - a.sx);
}

TEST(PackModels, EveryFileIsWrittenAndReadsBack) {
  for (int i = 0; i < 13; ++i) {
    Loaded m = load_model(i);
    ASSERT_FALSE(m.objects.empty()) << MODEL_FILES[i].name;
    for (const MeshObject& o : m.objects) {
      EXPECT_FALSE(o.vertices.empty()) << MODEL_FILES[i].name;
      // Counted rather than checked one by one, so a bad object gives one failure and not one for
      // every vertex.
      int outside = 0;
      for (const MeshVertex& v : o.vertices) {
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << MODEL_FILES[i].name;
        // Texture coordinates inside the texture the scene addresses.
        if (v.u < 0 || v.v < 0 || v.u >= MODEL_FILES[i].layout.tex_u || v.v >= MODEL_FILES[i].layout.tex_v) ++outside;
      }
      EXPECT_EQ(outside, 0) << MODEL_FILES[i].name;
      int bad_index = 0;
      for (const MeshTri& f : o.faces)
        for (int32_t idx : {f.a, f.b, f.c})
          if (idx < 0 || idx >= static_cast<int32_t>(o.vertices.size())) ++bad_index;
      EXPECT_EQ(bad_index, 0) << MODEL_FILES[i].name;
    }
    EXPECT_GT(dot(m.light, m.light), 0.0) << MODEL_FILES[i].name;
  }
}

TEST(PackModels, ObjectCountsAreWhatTheScenesExpect) {
  struct Case {
    const char* file;
    size_t objects;
  } cases[] = {{"vexil00.qvr", 7}, {"prince.qvr", 3}, {"radio.qvr", 3}, {"whirl.qvr", 3}, {"starpth.qvr", 1},
               {"Star.qvr", 1},    {"spike.qvr", 1},  {"amorph.qvr", 1}, {"3dball.qvr", 3}};
  // These are the counts in the files, not the numbers drawn.
  for (const Case& c : cases) EXPECT_EQ(load_model(model_index(c.file)).objects.size(), c.objects) << c.file;
  // The star path is points only.
  Loaded path = load_model(model_index("starpth.qvr"));
  EXPECT_TRUE(path.objects[0].faces.empty());
  EXPECT_GE(path.objects[0].vertices.size(), 16u);
}

TEST(PackModels, FaceCountsStayWithinWhatTheShowDraws) {
  for (const SceneView& view : VIEWS) {
    Loaded m = load_model(model_index(view.file));
    size_t faces = 0;
    // Only drawn objects count, and they come first in the file. Asking for more than the file
    // holds would read past the list.
    for (int k = 0; k < view.drawn; ++k) faces += m.objects[k].faces.size();
    EXPECT_GE(faces, 100u) << view.file;
    EXPECT_LE(faces, 2100u) << view.file;
  }
}

// The parts of each set that the scene turns about the origin: the loader's
// normals point from the origin, so these are centred on it together.
bool turns(const char* file, size_t k) {
  // The parts left out stand away from the origin or are not turned about it, so they must not
  // shift the common bounding box. Files not named here have all their objects measured.
  if (std::strcmp(file, "vexil00.qvr") == 0) return k <= 2;
  if (std::strcmp(file, "prince.qvr") == 0) return k == 0;
  if (std::strcmp(file, "radio.qvr") == 0) return k == 2;
  return true;
}

TEST(PackModels, ShapesAreClosedAndCentredOnTheirOrigin) {
  for (int i = 0; i < 13; ++i) {
    Loaded m = load_model(i);
    // The bounds start inside out, so the first vertex sets both. If r is still 0 at the end, no
    // object was measured, as with the star path, and the centre check is skipped.
    MeshPoint lo = {1e9, 1e9, 1e9}, hi = {-1e9, -1e9, -1e9};
    double r = 0;
    for (size_t k = 0; k < m.objects.size(); ++k) {
      const MeshObject& o = m.objects[k];
      if (o.faces.empty()) continue;
      if (turns(MODEL_FILES[i].name, k)) {
        for (const MeshVertex& v : o.vertices) {
          lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
          hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
          r = std::max(r, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
        }
      }
      // Closed: every edge is used by exactly two faces, in opposite
      // directions. Positions are compared, not indices: seams duplicate
      // vertices. The cage of the glass ball is open on purpose.
      if (std::strcmp(MODEL_FILES[i].name, "3dball.qvr") == 0 && k == 2) continue;
      std::map<std::tuple<long, long, long>, int> ids;
      auto id = [&](int idx) {
        const MeshVertex& v = o.vertices[idx];
        // Rounding to thousandths gives the copies of a seam vertex the same key, even if they
        // differ by a tiny rounding error: 1.2341 and 1.2339 both become 1234.
        auto key = std::make_tuple(std::lround(v.x * 1000), std::lround(v.y * 1000), std::lround(v.z * 1000));
        // emplace leaves an existing entry alone and returns it, so a position keeps its first
        // number; new positions get 0, 1, 2 and so on.
        return ids.emplace(key, static_cast<int>(ids.size())).first->second;
      };
      std::map<std::pair<int, int>, int> edges;
      for (const MeshTri& f : o.faces) {
        int a = id(f.a), b = id(f.b), c = id(f.c);
        // Edges are stored with their direction. In a closed shape with consistent winding, two
        // neighbouring faces run along their common edge in opposite directions.
        edges[{a, b}]++;
        edges[{b, c}]++;
        edges[{c, a}]++;
      }
      int open = 0;
      for (const auto& [e, count] : edges) {
        auto back = edges.find({e.second, e.first});
        // A count of 2 means that two faces run along the edge the same way, so one of them is
        // wound wrongly. A missing reverse edge means a hole.
        if (count != 1 || back == edges.end() || back->second != 1) ++open;
      }
      EXPECT_EQ(open, 0) << MODEL_FILES[i].name << " object " << k;
    }
    if (r > 0) {
      MeshPoint centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
      // The middle of the bounding box may lie off the origin by less than a tenth of the farthest
      // vertex's distance: under 5 units for a radius of 50.
      EXPECT_LT(std::sqrt(dot(centre, centre)), 0.1 * r) << MODEL_FILES[i].name;
    }
  }
}

TEST(PackModels, EachSceneSeesItsObjectsOnScreenAndFromOutside) {
  for (const SceneView& view : VIEWS) {
    Loaded m = load_model(model_index(view.file));
    CameraBasis basis{};
    MeshPoint frames_eye = {0, 0, 0};
    if (view.kind == LOOKAT) {
      const CameraScript* script = load_flight(view.flight);
      ASSERT_GE(script->frame_count, 2);
      basis = camera_from_frame(&script->frames[1]);  // the scene's script index starts at 1
      // Kept for the winding check below, which needs the eye in the same space as the world
      // points.
      frames_eye = eye_of(script->frames[1]);
    }
    // Takes the four extreme positions of the centre. A wobble of 0 gives the same position again,
    // which repeats the check without changing it.
    for (double dx : {-view.wobble_x, view.wobble_x})
      for (double dy : {-view.wobble_y, view.wobble_y})
        for (int k = 0; k < view.drawn; ++k) {
          const MeshObject& o = m.objects[k];
          std::vector<Projected> p;
          double lo_x = 1e9, hi_x = -1e9, lo_y = 1e9, hi_y = -1e9;
          for (const MeshVertex& v : o.vertices) {
            p.push_back(project(view, {v.x, v.y, v.z}, &basis, dx, dy));
            lo_x = std::min(lo_x, p.back().sx);
            hi_x = std::max(hi_x, p.back().sx);
            lo_y = std::min(lo_y, p.back().sy);
            hi_y = std::max(hi_y, p.back().sy);
            // Each vertex has to lie more than one unit in front of the eye. At or behind the eye
            // the perspective division would blow up or mirror the point.
            EXPECT_GT(p.back().depth + (view.kind == LOOKAT ? 0 : view.D), 1.0) << view.file;
          }
          EXPECT_GE(lo_x, 0.0) << view.file << " object " << k << " wobble " << dx << "," << dy;
          EXPECT_LE(hi_x, 319.0) << view.file << " object " << k << " wobble " << dx << "," << dy;
          EXPECT_GE(lo_y, 0.0) << view.file << " object " << k << " wobble " << dx << "," << dy;
          EXPECT_LE(hi_y, 199.0) << view.file << " object " << k << " wobble " << dx << "," << dy;
          // Not a speck either.
          EXPECT_GT(std::max(hi_x - lo_x, hi_y - lo_y), 12.0) << view.file << " object " << k;
          // One centre position is enough for the winding, because moving the centre shifts all
          // projected corners alike and leaves the signed areas as they are. Views that draw every
          // face have no winding to check.
          if (view.sense == 0 || dx != -view.wobble_x || dy != -view.wobble_y) continue;
          // The faces the scene keeps are those whose outside looks at the
          // eye. Outside: the side the enclosed volume's sign gives.
          MeshPoint eye = view.kind == LOOKAT ? frames_eye : MeshPoint{0, 0, -view.D};
          // A negative volume means that the faces are wound the other way round, so the sign
          // turns the cross product below into an outward direction.
          double volume = mesh_volume(o);
          int wrong = 0, kept_count = 0;
          for (const MeshTri& f : o.faces) {
            double y = orientation(p[f.a], p[f.b], p[f.c]);
            bool kept = view.sense > 0 ? y < 0 : y > 0;
            // Uses the points after scale and tilt, since the eye is given in that space; the
            // untilted vertices would give wrong answers for the whirl.
            MeshPoint n = cross(sub(p[f.b].world, p[f.a].world), sub(p[f.c].world, p[f.a].world));
            double facing = dot(n, sub(eye, p[f.a].world)) * (volume > 0 ? 1 : -1);
            if (std::fabs(y) < 0.5) continue;  // edge-on: either answer will do
            kept_count += kept;
            if (kept != (facing > 0)) ++wrong;
          }
          // Without this the next check would pass if every face were edge-on or turned away.
          EXPECT_GT(kept_count, 0) << view.file << " object " << k;
          EXPECT_EQ(wrong, 0) << view.file << " object " << k;
        }
  }
}

// The objects that tumble about their origin stay on the page in every
// orientation, at the scene's largest scale and its centre's farthest swing.
TEST(PackModels, TumblingObjectsStayOnScreen) {
  for (const SceneView& view : VIEWS) {
    if (view.kind == LOOKAT) continue;
    Loaded m = load_model(model_index(view.file));
    double lo_x = 1e9, hi_x = -1e9, lo_y = 1e9, hi_y = -1e9;
    for (int step = 0; step < 60; ++step) {
      float az = 0.37f * step, ay = 0.61f * step, ax = 0.83f * step;
      // The whirl and the brain turn about their vertical axis only.
      if (view.kind == WHIRL || std::strcmp(view.file, "brain.qvr") == 0) az = ax = 0;
      for (int k = 0; k < view.drawn; ++k)
        for (const MeshVertex& v : m.objects[k].vertices) {
          Vec3 r = rotate_zyx({static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}, az, ay, ax);
          Projected p = project(view, {r.x, r.y, r.z}, nullptr, 0, 0);
          lo_x = std::min(lo_x, p.sx - view.wobble_x);
          hi_x = std::max(hi_x, p.sx + view.wobble_x);
          lo_y = std::min(lo_y, p.sy - view.wobble_y);
          hi_y = std::max(hi_y, p.sy + view.wobble_y);
        }
    }
    std::printf("%-12s turning: columns %6.1f .. %6.1f, rows %6.1f .. %6.1f\n", view.file, lo_x, hi_x, lo_y, hi_y);
    // A tip may touch the edge for a frame; nothing leaves the page by more.
    EXPECT_GE(lo_x, -4.0) << view.file;
    EXPECT_LE(hi_x, 323.0) << view.file;
    EXPECT_GE(lo_y, -4.0) << view.file;
    EXPECT_LE(hi_y, 203.0) << view.file;
  }
}

TEST(PackModels, StarPathStampsStayOnScreen) {
  Loaded m = load_model(model_index("starpth.qvr"));
  for (double scale : {1.5, 3.0})
    for (double angle = 0; angle < 6.28; angle += 0.2)
      for (const MeshVertex& v : m.objects[0].vertices) {
        double x = v.x * scale, y = v.y * scale, z = v.z * scale;
        // The path turns in its own x-y plane and z stays as it is, so the perspective factor of a
        // point is the same at every angle.
        double x2 = x * std::cos(angle) - y * std::sin(angle), y2 = x * std::sin(angle) + y * std::cos(angle);
        // At z = 0 the factor 256 / (z + 256) is 1 and the point keeps its size; a negative z
        // enlarges its distance from the centre (160, 100).
        double sx = x2 * 256 / (z + 256) + 160, sy = y2 * 256 / (z + 256) + 100;
        // Each stamp gets 12 pixels of room on every side of its centre, so the centre itself has
        // to stay within 12 to 308 across and 12 to 188 down.
        EXPECT_GE(sx - 12, 0.0);
        EXPECT_LE(sx + 12, 320.0);
        EXPECT_GE(sy - 12, 0.0);
        EXPECT_LE(sy + 12, 200.0);
      }
}

TEST(PackModels, FlightsLoopWithoutAJump) {
  for (int i = 0; i < 4; ++i) {
    const CameraScript* script = load_flight(i);
    ASSERT_EQ(script->frame_count, FLIGHT_FILES[i].frames) << FLIGHT_FILES[i].name;
    double largest = 0, smallest = 1e9;
    for (int k = 0; k < script->frame_count; ++k) {
      const CameraFrame& a = script->frames[k];
      const CameraFrame& b = script->frames[(k + 1) % script->frame_count];  // the wrap to frame 0 included
      MeshPoint d = sub(eye_of(b), eye_of(a));
      double step = std::sqrt(dot(d, d));
      largest = std::max(largest, step);
      smallest = std::min(smallest, step);
      MeshPoint view = sub({a.tx, a.ty, a.tz}, eye_of(a));
      // Keeps the eye well away from the point it looks at; if the two met, the view would have no
      // direction.
      EXPECT_GT(std::sqrt(dot(view, view)), 150.0) << FLIGHT_FILES[i].name;
    }
    // Neighbouring frames, the last and first among them, must not share an eye position, or the
    // camera would stand still for a frame.
    EXPECT_GT(smallest, 0.0) << FLIGHT_FILES[i].name;
    // Bounds how uneven the flight may be: with a smallest step of 3, the largest has to stay
    // below 7. The wrap is measured as well, so a jump at the end of the loop fails here.
    EXPECT_LT(largest, 2.0 * smallest + 1.0) << FLIGHT_FILES[i].name;
  }
}

TEST(PackModels, NormalsAreUnitVectors) {
  // A vertex at the origin would get no direction; none of the shaded sets has one.
  for (int i = 0; i < MESH_FILE_COUNT; ++i) {
    // The path of points is loaded without normals or a light direction, so its zero vectors would
    // fail the check.
    if (i == MESH_STARPTH) continue;
    const MeshSet* set = load_model(i).set;
    int bad = 0;
    for (int k = 0; k < set->object_count; ++k) {
      const Mesh& m = set->objects[k];
      for (int j = 0; j < m.face_count; ++j)
        for (int32_t c : {m.faces[j].i0, m.faces[j].i1, m.faces[j].i2}) {
          const Vertex& v = m.vertices[c];
          if (std::fabs(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz - 1.0) > 1e-4) ++bad;
        }
    }
    EXPECT_EQ(bad, 0) << MODEL_FILES[i].name;
    EXPECT_NEAR(set->light->ux * set->light->ux + set->light->uy * set->light->uy + set->light->uz * set->light->uz,
                1.0, 1e-4);
  }
}

TEST(PackModels, TwoBuildsGiveTheSameBytes) {
  // The second build needs a directory of its own; writing over the first would leave nothing to
  // compare with.
  std::string again = vexil::testing::make_temp_dir("pack_models_again");
  ASSERT_EQ(build_models(again.c_str()), 0);
  for (const auto& entry : std::filesystem::directory_iterator(pack() + "/meshes")) {
    std::string name = entry.path().filename().string();
    EXPECT_EQ(vexil::testing::read_file(entry.path().string()), vexil::testing::read_file(again + "/meshes/" + name)) << name;
  }
}

TEST(PackModels, ObjCommandExportsEveryMesh) {
  // A copy, because argv takes pointers to writable characters and pack() returns a const
  // reference. The strings have to outlive the call.
  std::string dir = pack();
  std::string arg0 = "vexil-assets", arg1 = "obj";
  char* argv[] = {arg0.data(), arg1.data(), dir.data()};
  ASSERT_EQ(cmd_obj(3, argv), 0);
  for (const ModelFile& file : MODEL_FILES) {
    std::string stem = std::filesystem::path(file.name).stem().string();
    std::ifstream in(dir + "/obj/" + stem + ".obj");
    ASSERT_TRUE(in.good()) << stem;
    std::string line;
    size_t v = 0, f = 0;
    while (std::getline(in, line)) {
      // The space after the letter matters: without it the texture and normal lines, vt and vn,
      // would count as vertices.
      if (line.rfind("v ", 0) == 0) ++v;
      if (line.rfind("f ", 0) == 0) ++f;
    }
    Loaded m = load_model(model_index(file.name));
    size_t want_v = 0, want_f = 0;
    for (const MeshObject& o : m.objects) {
      want_v += o.vertices.size();
      want_f += o.faces.size();
    }
    EXPECT_EQ(v, want_v) << stem;
    EXPECT_EQ(f, want_f) << stem;
  }
}

// Flat-shaded pictures of every scene's objects at rest, for a person to look at.
TEST(PackModels, PreviewPictures) {
  std::string out = vexil::testing::build_dir() + "/previews";
  std::filesystem::create_directories(out);
  uint8_t dac[768];
  // A grey ramp in the 0 to 63 range of a VGA palette: index 255 becomes 63, index 40 becomes 10.
  for (int i = 0; i < 256; ++i) dac[3 * i] = dac[3 * i + 1] = dac[3 * i + 2] = static_cast<uint8_t>(i / 4);
  for (const SceneView& view : VIEWS) {
    Loaded m = load_model(model_index(view.file));
    CameraBasis basis{};
    if (view.kind == LOOKAT) basis = camera_from_frame(&load_flight(view.flight)->frames[1]);
    std::vector<uint8_t> page(64000, 0);
    // One depth per pixel, starting farther away than anything drawn, so that the nearest face
    // wins whatever the drawing order.
    std::vector<double> z(64000, 1e30);
    MeshPoint light = unit({-0.4, -0.6, -0.7});
    if (view.kind == LOOKAT) light = unit({0.3, 0.6, -0.7});
    int drawn = 0;
    for (int k = 0; k < view.drawn; ++k) {
      const MeshObject& o = m.objects[k];
      std::vector<Projected> p;
      for (const MeshVertex& v : o.vertices) p.push_back(project(view, {v.x, v.y, v.z}, &basis, 0, 0));
      for (const MeshTri& f : o.faces) {
        double y = orientation(p[f.a], p[f.b], p[f.c]);
        // The same choice of faces as in the on-screen test. Written as !(y < 0), it also drops
        // faces seen exactly edge-on.
        if (view.sense > 0 && !(y < 0)) continue;
        if (view.sense < 0 && !(y > 0)) continue;
        const MeshVertex &A = o.vertices[f.a], &B = o.vertices[f.b], &C = o.vertices[f.c];
        MeshPoint n = unit(cross(sub({B.x, B.y, B.z}, {A.x, A.y, A.z}), sub({C.x, C.y, C.z}, {A.x, A.y, A.z})));
        if (view.sense < 0) n = {-n.x, -n.y, -n.z};
        double lit = std::fabs(dot(n, light));
        // The absolute value above keeps lit within 0 to 1 for either winding, so colours run from
        // 40 to 240 and no face is drawn in the background's 0.
        uint8_t colour = static_cast<uint8_t>(40 + 200 * lit);
        // The triangle's bounding box is cut to the 320 by 200 page, which keeps the indices into
        // page and z in range.
        int x0 = std::max(0, static_cast<int>(std::min({p[f.a].sx, p[f.b].sx, p[f.c].sx})));
        int x1 = std::min(319, static_cast<int>(std::max({p[f.a].sx, p[f.b].sx, p[f.c].sx})));
        int y0 = std::max(0, static_cast<int>(std::min({p[f.a].sy, p[f.b].sy, p[f.c].sy})));
        int y1 = std::min(199, static_cast<int>(std::max({p[f.a].sy, p[f.b].sy, p[f.c].sy})));
        // Views that draw every face can reach this point with an edge-on one, and the weights
        // below divide by y.
        if (y == 0) continue;
        for (int py = y0; py <= y1; ++py)
          for (int px = x0; px <= x1; ++px) {
            Projected q = {px + 0.5, py + 0.5, 0, {0, 0, 0}};
            // Each weight is the share of the area opposite one corner. Dividing by the signed
            // area makes all three non-negative inside the triangle for either winding, and they
            // add up to 1.
            double w0 = orientation(p[f.b], p[f.c], q) / y, w1 = orientation(p[f.c], p[f.a], q) / y,
                   w2 = orientation(p[f.a], p[f.b], q) / y;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            double d = w0 * p[f.a].depth + w1 * p[f.b].depth + w2 * p[f.c].depth;
            if (d >= z[py * 320 + px]) continue;
            z[py * 320 + px] = d;
            page[py * 320 + px] = colour;
            // Counts writes rather than distinct pixels: a pixel covered again by a nearer face
            // counts twice.
            ++drawn;
          }
      }
    }
    EXPECT_GT(drawn, 300) << view.file;
    std::string name = std::filesystem::path(view.file).stem().string();
    EXPECT_TRUE(vexil::testing::write_page_png(out + "/" + name + ".png", page.data(), dac, 2));
  }
}

}  // namespace
}  // namespace vexil::tools
