// The mesh loaders: transforms per file, normals, the light, the jitter, the log, bad files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/mesh.h"
#include "common/files.h"
#include "common/rand.h"
#include "common/state.h"
#include "support/asset_fixtures.h"
#include "support/frames.h"
#include "support/paths.h"

namespace vexil {
namespace {

using testing::RawFace;
using testing::RawObject;
using testing::RawVertex;
using testing::raw_qvr;
using testing::raw_qvr_counts;

// Captures the render log in a temporary stream.
class MeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = vexil::testing::make_temp_dir("mesh");
    set_data_dir(dir_.c_str());
    opt_log = 0;
    log_file = nullptr;
  }
  void TearDown() override {
    vexil::testing::reset_render_log();
    vexil::testing::free_loaded_assets();
    set_data_dir(".");
  }
  // Log lines need both the option and a stream. The temporary stream starts empty, so log_text()
  // can be compared whole.
  void start_log() {
    opt_log = 1;
    log_file = std::tmpfile();
  }
  std::string log_text() { return vexil::testing::stream_text(log_file); }
  // Puts the bytes where the loader will look for this id, then loads them from offset 0 and
  // passes on its result, 0 or -1. The file table's names use backslashes, which have to become
  // slashes before the file is written.
  int load(int id, const std::vector<uint8_t>& bytes) {
    std::string name = mesh_file_name(id);
    for (char& c : name)
      if (c == '\\') c = '/';
    vexil::testing::write_file(dir_ + "/" + name, bytes);
    return load_mesh_file(id, 0);
  }
  std::string dir_;
};

RawObject one_vertex_object(RawVertex v) {
  RawObject o;
  o.vertices = {v};
  // The face names vertex 0 three times. That is enough to give the vertex a normal, because the
  // normal comes from the position and not from the face's plane.
  o.faces = {{0, 0, 0}};
  return o;
}

// --- The columns of the file table ------------------------------------------

struct FileRowCase {
  int id;
  const char* file;
  MeshSet* set;
  double divisor;  // 0: halved
  bool swap_yz;
  float u, v;      // what (0.5, 0.25) becomes
};

// GoogleTest finds this overload through the argument's namespace and shows the file name for a
// case instead of its raw bytes.
void PrintTo(const FileRowCase& c, std::ostream* os) { *os << c.file; }

class MeshFileRows : public MeshTest, public ::testing::WithParamInterface<FileRowCase> {};

float expected_position(double divisor, float c) {
  // The division is done in double and rounded to float once, and a divisor of 0 selects the
  // halving: 10 with 2.5 gives 4, 10 with 0 gives 5.
  return divisor == 0.0 ? c * 0.5f : static_cast<float>(static_cast<double>(c) / divisor);
}

TEST_P(MeshFileRows, TransformPositionsTextureAndLight) {
  const FileRowCase& c = GetParam();
  EXPECT_STREQ(mesh_file_name(c.id), c.file);
  // A file with a single object has no seventh one to jitter, so the load must leave the
  // generator's state alone, even for the opening mesh.
  const uint32_t rand_before = demo_rand_state;
  ASSERT_EQ(load(c.id, raw_qvr({one_vertex_object({5, 10, 20, 0.5f, 0.25f})}, 1, 2, 3)), 0);
  EXPECT_EQ(demo_rand_state, rand_before) << "only the opening mesh's seventh object draws";
  ASSERT_EQ(c.set->object_count, 1);
  const Vertex& v = c.set->objects[0].vertices[0];
  const float x = expected_position(c.divisor, 5), y = expected_position(c.divisor, 10),
              z = expected_position(c.divisor, 20);
  EXPECT_EQ(v.x, x);
  // Scaling comes before the exchange. For vexil00 the raw z of 20 becomes 8 and ends up in y,
  // while the raw y of 10 becomes 4 and ends up in z.
  EXPECT_EQ(v.y, c.swap_yz ? z : y);
  EXPECT_EQ(v.z, c.swap_yz ? y : z);
  // The texture scale differs by file: 0.5 becomes 64 at a scale of 128 and 128 at 256. Amorph
  // scales by 320 and 200, giving 160 and 50, and starpth keeps the raw values.
  EXPECT_EQ(v.u, c.u);
  EXPECT_EQ(v.v, c.v);
  // The light's y and z are exchanged in every file.
  EXPECT_EQ(c.set->light->px, 1.0f);
  EXPECT_EQ(c.set->light->py, 3.0f);
  EXPECT_EQ(c.set->light->pz, 2.0f);
  EXPECT_EQ(v.shade, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Mesh, MeshFileRows,
    ::testing::Values(FileRowCase{MESH_VEXIL00, "meshes\\vexil00.qvr", &vexil_set, 2.5, true, 64, 32},
                      FileRowCase{MESH_SPIKE, "meshes\\spike.qvr", &spike_set, 1.5, false, 128, 64},
                      FileRowCase{MESH_STAR, "meshes\\Star.qvr", &star_set, 2.5, false, 128, 64},
                      FileRowCase{MESH_PRINCE, "meshes\\prince.qvr", &prince_set, 0.0, true, 128, 64},
                      FileRowCase{MESH_BRAIN, "meshes\\brain.qvr", &brain_set, 6.8, false, 128, 64},
                      FileRowCase{MESH_STARPTH, "meshes\\starpth.qvr", &starpth_set, 3.0, false, 0.5f, 0.25f},
                      FileRowCase{MESH_3DBALL, "meshes\\3dball.qvr", &ball_set, 2.2, false, 128, 64},
                      FileRowCase{MESH_RADIO, "meshes\\radio.qvr", &radio_set, 1.8, true, 64, 32},
                      FileRowCase{MESH_PUZZLE, "meshes\\puzzle.qvr", &puzzle_set, 0.0, false, 128, 64},
                      FileRowCase{MESH_DUAL, "meshes\\dual.qvr", &dual_set, 6.0, false, 128, 64},
                      FileRowCase{MESH_AMORPH, "meshes\\amorph.qvr", &amorph_set, 6.0, false, 160, 50},
                      FileRowCase{MESH_HOUSE, "meshes\\house.qvr", &house_set, 0.0, false, 128, 64},
                      FileRowCase{MESH_WHIRL, "meshes\\whirl.qvr", &whirl_set, 0.0, false, 128, 64}));

TEST_F(MeshTest, OpeningVertexIsDividedThenExchanged) {
  // (5, 10, 20) / 2.5 = (2, 4, 8), then y and z exchanged; the object is not
  // the jittered one.
  ASSERT_EQ(load(MESH_VEXIL00, raw_qvr({one_vertex_object({5, 10, 20, 0, 0})}, 0, 0, 1)), 0);
  const Vertex& v = vexil_set.objects[0].vertices[0];
  EXPECT_EQ(v.x, 2.0f);
  EXPECT_EQ(v.y, 8.0f);
  EXPECT_EQ(v.z, 4.0f);
}

TEST_F(MeshTest, DivisorIsADoubleAndTheQuotientIsRounded) {
  // A position whose float quotient by 6.8f differs from the double quotient
  // by 6.8 rounded to float: the loader gives the latter.
  float x = 1.0f;
  // Steps through neighbouring floats upwards from 1.0 until the two ways of dividing disagree in
  // the rounded result.
  for (int i = 0; i < 100000; ++i, x = std::nextafter(x, 2.0f)) {
    if (static_cast<float>(static_cast<double>(x) / 6.8) != x / 6.8f) break;
  }
  // Without this the test would pass for nothing if the search ran out of steps, since both ways
  // of dividing would then give the same float.
  ASSERT_NE(static_cast<float>(static_cast<double>(x) / 6.8), x / 6.8f);
  ASSERT_EQ(load(MESH_BRAIN, raw_qvr({one_vertex_object({x, 0, 0, 0, 0})}, 1, 0, 0)), 0);
  EXPECT_EQ(brain_set.objects[0].vertices[0].x, static_cast<float>(static_cast<double>(x) / 6.8));
}

// --- Normals and the light direction -----------------------------------------

TEST_F(MeshTest, NormalIsTheUnitVectorFromTheOrigin) {
  // Puzzle halves positions: (6, 0, 8) becomes (3, 0, 4).
  RawObject o;
  o.vertices = {{6, 0, 8, 0, 0}, {0, 0, 0, 0, 0}, {2, 2, 2, 0, 0}, {7, 7, 7, 0, 0}};
  o.faces = {{0, 1, 2}, {2, 0, 1}};  // vertex 3 is used by no face
  ASSERT_EQ(load(MESH_PUZZLE, raw_qvr({o}, 1, 2, 3)), 0);
  const Vertex* v = puzzle_set.objects[0].vertices;
  // (3, 0, 4) has length 5, so the unit vector is (0.6, 0, 0.8). Had the raw y and z been
  // exchanged, as they are for some files, 0.8 would appear in ny.
  EXPECT_EQ(v[0].nx, 0.6f);
  EXPECT_EQ(v[0].ny, 0.0f);
  EXPECT_EQ(v[0].nz, 0.8f);
  // A vertex at the origin and a vertex no face uses keep (0, 0, 0).
  for (int i : {1, 3}) {
    EXPECT_EQ(v[i].nx, 0.0f) << i;
    EXPECT_EQ(v[i].ny, 0.0f) << i;
    EXPECT_EQ(v[i].nz, 0.0f) << i;
  }
  // (1, 1, 1): 1 / sqrt(3) in double, rounded to float, times 1.
  const float s = static_cast<float>(1.0 / std::sqrt(3.0));
  EXPECT_EQ(v[2].nx, s);
  EXPECT_EQ(v[2].ny, s);
  EXPECT_EQ(v[2].nz, s);
  // The light (1, 3, 2) after its exchange.
  const Light* l = puzzle_set.light;
  const float ls = static_cast<float>(1.0 / std::sqrt(9.0 + 1.0 + 4.0));
  // The scale is rounded to float before the product is formed in double. The comparison is exact,
  // so keeping the scale in double could change the last bit and fail here.
  EXPECT_EQ(l->ux, static_cast<float>(1.0 * ls));
  EXPECT_EQ(l->uy, static_cast<float>(3.0 * ls));
  EXPECT_EQ(l->uz, static_cast<float>(2.0 * ls));
  EXPECT_EQ(l->dx, 0.0f);
}

TEST_F(MeshTest, StarPathHasNoNormalsNoLightDirectionNoNormalsLine) {
  start_log();
  ASSERT_EQ(load(MESH_STARPTH, raw_qvr({testing::tetrahedron(3)}, 1, 2, 3)), 0);
  const Vertex& v = starpth_set.objects[0].vertices[0];
  EXPECT_EQ(v.x, 1.0f);  // 3 / 3
  EXPECT_EQ(v.nx, 0.0f);
  EXPECT_EQ(starpth_set.light->ux, 0.0f);
  EXPECT_EQ(starpth_set.light->py, 3.0f);
  // The text stops after the object line: the path of points gets neither the normals line nor the
  // blank line that follows it in other files.
  EXPECT_EQ(log_text(), " - starpth.qvr\r\n . 1 objects\r\n # Object 0: 4 vertices, 4 faces\r\n");
}

// --- The jitter of the opening mesh's seventh object --------------------------

TEST_F(MeshTest, SeventhOpeningObjectDrawsFourValuesPerVertex) {
  std::vector<RawObject> objects(7, testing::tetrahedron(25));
  RawObject seventh;
  for (int i = 0; i < 10; ++i) seventh.vertices.push_back({i * 5.0f, 10.0f, 20.0f, 0, 0});
  seventh.faces = {{0, 1, 2}};
  // Index 6 is the seventh object, the one that is jittered. The objects before and after it show
  // that the neighbours keep a shade of 0.
  objects[6] = seventh;
  objects.push_back(testing::tetrahedron(25));  // an eighth object draws nothing
  demo_rand_state = 777;
  const uint64_t draws_before = demo_rand_draws;
  // Ten vertices at four draws each make the 40 checked below.
  ASSERT_EQ(load(MESH_VEXIL00, raw_qvr(objects, 0, 1, 0)), 0);
  EXPECT_EQ(demo_rand_draws - draws_before, 40u);

  // The generator of the show, stepped here on its own from the same state.
  testing::RandReplay replay{777};
  // The cast to int makes the arithmetic signed, so that % 100 - 50 can go below zero.
  auto draw = [&replay]() { return static_cast<int>(replay.next()); };
  EXPECT_EQ(vexil_set.object_count, 8);
  const Vertex* v = vexil_set.objects[6].vertices;
  for (int i = 0; i < 10; ++i) {
    // Before the jitter: (i*5, 10, 20) / 2.5 = (2i, 4, 8), exchanged to (2i, 8, 4).
    int dx = draw() % 100 - 50, dy = draw() % 100 - 50, dz = draw() % 100 - 50;
    // The fourth draw of a vertex, after x, y and z. The remainder lies in 0 to 62, so the shade
    // lies in 31 to 93. Taking the draws in another order would give every field a wrong value.
    int shade = draw() % 63 + 31;
    EXPECT_EQ(v[i].x, static_cast<float>(2 * i + dx)) << i;
    EXPECT_EQ(v[i].y, static_cast<float>(8 + dy)) << i;
    EXPECT_EQ(v[i].z, static_cast<float>(4 + dz)) << i;
    EXPECT_EQ(v[i].shade, shade) << i;
    EXPECT_GE(shade, 31);
    EXPECT_LE(shade, 93);
  }
  // Equal end states mean that the loader drew nothing beyond the replayed values, neither for the
  // eighth object nor for the normals.
  EXPECT_EQ(demo_rand_state, replay.state);
  EXPECT_EQ(vexil_set.objects[5].vertices[0].shade, 0);
  EXPECT_EQ(vexil_set.objects[7].vertices[0].shade, 0);
}

// --- The log -----------------------------------------------------------------

TEST_F(MeshTest, LogLinesOfAFoundFile) {
  RawObject a, b;
  for (int i = 0; i < 8; ++i) a.vertices.push_back({1.0f + i, 2, 3, 0, 0});
  // The remainders keep the indices below the eight vertices: face 11 is (3, 4, 5). An index of 8
  // or more would make the loader refuse the file.
  for (int i = 0; i < 12; ++i) a.faces.push_back({i % 8, (i + 1) % 8, (i + 2) % 8});
  for (int i = 0; i < 4; ++i) b.vertices.push_back({1, 1.0f + i, 1, 0, 0});
  for (int i = 0; i < 4; ++i) b.faces.push_back({i, (i + 1) % 4, (i + 2) % 4});
  start_log();
  ASSERT_EQ(load(MESH_SPIKE, raw_qvr({a, b}, 1, 2, 3)), 0);
  // The log has its own spelling of the names: it prints Spike.qvr where the file table says
  // spike.qvr.
  EXPECT_EQ(log_text(),
            " - Spike.qvr\r\n . 2 objects\r\n # Object 0: 8 vertices, 12 faces\r\n"
            " # Object 1: 4 vertices, 4 faces\r\n # Normals calculated\r\n\r\n");
}

TEST_F(MeshTest, LoggingOffWritesNothing) {
  // The stream is open on purpose, so that opt_log alone has to keep both the successful and the
  // failing load silent.
  log_file = std::tmpfile();
  opt_log = 0;
  ASSERT_EQ(load(MESH_DUAL, raw_qvr({testing::tetrahedron(1)}, 1, 2, 3)), 0);
  // This file was never written to the temporary directory, so the load fails, and the failure
  // must not be logged either.
  EXPECT_EQ(load_mesh_file(MESH_AMORPH, 0), -1);
  EXPECT_EQ(log_text(), "");
}

struct MissingCase {
  int id;
  const char* line;
};

TEST_F(MeshTest, MissingFileLogsItsNotFoundName) {
  for (MissingCase c : {MissingCase{MESH_VEXIL00, " - vexil00.qvr not found!\r\n"},
                        MissingCase{MESH_STAR, " - star.qvr not found!\r\n"},
                        MissingCase{MESH_PRINCE, " - prince.qvr not found!\r\n"},
                        MissingCase{MESH_HOUSE, " - House.qvr not found!\r\n"}}) {
    start_log();
    EXPECT_EQ(load_mesh_file(c.id, 0), -1);
    EXPECT_EQ(log_text(), c.line);
    // Closed on each pass because the next start_log() replaces the pointer. A fresh stream also
    // lets each case compare the whole text.
    std::fclose(log_file);
    log_file = nullptr;
  }
}

TEST_F(MeshTest, BaseOffsetSkipsLeadingBytes) {
  std::vector<uint8_t> bytes(17, 0xCC);
  std::vector<uint8_t> file = raw_qvr({one_vertex_object({2, 4, 6, 0, 0})}, 1, 2, 3);
  bytes.insert(bytes.end(), file.begin(), file.end());
  vexil::testing::write_file(dir_ + "/meshes/whirl.qvr", bytes);
  ASSERT_EQ(load_mesh_file(MESH_WHIRL, 17), 0);
  // Whirl halves and does not exchange, so the raw z of 6 becomes 3. Reading from a wrong offset
  // would take in some of the 0xCC filler.
  EXPECT_EQ(whirl_set.objects[0].vertices[0].z, 3.0f);
}

// --- Files that lie about their contents -------------------------------------

struct BadFileCase {
  const char* what;
  std::vector<uint8_t> bytes;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.what; }

std::vector<BadFileCase> bad_files() {
  RawObject t = testing::tetrahedron(1);
  std::vector<uint8_t> whole = raw_qvr({t}, 1, 2, 3);
  RawObject bad_index = t;
  // The tetrahedron has four vertices, so 4 is the first index out of range.
  bad_index.faces[2].i1 = 4;
  RawObject negative_index = t;
  negative_index.faces[0].i2 = -1;
  return {
      {"shorter than its object count", std::vector<uint8_t>(whole.begin(), whole.begin() + 5)},
      {"negative object count", raw_qvr_counts(-1, {}, {}, 1, 2, 3)},
      {"object count beyond the file", raw_qvr_counts(1000000, {{4, 4}}, {t}, 1, 2, 3)},
      {"negative vertex count", raw_qvr_counts(1, {{-4, 4}}, {t}, 1, 2, 3)},
      {"negative face count", raw_qvr_counts(1, {{4, -1}}, {t}, 1, 2, 3)},
      {"vertex count beyond the file", raw_qvr_counts(1, {{0x7FFFFFFF, 4}}, {t}, 1, 2, 3)},
      {"face count beyond the file", raw_qvr_counts(1, {{4, 5}}, {t}, 1, 2, 3)},
      {"light cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 1)},
      {"face index at the vertex count", raw_qvr({bad_index}, 1, 2, 3)},
      {"negative face index", raw_qvr({negative_index}, 1, 2, 3)},
  };
}

class BadMeshFiles : public MeshTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadMeshFiles, FailWithALogLine) {
  // Copies the members, pointer included, so the checks below can tell whether a failed load
  // replaced or changed the set already in place.
  MeshSet before = brain_set;
  start_log();
  EXPECT_EQ(load(MESH_BRAIN, GetParam().bytes), -1);
  std::string text = log_text();
  // rfind with position 0 tests for a prefix. The file was found, so its name is logged before its
  // contents are refused, unlike the single "not found" line of a missing file.
  EXPECT_EQ(text.rfind(" - Brain.qvr\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("Fatal Error"), std::string::npos) << text;
  EXPECT_EQ(text.find("Normals calculated"), std::string::npos) << text;
  EXPECT_EQ(brain_set.objects, before.objects);
  EXPECT_EQ(brain_set.object_count, before.object_count);
  // The same bytes through the memory reader.
  MeshSet out{};
  EXPECT_EQ(load_mesh_memory(MESH_BRAIN, GetParam().bytes.data(), GetParam().bytes.size(), &out), -1);
  EXPECT_EQ(out.objects, nullptr);
  // The set is released after a failed load too; at this point its objects pointer is null.
  free_mesh_set(&out);
}

INSTANTIATE_TEST_SUITE_P(Mesh, BadMeshFiles, ::testing::ValuesIn(bad_files()));

TEST(MeshMemory, EmptyAndZeroObjectFiles) {
  MeshSet out{};
  EXPECT_EQ(load_mesh_memory(MESH_SPIKE, nullptr, 0, &out), -1);
  // A file without objects is still valid, because its light is complete. The raw light (0, 0, 5)
  // is stored as (0, 5, 0), whose unit vector has uy = 1.
  std::vector<uint8_t> none = raw_qvr({}, 0, 0, 5);
  ASSERT_EQ(load_mesh_memory(MESH_SPIKE, none.data(), none.size(), &out), 0);
  EXPECT_EQ(out.object_count, 0);
  EXPECT_EQ(out.light->pz, 0.0f);
  EXPECT_EQ(out.light->py, 5.0f);
  EXPECT_EQ(out.light->uy, 1.0f);
  // MESH_FILE_COUNT is one past the last id. The same bytes loaded above, so it is the id that
  // gets refused.
  EXPECT_EQ(load_mesh_memory(MESH_FILE_COUNT, none.data(), none.size(), &out), -1);
  free_mesh_set(&out);
  EXPECT_EQ(out.light, nullptr);
}

}  // namespace
}  // namespace vexil
