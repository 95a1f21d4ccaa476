// The asset tool's import, check and slots: user files into a pack, read back by the show's readers.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "assets/camera.h"
#include "assets/check.h"
#include "assets/gif.h"
#include "assets/gif_writer.h"
#include "assets/mesh.h"
#include "assets/slots.h"
#include "support/paths.h"
#include "support/show_process.h"

namespace vexil::testing {
namespace {

using namespace vexil::tools;
namespace fs = std::filesystem;

// Seconds given to each run of the asset tool. The show itself, run in the last test, gets 600
// instead.
constexpr double TOOL_TIMEOUT_S = 120;

std::string tool() { return build_dir() + "/vexil-assets"; }

// Takes the arguments by value so the program's path can be put in front of the caller's list. The
// tool runs as a separate process, so tests judge it by its exit code, its printed text and the
// files it leaves.
RunResult run_tool(std::vector<std::string> args) {
  args.insert(args.begin(), tool());
  return run_program(args, "", {}, TOOL_TIMEOUT_S);
}

// Replaces whatever the file held. The stream closes on return, so the text is on disk before a
// tool run reads it; binary mode keeps line ends as written.
void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Returns the raw bytes, so two files can be compared whole with ==. A file that can't be opened
// gives an empty vector.
std::vector<uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives a test its own full copy of the data pack in a new temporary directory. Tests that import
// or break files must work on such a copy, because the pack in pack_dir() is shared by all of
// them.
std::string pack_copy(const char* tag) {
  std::string dir = make_temp_dir(tag);
  fs::copy(pack_dir(), dir, fs::copy_options::recursive);
  return dir;
}

// A cube of six quads with texture coordinates, y up, counter-clockwise
// seen from outside, 10 units wide and off the origin.
std::string cube_obj() {
  // The same corner appears with different texture coordinates on different faces, for example
  // 6/2, 6/3. Of the 24 face corners 16 pairs are distinct, a number the import test relies on, so
  // changing a face line can change the expected vertex count.
  return "# cube\no cube\n"
         "v 1 1 1\nv 11 1 1\nv 11 11 1\nv 1 11 1\nv 1 1 11\nv 11 1 11\nv 11 11 11\nv 1 11 11\n"
         "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
         "f 1/1 4/4 3/3 2/2\nf 5/1 6/2 7/3 8/4\nf 1/1 2/2 6/3 5/4\n"
         "f 4/1 8/4 7/3 3/2\nf 1/1 5/2 8/3 4/4\nf 2/1 3/4 7/3 6/2\n";
}

// 64x32: a grey ramp from left to right over the lower half, the upper half transparent.
std::string gradient_png(const std::string& dir) {
  std::vector<uint8_t> rgba(64 * 32 * 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = &rgba[(y * 64 + x) * 4];
      // The last column gives 63 * 4 = 252, so the ramp stays within a byte.
      p[0] = p[1] = p[2] = static_cast<uint8_t>(x * 4);
      // Rows run from the top down, so rows 0 to 15 have alpha 0. They still carry the grey ramp
      // in their colour, so an importer that ignored alpha would show it there.
      p[3] = y < 16 ? 0 : 255;
    }
  png_image image;
  // libpng's simplified interface needs the structure zeroed, with the version set, before it is
  // used.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = 64;
  image.height = 32;
  image.format = PNG_FORMAT_RGBA;
  std::string path = dir + "/gradient.png";
  // The zero stride tells libpng that the rows are packed without gaps, as the loop above laid
  // them out.
  EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr));
  return path;
}

std::string quick_song_file(const std::string& dir) {
  std::vector<uint8_t> bytes = quick_song();
  std::string path = dir + "/quick.xm";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before its path is returned.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

const SlotRow& slot(const char* name) {
  const SlotRow* s = find_slot(name);
  EXPECT_NE(s, nullptr) << name;
  return *s;
}

// Runs the checker inside the test process on a single slot. The messages come back without the
// slot path that the tool prints before each one, so they can be compared as whole strings.
std::vector<std::string> problems_of(const std::string& pack, const char* name) {
  std::vector<std::string> out;
  check_slot_file(pack, slot(name), slot_file(pack, slot(name)), &out);
  return out;
}

// A decoded picture: one palette index per pixel, row by row, and 768 palette bytes, three for
// each of 256 entries. Pixel (x, y) is at y * w + x and its colour starts at three times its
// index.
struct Decoded {
  int w = 0, h = 0;
  std::vector<uint8_t> pixels, palette;
};

Decoded decode(const std::string& path) {
  Decoded d;
  std::vector<uint8_t> bytes = read_all(path);
  d.palette.resize(768);
  // The picture's size is known only after decoding, so the buffer starts with room for 1,048,576
  // pixels and is cut to w * h afterwards; a 320x200 picture keeps 64,000. The room is passed to
  // the decoder as its limit.
  d.pixels.resize(1 << 20);
  EXPECT_EQ(decode_gif(bytes.data(), bytes.size(), d.pixels.data(), d.palette.data(), &d.w, &d.h, d.pixels.size()), 1);
  d.pixels.resize(static_cast<size_t>(d.w) * d.h);
  return d;
}

// Skips each test when the pack has no pictures and meshes yet, since a skip in SetUp keeps the
// test body from running.
class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pack_has_pictures_and_meshes()) GTEST_SKIP() << "the data pack is not made yet";
  }
};

// Checks the pairing from both sides: each file must find a slot, each slot must find its file,
// and the two counts must agree. A file added to the pack without a table row fails here.
TEST_F(Import, EveryFileOfThePackHasOneSlotAndEverySlotOneFile) {
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(pack_dir())) {
    // Directories and files whose names begin with a dot don't count as pack files.
    if (!entry.is_regular_file() || entry.path().filename().string()[0] == '.') continue;
    ++files;
    std::string rel = fs::relative(entry.path(), pack_dir()).string();
    EXPECT_NE(find_slot(rel.c_str()), nullptr) << rel << " is in the pack but in no slot";
  }
  EXPECT_EQ(files, SLOT_ROW_COUNT);
  for (int i = 0; i < SLOT_ROW_COUNT; ++i) {
    const SlotRow& s = SLOT_ROWS[i];
    EXPECT_TRUE(fs::exists(slot_file(pack_dir(), s))) << s.path;
    if (s.kind == SLOT_PICTURE || s.kind == SLOT_SWATCH) {
      EXPECT_NE(slot_picture(s), nullptr) << s.path;
    }
    if (s.kind == SLOT_MESH) {
      // Zero is a valid id for models and flights, so only a negative result counts as not found.
      EXPECT_GE(slot_model_id(s), 0) << s.path;
    }
    if (s.kind == SLOT_FLIGHT) {
      EXPECT_GE(slot_flight_id(s), 0) << s.path;
    }
  }
}

TEST_F(Import, SlotsPrintsOneTableRowPerFile) {
  RunResult r = run_tool({"slots"});
  ASSERT_EQ(r.code, 0);
  int rows = 0;
  std::istringstream in(r.out);
  // Searching backwards from position 0 can match only at the start of the line, so this counts
  // lines that open with a backquoted path and passes over headings and rules.
  for (std::string line; std::getline(in, line);) rows += line.rfind("| `", 0) == 0;
  EXPECT_EQ(rows, SLOT_ROW_COUNT);
  EXPECT_NE(r.out.find("| `images/vexil00.gif` | 1 | picture | 320x200 |"), std::string::npos) << r.out;
}

TEST_F(Import, TheProjectsPackPassesTheCheck) {
  RunResult r = run_tool({"check", pack_dir()});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("no problems"), std::string::npos) << r.out;
}

// Each kind of broken file, written into a copy of the pack, and the rule
// the checker names for it.
TEST_F(Import, TheCheckerNamesEachKindOfBrokenFile) {
  std::string pack = pack_copy("broken");
  std::vector<uint8_t> small(100 * 100, 5), palette(768, 0);
  struct Case {
    const char* slot;
    const char* rule;
    std::function<void(const std::string& path)> breakit;
  } cases[] = {
      {"images/cyberpnk.gif", "missing:", [](const std::string& p) { fs::remove(p); }},
      {"images/vexil00.gif", "size: 100x100, the slot is 320x200",
       [&](const std::string& p) { write_gif(p.c_str(), small.data(), 100, 100, palette.data()); }},
      {"images/boxtxt.gif", "layout:", [](const std::string& p) { write_text(p, "GIF89a not really"); }},
      {"images/trans00.gif", "indexes: 64000 pixels",
       [&](const std::string& p) {
         std::vector<uint8_t> px(64000, 200);
         write_gif(p.c_str(), px.data(), 320, 200, palette.data());
       }},
      {"images/ballback.gif", "indexes:",
       [&](const std::string& p) {
         Decoded d = decode(p);
         d.pixels[0] = 220;  // the glass tint, reserved
         write_gif(p.c_str(), d.pixels.data(), d.w, d.h, d.palette.data());
       }},
      {"images/gorb2.gif", "palette: entry 0 is (0,0,63)",
       [&](const std::string& p) {
         Decoded d = decode(p);
         d.palette[2] = 63;
         write_gif(p.c_str(), d.pixels.data(), d.w, d.h, d.palette.data());
       }},
      {"images/negpal.gif", "palette: not the flash of images/imgpal.gif",
       [&](const std::string& p) {
         Decoded d = decode(p);
         d.palette[30] ^= 1;
         write_gif(p.c_str(), d.pixels.data(), d.w, d.h, d.palette.data());
       }},
      {"chunks/radio.tbl", "size: 65536 bytes", [](const std::string& p) { fs::resize_file(p, 65536); }},
      {"chunks/house.tbl", "table: not made from the palette of images/fadepth.gif",
       [](const std::string& p) { fs::copy_file(pack_dir() + "/chunks/radio.tbl", p, fs::copy_options::overwrite_existing); }},
      {"meshes/brain.qvr", "mesh: not a mesh file the show loads", [](const std::string& p) { fs::resize_file(p, 40); }},
      {"meshes/prince.qvr", "objects: 1, the scene needs exactly 3",
       [](const std::string& p) { fs::copy_file(pack_dir() + "/meshes/spike.qvr", p, fs::copy_options::overwrite_existing); }},
      {"meshes/3dball.qvr", "texture: ",
       [](const std::string& p) {
         std::vector<uint8_t> b = read_all(p);
         const float u = 3.0f;
         std::memcpy(&b[7 + 8 * b[3] + 12], &u, 4);  // u of the first vertex
         std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
       }},
      {"meshes/vexil00.vue", "frames: 1 loaded",
       [](const std::string& p) { write_text(p, "frame 0\ncamera 0 0 -100 0 0 0 0 0\nframe 1\ncamera 0 0 -90 0 0 0 0 0\n"); }},
      {"groove.xm", "song: scene 1 waits for position 2",
       [](const std::string& p) {
         fs::copy_file(testdata_dir() + "/xm/test_test.xm", p, fs::copy_options::overwrite_existing);
       }},
  };
  for (const Case& c : cases) c.breakit(slot_file(pack, slot(c.slot)));
  RunResult r = run_tool({"check", pack});
  EXPECT_EQ(r.code, 1) << r.out;
  for (const Case& c : cases) {
    std::string want = std::string(c.slot) + ": " + c.rule;
    EXPECT_NE(r.out.find(want), std::string::npos) << "no line '" << want << "...' in\n" << r.out;
  }
  int lines = 0;
  for (char ch : r.out) lines += ch == '\n';
  EXPECT_EQ(lines, static_cast<int>(std::size(cases))) << r.out;
  // Not a song at all.
  write_text(pack + "/groove.xm", "Extended Module: but nothing else");
  std::vector<std::string> song = problems_of(pack, "groove.xm");
  ASSERT_EQ(song.size(), 1u);
  EXPECT_EQ(song[0], "song: not an XM module the sound kit plays");
}

// Follows one model through the whole path: OBJ text, the tool's import, the mesh file on disk and
// the show's own loader. The slot is named without its directory here, which the tool accepts as
// well as the full path.
TEST_F(Import, AnObjCubeIsFittedToTheBallsSlotAndReadBackByTheLoader) {
  std::string pack = pack_copy("obj"), obj = pack + "/cube.obj";
  write_text(obj, cube_obj());
  RunResult r = run_tool({"import", pack, "3dball.qvr", obj});
  ASSERT_EQ(r.code, 0) << r.out;
  std::vector<uint8_t> bytes = read_all(pack + "/meshes/3dball.qvr");
  MeshSet set{};
  ASSERT_EQ(load_mesh_memory(MESH_3DBALL, bytes.data(), bytes.size(), &set), 0);
  ASSERT_EQ(set.object_count, 1);
  const Mesh& m = set.objects[0];
  EXPECT_EQ(m.face_count, 12);  // six quads, two triangles each
  EXPECT_EQ(m.vertex_count, 16);  // one vertex per distinct corner and texture coordinate of the OBJ
  MeshPoint centre;
  const double radius = model_radius(MODEL_FILES[MESH_3DBALL], -1, &centre);
  double far = 0, sx = 0;
  for (int i = 0; i < m.vertex_count; ++i) {
    const Vertex& v = m.vertices[i];
    // The farthest vertex from the origin must lie at the slot's radius, which shows that the cube
    // was both moved and scaled.
    far = std::max(far, std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z));
    sx += v.x;
    EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0, 1e-5);  // the loader's normals
    EXPECT_GE(v.u, 0.0f);
    EXPECT_LE(v.u, 256.0f);
  }
  EXPECT_NEAR(far, radius, radius * 1e-4);
  // The plain mean works as a centre because the 16 vertices split evenly, eight on the x = 1 side
  // and eight on the x = 11 side.
  EXPECT_NEAR(sx / m.vertex_count, 0.0, 1e-3);  // centred on the origin
  // Turned over for a scene that projects y down: the faces still enclose a
  // positive volume in the show's axes after the mirror.
  double volume = 0;
  for (int f = 0; f < m.face_count; ++f) {
    const Vertex &a = m.vertices[m.faces[f].i0], &b = m.vertices[m.faces[f].i1], &c = m.vertices[m.faces[f].i2];
    // The triple product a . (b x c) is six times the signed volume between the triangle and the
    // origin. Summed over a closed mesh, its sign tells whether the faces are wound outward, so
    // the factor of six can stay.
    volume += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
  }
  EXPECT_GT(volume, 0.0) << "turned over, the faces are wound outward again, as y_down leaves the pack's own";
  free_mesh_set(&set);
  EXPECT_EQ(run_tool({"check", pack}).code, 0);
}

TEST_F(Import, OneObjectReplacedKeepsTheOthersAndNoscaleKeepsTheUnits) {
  std::string pack = pack_copy("object"), obj = pack + "/cube.obj";
  write_text(obj, cube_obj());
  std::vector<uint8_t> before = read_all(pack + "/meshes/prince.qvr");
  // Object numbers count from zero, so this replaces the middle one of three and leaves 0 and 2
  // for the comparison below.
  ASSERT_EQ(run_tool({"import", pack, "meshes/prince.qvr", obj, "-object", "1", "-noscale"}).code, 0);
  std::vector<uint8_t> after = read_all(pack + "/meshes/prince.qvr");
  MeshSet a{}, b{};
  ASSERT_EQ(load_mesh_memory(MESH_PRINCE, before.data(), before.size(), &a), 0);
  ASSERT_EQ(load_mesh_memory(MESH_PRINCE, after.data(), after.size(), &b), 0);
  ASSERT_EQ(b.object_count, 3);
  for (int k : {0, 2}) {
    ASSERT_EQ(a.objects[k].vertex_count, b.objects[k].vertex_count);
    for (int i = 0; i < a.objects[k].vertex_count; ++i) {
      // The untouched objects pass through a load and a save, so their positions are compared
      // within a tolerance and not byte for byte.
      EXPECT_NEAR(a.objects[k].vertices[i].x, b.objects[k].vertices[i].x, 1e-4);
      EXPECT_NEAR(a.objects[k].vertices[i].z, b.objects[k].vertices[i].z, 1e-4);
    }
  }
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < b.objects[1].vertex_count; ++i)
    lo = std::min(lo, b.objects[1].vertices[i].x), hi = std::max(hi, b.objects[1].vertices[i].x);
  // The cube runs from x = 1 to x = 11. The extent is measured and not the position, so the test
  // doesn't care whether the object was moved.
  EXPECT_NEAR(hi - lo, 10.0, 1e-4) << "-noscale keeps the OBJ's 10 units";
  free_mesh_set(&a);
  free_mesh_set(&b);
  // A whole-file import of one object where the scene needs three is refused
  // and leaves the pack's file as it was.
  RunResult r = run_tool({"import", pack, "prince.qvr", obj});
  EXPECT_EQ(r.code, 1);
  // The file must still equal the result of the earlier single-object import, so a refusal has to
  // come before anything is written.
  EXPECT_EQ(read_all(pack + "/meshes/prince.qvr"), after);
}

// What one slot should make of the gradient. A see_through of -1 means the slot has no key colour:
// the upper half is then not checked, and the test that opaque pixels avoid the key passes by
// itself.
struct PictureCase {
  const char* slot;
  int see_through;  // what the transparent half becomes
  int lo, hi;       // the entries the opaque half may take
};

TEST_F(Import, APngGradientWithTransparencyKeepsEachSlotsKeysAndRanges) {
  std::string pack = pack_copy("png"), png = gradient_png(pack);
  const PictureCase cases[] = {
      {"images/cyberpnk.gif", 0, 1, 255},    // colour 0 is clear
      {"images/vexil00.gif", 1, 0, 255},     // colour 1 shows the tunnel
      {"images/trans00.gif", -1, 0, 159},    // own palette, 0-159 fade
      {"images/feedback.gif", -1, 1, 191},   // never 0
  };
  for (const PictureCase& c : cases) {
    // Decoded before the import overwrites the file, since the palette is compared with the old
    // one below.
    Decoded old = decode(slot_file(pack, slot(c.slot)));
    RunResult r = run_tool({"import", pack, c.slot, png, "-dither"});
    ASSERT_EQ(r.code, 0) << c.slot << "\n" << r.out;
    Decoded d = decode(slot_file(pack, slot(c.slot)));
    const PictureRow* row = slot_picture(slot(c.slot));
    ASSERT_EQ(d.w, row->width);
    ASSERT_EQ(d.h, row->height);
    double left = 0, right = 0;
    for (int y = 0; y < d.h; ++y)
      for (int x = 0; x < d.w; ++x) {
        int p = d.pixels[static_cast<size_t>(y) * d.w + x];
        // Rows at the seam are left out, because scaling 32 rows up can blend the two halves
        // there. With 200 rows the top is 0 to 98 and the bottom 101 to 199.
        bool top = y < d.h / 2 - 1, bottom = y > d.h / 2;
        if (top && c.see_through >= 0) {
          ASSERT_EQ(p, c.see_through) << c.slot << " at " << x << "," << y;
        }
        if (bottom) {
          // An opaque pixel that took the key's index would turn into a hole on screen, so the key
          // is forbidden even where it lies inside the range, as index 1 does for vexil00.gif.
          ASSERT_NE(p, c.see_through) << c.slot;
          ASSERT_GE(p, c.lo) << c.slot;
          ASSERT_LE(p, c.hi) << c.slot;
          // Brightness is read through the palette, since the order of indexes says nothing about
          // light and dark. Sums of the outer quarters, 80 columns each at a width of 320, also
          // smooth out the dithering.
          const int lum = d.palette[p * 3] + d.palette[p * 3 + 1] + d.palette[p * 3 + 2];
          if (x < d.w / 4) left += lum;
          if (x >= 3 * d.w / 4) right += lum;
        }
      }
    EXPECT_LT(left, right) << c.slot << ": the ramp runs dark to light";
    // A picture shown under another picture's palette must store that palette unchanged, so it is
    // compared with the owner's file in the same pack.
    if (palette_owner(*row) != row) {
      EXPECT_EQ(d.palette, decode(slot_file(pack, *find_slot(palette_owner(*row)->name))).palette) << c.slot;
    }
    if (std::string(c.slot) == "images/trans00.gif") {
      EXPECT_NE(d.palette, old.palette) << "a slot of its own palette gets a new one";
      EXPECT_EQ(d.palette[0] + d.palette[1] + d.palette[2], 0);
      // Entry 160 starts at byte 480. Only the entries below it may be replaced by the import, and
      // entry 0 among them must stay black.
      EXPECT_TRUE(std::equal(d.palette.begin() + 160 * 3, d.palette.end(), old.palette.begin() + 160 * 3))
          << "entries outside the fading range stay";
    }
  }
  // The logo's palette is the whole opening's: kept.
  EXPECT_EQ(run_tool({"check", pack}).code, 0);
}

// A picture whose palette others depend on keeps it, unless asked; then the
// colour tables made from it and its flash palette follow the new palette.
TEST_F(Import, ANewPaletteRemakesTheTablesAndTheNegativeMadeFromIt) {
  std::string pack = pack_copy("own"), png = gradient_png(pack);
  const std::vector<uint8_t> table = read_all(pack + "/chunks/radio.tbl"), negative = read_all(pack + "/images/rnpal.gif");
  Decoded old = decode(pack + "/images/radiobk.gif");
  ASSERT_EQ(run_tool({"import", pack, "radiobk.gif", png}).code, 0);
  EXPECT_EQ(decode(pack + "/images/radiobk.gif").palette, old.palette) << "kept: others are shown under it";
  // With the palette kept, the colour table made from it must not change by a single byte.
  EXPECT_EQ(read_all(pack + "/chunks/radio.tbl"), table);
  RunResult r = run_tool({"import", pack, "radiobk.gif", png, "-own-palette"});
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(decode(pack + "/images/radiobk.gif").palette, old.palette);
  EXPECT_NE(read_all(pack + "/chunks/radio.tbl"), table);
  EXPECT_NE(read_all(pack + "/images/rnpal.gif"), negative);
  // The comparisons above show only that the files changed. The checker compares tables and flash
  // palettes with the palette they come from, so its pass shows that they were remade correctly.
  RunResult check = run_tool({"check", pack});
  EXPECT_EQ(check.code, 0) << check.out;
}

TEST_F(Import, AFlightOfOneFrameALineLoadsAsTheShowsScript) {
  std::string pack = pack_copy("flight"), text = pack + "/flight.txt";
  // The comment line and the blank line don't count as frames, so this text gives three.
  write_text(text, "# eye x y z, target x y z\n0 10 -200 0 0 0\n50 20 -150 0 5 0\n\n100 30 -100 1 2 3\n");
  ASSERT_EQ(run_tool({"import", pack, "vexil00.vue", text}).code, 0);
  std::vector<uint8_t> bytes = read_all(pack + "/meshes/vexil00.vue");
  CameraScript* script = nullptr;
  ASSERT_EQ(load_camera_memory(CAMERA_VEXIL00, reinterpret_cast<const char*>(bytes.data()), bytes.size(), &script), 0);
  ASSERT_EQ(script->frame_count, 3);
  // The last frame comes from "100 30 -100 1 2 3": the eye is the first three numbers and the
  // target the last three, so tz is 3.
  const CameraFrame& f = script->frames[2];
  EXPECT_FLOAT_EQ(f.px, 100);
  EXPECT_FLOAT_EQ(f.py, 30);
  EXPECT_FLOAT_EQ(f.pz, -100);
  EXPECT_FLOAT_EQ(f.tz, 3);
  free_camera_script(&script);
  write_text(text, "0 10 -200 0 0 0\n");
  EXPECT_EQ(run_tool({"import", pack, "vexil00.vue", text}).code, 1) << "the scene steps through two frames";
  // The first line has five numbers where six are needed; one bad line refuses the whole flight
  // although the second is good.
  write_text(text, "0 10 -200 0 0\n1 2 3 4 5 6\n");
  EXPECT_EQ(run_tool({"import", pack, "vexil00.vue", text}).code, 1);
}

TEST_F(Import, ASongIsReportedSceneByScene) {
  std::string pack = pack_copy("song"), quick = quick_song_file(pack);
  RunResult r = run_tool({"import", pack, "groove.xm", quick});
  ASSERT_EQ(r.code, 0) << r.out;
  // Scene numbers are padded to two places, hence the two spaces before the 1.
  EXPECT_NE(r.out.find("scene  1: ends at 2:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("scene 14: ends at 39:"), std::string::npos) << r.out;
  // A song goes into the pack byte for byte, without being rewritten.
  EXPECT_EQ(read_all(pack + "/groove.xm"), read_all(quick));
  // A one-position module leaves the first scene waiting: refused, then with -force a warning.
  const std::string short_song = testdata_dir() + "/xm/test_test.xm";
  r = run_tool({"import", pack, "groove.xm", short_song});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("scene  1: never ends"), std::string::npos) << r.out;
  // The refused import must leave the song from the first import in place.
  EXPECT_EQ(read_all(pack + "/groove.xm"), read_all(quick));
  EXPECT_EQ(run_tool({"import", pack, "groove.xm", short_song, "-force"}).code, 0);
  EXPECT_EQ(read_all(pack + "/groove.xm"), read_all(short_song));
  // A module the sound kit refuses is not imported even with -force.
  EXPECT_EQ(run_tool({"import", pack, "groove.xm", testdata_dir() + "/xm/format_xm_pattrunc.xm", "-force"}).code, 1);
}

TEST_F(Import, ImportRefusesToWriteThroughALink) {
  std::string pack = pack_copy("link"), png = gradient_png(pack), outside = pack + "/outside.gif";
  fs::copy_file(pack + "/images/cyberpnk.gif", outside);
  fs::remove(pack + "/images/cyberpnk.gif");
  fs::create_symlink(outside, pack + "/images/cyberpnk.gif");
  std::vector<uint8_t> before = read_all(outside);
  // The link's target lies in the top directory of the same copy, so the link itself is refused
  // even when it stays within the pack.
  EXPECT_EQ(run_tool({"import", pack, "cyberpnk.gif", png}).code, 1);
  EXPECT_EQ(read_all(outside), before);
  // A name that matches no slot ends with code 2, apart from the code 1 of an import that was
  // refused.
  EXPECT_EQ(run_tool({"import", pack, "nothing.gif", png}).code, 2);
}

// A pack with one imported file of each kind: the show loads it all at
// start-up and runs the closing scene to its closing lines.
TEST_F(Import, APackWithImportedFilesPlaysHeadlessToTheClosingLines) {
  std::string pack = pack_copy("play"), obj = pack + "/cube.obj", text = pack + "/flight.txt";
  write_text(obj, cube_obj());
  // Three frames, because a flight of a single frame is refused.
  write_text(text, "0 10 -200 0 0 0\n50 20 -150 0 5 0\n100 30 -100 1 2 3\n");
  ASSERT_EQ(run_tool({"import", pack, "3dball.qvr", obj}).code, 0);
  ASSERT_EQ(run_tool({"import", pack, "cyberpnk.gif", gradient_png(pack)}).code, 0);
  ASSERT_EQ(run_tool({"import", pack, "vexil00.vue", text}).code, 0);
  ASSERT_EQ(run_tool({"import", pack, "groove.xm", quick_song_file(pack)}).code, 0);
  // Checking first separates a bad import from a fault in the show: if this passes, a failure
  // below lies in loading or playing.
  ASSERT_EQ(run_tool({"check", pack}).code, 0);
  // Starts directly at scene 14. The quick song reaches that scene's end at position 39, as the
  // song test shows, so the run can finish by itself.
  RunResult r = run_program({vexil_binary(), "-data", pack, "-headless", "-scene", "14"}, "", {}, 600);
  EXPECT_EQ(r.code, 0) << r.out;
  // The output must end with exactly this text, so anything printed after the closing lines fails
  // the test.
  EXPECT_TRUE(ends_with(r.out, ".ok" + title_block(false))) << r.out;
}

}  // namespace
}  // namespace vexil::testing
