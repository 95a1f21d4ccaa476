// Raw data files for the reader tests: ".qvr" bytes exactly as given, ".vue" text, a data directory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vexil::testing {

struct RawVertex {
  float x, y, z, u, v;
};

struct RawFace {
  int32_t i0, i1, i2;
};

struct RawObject {
  std::vector<RawVertex> vertices;
  std::vector<RawFace> faces;
};

// A ".qvr" file as stored: 3 header bytes, the object count, the count
// pairs, each object's vertices then faces, the light's three floats.
std::vector<uint8_t> raw_qvr(const std::vector<RawObject>& objects, float lx, float ly, float lz);

// The same with the counts given apart from the data (for lying headers).
std::vector<uint8_t> raw_qvr_counts(int32_t object_count, const std::vector<std::pair<int32_t, int32_t>>& counts,
                                    const std::vector<RawObject>& objects, float lx, float ly, float lz);

// A small closed object: a tetrahedron around the origin, one face per side.
RawObject tetrahedron(float scale);

// A ".vue" script of `frames` blocks (frame, transform and camera lines),
// camera line i holding the numbers i*10 + 1 .. i*10 + 8; LF line ends.
std::string vue_blocks(int frames);

void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
void write_file(const std::string& path, const std::string& text);
std::vector<uint8_t> read_file(const std::string& path);

// Everything written so far to a stream open for update (the render log of a
// test), read from its start.
std::string stream_text(FILE* stream);

// Releases the thirteen mesh sets and four camera scripts a test loaded.
void free_loaded_assets();

// Puts the render log back as a test found it: closed, logging off.
void reset_render_log();

// A data directory with every mesh, camera script and the first colour
// table the start-up loads (tiny but valid), and no pictures.
void write_renderer_files(const std::string& dir);

}  // namespace vexil::testing
