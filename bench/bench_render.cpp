// Benchmarks of the renderer: each filler on a 2,000-face sphere filling a third of the screen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "assets/table.h"
#include "common/buffers.h"
#include "common/numeric.h"
#include "render/fill.h"
#include "render/pipeline.h"

namespace vexil {
namespace {

// A latitude-longitude sphere of 25 bands by 40 slices without the pole
// caps: 1,040 vertices, 2,000 faces. Radius 80 seen from 256 covers about
// 21,000 pixels, a third of the screen. The fine sphere has four times the
// faces, of some 8 pixels each, below the show's textured faces (some 15).
constexpr int BANDS = 25;
constexpr int SLICES = 40;
constexpr int FINE = 2;  // bands and slices of the fine sphere: twice as many
constexpr float RADIUS = 80.0f;
constexpr float DISTANCE = 256.0f;

struct Scene {
  std::vector<Vertex> vertices;
  std::vector<Face> faces;
  std::vector<uint8_t> page = std::vector<uint8_t>(PAGE_BYTES);
  std::vector<float> depth = std::vector<float>(PAGE_BYTES);
  std::vector<uint8_t> texture = std::vector<uint8_t>(65536);
  Light light{};
  int sense = 1;
};

Scene make_scene(int bands, int slices) {
  Scene s;
  for (int b = 0; b <= bands; ++b) {
    const double lat = (-80.0 + 160.0 * b / bands) * 3.14159265358979 / 180.0;
    for (int k = 0; k < slices; ++k) {
      const double lon = 2.0 * 3.14159265358979 * k / slices;
      Vertex v{};
      v.nx = static_cast<float>(std::cos(lat) * std::cos(lon));
      v.ny = static_cast<float>(std::sin(lat));
      v.nz = static_cast<float>(std::cos(lat) * std::sin(lon));
      v.x = RADIUS * v.nx;
      v.y = RADIUS * v.ny;
      v.z = RADIUS * v.nz;
      v.u = static_cast<float>(255.0 * k / slices);
      v.v = static_cast<float>(255.0 * b / bands);
      s.vertices.push_back(v);
    }
  }
  for (int b = 0; b < bands; ++b) {
    for (int k = 0; k < slices; ++k) {
      const int a = b * slices + k, n = b * slices + (k + 1) % slices;
      s.faces.push_back(Face{a, n, a + slices});
      s.faces.push_back(Face{n, n + slices, a + slices});
    }
  }
  uint32_t r = 12345;
  for (uint8_t& t : s.texture) t = static_cast<uint8_t>((r = r * 1103515245u + 12345u) >> 16);
  for (int i = 0; i < LIGHT_TABLE_BYTES; ++i) light_table[i] = static_cast<uint8_t>(i * 7);
  s.light.dx = 0.0f;
  s.light.dy = 0.0f;
  s.light.dz = -1.0f;
  return s;
}

Scene& scene(bool fine = false) {
  static Scene coarse = make_scene(BANDS, SLICES);
  static Scene small = make_scene(BANDS * FINE, SLICES * FINE);
  Scene& s = fine ? small : coarse;
  zbuffer = s.depth.data();
  zbuffer_bytes = PAGE_BYTES * 4;
  return s;
}

enum Filler { FLAT, GOURAUD, TEXTURED, BLEND, LIT };

// Rotates and projects every vertex, as the scenes do once per frame.
void transform(Scene& s, float angle) {
  for (Vertex& v : s.vertices) {
    const Vec3 p = rotate_zyx(Vec3{v.x, v.y, v.z}, angle, angle, angle);
    project_simple(p, DISTANCE, 160.0f, 100.0f, &v);
  }
}

void draw_face(Scene& s, Filler filler, const Face& f) {
  Vertex* a = &s.vertices[f.i0];
  Vertex* b = &s.vertices[f.i1];
  Vertex* c = &s.vertices[f.i2];
  const int32_t ax = trunc_to_int(a->sx), ay = trunc_to_int(a->sy), az = trunc_to_int(a->depth);
  const int32_t bx = trunc_to_int(b->sx), by = trunc_to_int(b->sy), bz = trunc_to_int(b->depth);
  const int32_t cx = trunc_to_int(c->sx), cy = trunc_to_int(c->sy), cz = trunc_to_int(c->depth);
  uint8_t* dest = s.page.data();
  switch (filler) {
    case FLAT:
      fill_tri_flat_z(ax, ay, az, bx, by, bz, cx, cy, cz, 77, dest);
      break;
    case GOURAUD:
      fill_tri_gouraud_z(ax, ay, az, bx, by, bz, cx, cy, cz, vertex_shade(a, &s.light, 63),
                         vertex_shade(b, &s.light, 63), vertex_shade(c, &s.light, 63), dest);
      break;
    case TEXTURED:
    case BLEND: {
      auto fill = filler == TEXTURED ? fill_tri_textured_z : fill_tri_blend_z;
      fill(ax, ay, trunc_to_int(a->u), trunc_to_int(a->v), bx, by, trunc_to_int(b->u),
           trunc_to_int(b->v), cx, cy, trunc_to_int(c->u), trunc_to_int(c->v), 256,
           s.texture.data(), 0, az, bz, cz, dest);
      break;
    }
    case LIT:
      fill_tri_textured_lit_z(ax, ay, trunc_to_int(a->u), trunc_to_int(a->v),
                              vertex_shade(a, &s.light, 90), bx, by, trunc_to_int(b->u),
                              trunc_to_int(b->v), vertex_shade(b, &s.light, 90), cx, cy,
                              trunc_to_int(c->u), trunc_to_int(c->v),
                              vertex_shade(c, &s.light, 90), 256, s.texture.data(), az, bz, cz,
                              dest);
      break;
  }
}

// One frame: clear the depth buffer, transform, cull, fill. Kept out of line
// so that a profiler can count it alone.
[[gnu::noinline]] void draw_frame(Scene& s, Filler filler, float angle, bool cull) {
  clear_zbuffer();
  transform(s, angle);
  for (const Face& f : s.faces) {
    if (cull && !faces_viewer(&s.vertices[f.i0], &s.vertices[f.i1], &s.vertices[f.i2], s.sense))
      continue;
    draw_face(s, filler, f);
  }
}

// Pixels whose depth entry was written in the last frame.
int covered_pixels(const Scene& s) {
  int n = 0;
  for (float z : s.depth) n += !std::isnan(z);
  return n;
}

void run_frames(benchmark::State& state, Filler filler, bool cull, bool fine = false) {
  Scene& s = scene(fine);
  // The sense in which the sphere's front half faces the viewer.
  transform(s, 0.3f);
  int visible = 0;
  for (const Face& f : s.faces)
    visible += faces_viewer(&s.vertices[f.i0], &s.vertices[f.i1], &s.vertices[f.i2], 1);
  s.sense = visible > 0 && visible < static_cast<int>(s.faces.size() * 3 / 4) ? 1 : -1;

  // Pixels passed through the span loops of one frame (with overdraw), by
  // drawing each face alone on a cleared depth buffer.
  int64_t span_pixels = 0;
  transform(s, 0.3f);
  for (const Face& f : s.faces) {
    if (cull && !faces_viewer(&s.vertices[f.i0], &s.vertices[f.i1], &s.vertices[f.i2], s.sense))
      continue;
    clear_zbuffer();
    draw_face(s, FLAT, f);
    span_pixels += covered_pixels(s);
  }
  draw_frame(s, filler, 0.3f, cull);
  const int covered = covered_pixels(s);

  float angle = 0.3f;
  for (auto _ : state) {
    draw_frame(s, filler, angle, cull);
    benchmark::DoNotOptimize(s.page.data());
    benchmark::ClobberMemory();
    angle = advance_angle(angle, 0.0f);  // same view: the pixel count holds
  }
  state.counters["covered_px"] = covered;
  state.counters["span_px"] = static_cast<double>(span_pixels);
  state.counters["px_per_s"] =
      benchmark::Counter(static_cast<double>(span_pixels), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Frame_Flat(benchmark::State& st) { run_frames(st, FLAT, true); }
void BM_Frame_Gouraud(benchmark::State& st) { run_frames(st, GOURAUD, true); }
void BM_Frame_Textured(benchmark::State& st) { run_frames(st, TEXTURED, true); }
void BM_Frame_Blend(benchmark::State& st) { run_frames(st, BLEND, true); }
void BM_Frame_Lit(benchmark::State& st) { run_frames(st, LIT, true); }
// All 2,000 faces without culling: the back half is drawn and mostly hidden.
void BM_Frame_Textured_NoCull(benchmark::State& st) { run_frames(st, TEXTURED, false); }
// The fine sphere: the per-face and per-row set-up outweighs the pixels.
void BM_Frame_Textured_Fine(benchmark::State& st) { run_frames(st, TEXTURED, true, true); }
void BM_Frame_Lit_Fine(benchmark::State& st) { run_frames(st, LIT, true, true); }
void BM_Frame_Flat_NoCull(benchmark::State& st) { run_frames(st, FLAT, false); }

BENCHMARK(BM_Frame_Flat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Gouraud)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Textured)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Blend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Lit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Textured_NoCull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Textured_Fine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Lit_Fine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Flat_NoCull)->Unit(benchmark::kMicrosecond);

void BM_ClearZbuffer(benchmark::State& state) {
  scene();
  for (auto _ : state) {
    clear_zbuffer();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearZbuffer)->Unit(benchmark::kMicrosecond);

void BM_TransformOnly(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    transform(s, 0.3f);
    benchmark::DoNotOptimize(s.vertices.data());
  }
}
BENCHMARK(BM_TransformOnly)->Unit(benchmark::kMicrosecond);

void BM_WarpGrid(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    std::memset(s.page.data(), 0, PAGE_BYTES);
    draw_warp_grid(s.page.data(), s.texture.data());
    benchmark::DoNotOptimize(s.page.data());
  }
  state.counters["px_per_s"] =
      benchmark::Counter(PAGE_BYTES, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WarpGrid)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vexil

BENCHMARK_MAIN();
