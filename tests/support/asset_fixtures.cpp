// Raw data files for the reader tests: ".qvr" bytes exactly as given, ".vue" text, a data directory.
#include "support/asset_fixtures.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "assets/camera.h"
#include "assets/mesh.h"
#include "common/state.h"

namespace vexil::testing {

namespace {

// Builds mesh bytes and camera text in memory, writes them below a directory the caller names, and
// puts global state back after a test. raw_qvr derives the counts from its objects and hands them
// to raw_qvr_counts, which lays out the whole file with two little-endian writers.
// write_renderer_files joins these with vue_blocks and write_file to fill a directory.
// free_loaded_assets and reset_render_log work on globals instead of arguments.
void put_i32(std::vector<uint8_t>* out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void put_f32(std::vector<uint8_t>* out, float f) {
  int32_t v;
  // Copies the bit pattern instead of converting the value: 1.0f goes out as the bytes 00 00 80
  // 3F.
  std::memcpy(&v, &f, sizeof v);
  put_i32(out, v);
}

}  // namespace

// object_count, counts and objects are written independently and never compared, so a mismatch
// reaches the file unchanged.
std::vector<uint8_t> raw_qvr_counts(int32_t object_count, const std::vector<std::pair<int32_t, int32_t>>& counts,
                                    const std::vector<RawObject>& objects, float lx, float ly, float lz) {
  std::vector<uint8_t> out = {'Q', 'V', 'R'};
  put_i32(&out, object_count);
  for (auto [v, f] : counts) {
    put_i32(&out, v);
    put_i32(&out, f);
  }
  for (const RawObject& o : objects) {
    for (const RawVertex& v : o.vertices) {
      put_f32(&out, v.x);
      put_f32(&out, v.y);
      put_f32(&out, v.z);
      put_f32(&out, v.u);
      put_f32(&out, v.v);
    }
    for (const RawFace& f : o.faces) {
      put_i32(&out, f.i0);
      put_i32(&out, f.i1);
      put_i32(&out, f.i2);
    }
  }
  put_f32(&out, lx);
  put_f32(&out, ly);
  put_f32(&out, lz);
  return out;
}

std::vector<uint8_t> raw_qvr(const std::vector<RawObject>& objects, float lx, float ly, float lz) {
  std::vector<std::pair<int32_t, int32_t>> counts;
  for (const RawObject& o : objects)
    counts.emplace_back(static_cast<int32_t>(o.vertices.size()), static_cast<int32_t>(o.faces.size()));
  // A single tetrahedron gives 3 + 4 + 8 + 4*20 + 4*12 + 12 = 155 bytes.
  return raw_qvr_counts(static_cast<int32_t>(objects.size()), counts, objects, lx, ly, lz);
}

RawObject tetrahedron(float s) {
  RawObject o;
  o.vertices = {{s, s, s, 0.0f, 0.0f}, {-s, -s, s, 1.0f, 0.0f}, {-s, s, -s, 0.0f, 1.0f}, {s, -s, -s, 1.0f, 1.0f}};
  // Neighbouring faces run along their shared edge in opposite directions (0 to 1 in the first, 1
  // to 0 in the second), which keeps the winding consistent.
  o.faces = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
  return o;
}

std::string vue_blocks(int frames) {
  std::string text = "VERSION 201\n\n";
  for (int i = 0; i < frames; ++i) {
    text += "frame " + std::to_string(i) + "\n";
    text += "transform \"Camera01\" 1 0 0 0 1 0 0 0 1 0 0 0\n";
    text += "camera";
    // Steps of 10 with 8 numbers per frame keep values from repeating between frames: 1..8, then
    // 11..18.
    for (int k = 1; k <= 8; ++k) text += " " + std::to_string(i * 10 + k);
    text += "\n\n";
  }
  return text;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Binary mode keeps LF line ends as they are on platforms that translate text files.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_file(const std::string& path, const std::string& text) {
  write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string stream_text(FILE* stream) {
  std::string text;
  if (stream == nullptr) return text;
  std::fflush(stream);
  std::rewind(stream);
  // An int, since a char could not tell the byte 0xFF from EOF.
  int c;
  while ((c = std::fgetc(stream)) != EOF) text += static_cast<char>(c);
  return text;
}

void free_loaded_assets() {
  for (MeshSet* set : {&vexil_set, &spike_set, &star_set, &prince_set, &brain_set, &starpth_set, &ball_set,
                       &radio_set, &puzzle_set, &dual_set, &amorph_set, &house_set, &whirl_set})
    free_mesh_set(set);
  for (CameraScript** script : {&vexil_script, &prince_script, &radio_script, &house_script})
    free_camera_script(script);
}

void reset_render_log() {
  // fclose on null is undefined; clearing the pointer afterwards lets a second call skip the
  // close.
  if (log_file != nullptr) std::fclose(log_file);
  log_file = nullptr;
  opt_log = 0;
}

void write_renderer_files(const std::string& dir) {
  // The opening mesh has the jittered seventh object, so it holds seven.
  std::vector<RawObject> seven(7, tetrahedron(10.0f));
  write_file(dir + "/meshes/vexil00.qvr", raw_qvr(seven, 1, 2, 3));
  for (const char* name : {"spike", "Star", "prince", "brain", "starpth", "3dball", "radio", "puzzle", "dual",
                           "amorph", "house", "whirl"}) {
    write_file(dir + "/meshes/" + name + ".qvr", raw_qvr({tetrahedron(5.0f)}, 1, 2, 3));
  }
  for (const char* name : {"vexil00", "prince", "radio", "house"}) {
    write_file(dir + "/meshes/" + name + ".vue", vue_blocks(4));
  }
  std::vector<uint8_t> table(65792);
  // 7 * 256 is a multiple of 256, so without the shifted term each run of 256 bytes would repeat
  // the one before: entry 1 is 7, entry 257 is 8.
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  write_file(dir + "/chunks/vexil00.tbl", table);
}

}  // namespace vexil::testing
