// Timing of the opening scenes' per-frame work: the keyed tunnel fill and the environment-mapped mesh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/buffers.h"
#include "effects/envmap.h"
#include "effects/tables.h"
#include "render/pipeline.h"
#include "render/types.h"
#include "scenes/scene_opening.h"

namespace vexil {
namespace {

// Set-up shared by both benchmarks. The static flag makes later calls return at once after a
// successful allocation, and callers run it before their timed loops so table building stays out
// of the figures.
void ensure_buffers() {
  static bool ready = false;
  if (ready) return;
  ready = alloc_buffers();
  zbuffer_bytes = 256000;
  make_degree_tables();
  make_tunnel_tables(64, tunnel_angle, tunnel_depth, pixel_radius);
  make_flicker_table();
  // Varies along a row and from row to row: i = 1 stores 7, i = 256 gives 1793, which wraps to 1.
  for (int i = 0; i < 65536; ++i) tex_phongmap[i] = static_cast<uint8_t>(i * 7 + i / 256);
}

// Fraction of key pixels in the page: 0, half (a checkerboard of rows) or all.
void BM_TunnelFillKeyed(benchmark::State& state) {
  ensure_buffers();
  const int every = static_cast<int>(state.range(0));
  std::vector<uint8_t> backdrop(PAGE_BYTES);
  // With every = 2, rows 0, 2, 4 and so on hold the key 1 and the rest 7. The test for every > 0
  // comes first, so 0 never reaches the modulo.
  for (int i = 0; i < PAGE_BYTES; ++i) backdrop[i] = (every > 0 && (i / 320) % every == 0) ? 1 : 7;
  int offset = 0;
  for (auto _ : state) {
    // Restored on each pass so every fill starts from the same key pixels; the copy is part of the
    // measured time.
    std::memcpy(frame_buf, backdrop.data(), PAGE_BYTES);
    tunnel_fill_keyed(offset, tunnel_angle, tunnel_depth, 1, tex_introwrl, frame_buf);
    offset += 10;
    benchmark::DoNotOptimize(frame_buf);
    benchmark::ClobberMemory();
  }
  state.SetLabel(every == 0 ? "no key pixel" : every == 1 ? "every pixel keyed" : "every 2nd row");
}
BENCHMARK(BM_TunnelFillKeyed)->Arg(0)->Arg(2)->Arg(1)->Unit(benchmark::kMicrosecond);

// A sphere of rings x segments quads (two faces each), radius in model units.
struct Sphere {
  std::vector<Vertex> vertices;
  std::vector<Face> faces;
  // Points into the two vectors above, so it is valid only while their storage lives; a copied
  // Sphere would still point at the source's arrays.
  Mesh mesh{};
};

Sphere make_sphere(int rings, int segments, float radius) {
  Sphere s;
  // Runs to r == rings inclusive: 16 rings of 32 segments give 17 * 32 = 544 vertices, with each
  // pole repeated 32 times.
  for (int r = 0; r <= rings; ++r)
    for (int g = 0; g < segments; ++g) {
      double th = 3.14159265 * r / rings, ph = 2 * 3.14159265 * g / segments;
      Vertex v{};
      v.nx = static_cast<float>(std::sin(th) * std::cos(ph));
      v.ny = static_cast<float>(std::cos(th));
      v.nz = static_cast<float>(std::sin(th) * std::sin(ph));
      v.x = v.nx * radius;
      v.y = v.ny * radius;
      v.z = v.nz * radius;
      s.vertices.push_back(v);
    }
  for (int r = 0; r < rings; ++r)
    for (int g = 0; g < segments; ++g) {
      // The modulo closes the seam: with 32 segments, r = 0 and g = 31 give a = 31, b = 0, c = 63,
      // d = 32.
      int a = r * segments + g, b = r * segments + (g + 1) % segments;
      int c = a + segments, d = b + segments;
      s.faces.push_back(Face{a, b, c});
      s.faces.push_back(Face{b, d, c});
    }
  // Taken after the last push_back, since growth could move the arrays.
  s.mesh.vertices = s.vertices.data();
  s.mesh.faces = s.faces.data();
  s.mesh.vertex_count = static_cast<int32_t>(s.vertices.size());
  s.mesh.face_count = static_cast<int32_t>(s.faces.size());
  return s;
}

// One frame of the star scene's 3D part: clear the depth, draw, turn.
void BM_EnvmapMeshFrame(benchmark::State& state) {
  ensure_buffers();
  Sphere s = make_sphere(static_cast<int>(state.range(0)), 2 * static_cast<int>(state.range(0)), 60);
  SpinAngles angles{};
  // Both mesh sizes start from the same flicker position.
  flicker_index = 0;
  for (auto _ : state) {
    clear_zbuffer();
    draw_envmap_mesh(&s.mesh, 1, &angles, tex_phongmap, 160.0f);
    advance_spin_angles(&angles);
    benchmark::DoNotOptimize(frame_buf);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(s.faces.size()) + " faces, 120 px across");
}
BENCHMARK(BM_EnvmapMeshFrame)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vexil

BENCHMARK_MAIN();
