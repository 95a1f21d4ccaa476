// Timing of the opening scenes' per-frame work: the keyed tunnel fill and the environment-mapped mesh.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/buffers.h"
#include "common/files.h"
#include "common/timing.h"
#include "display/screen.h"
#include "runtime/clock.h"
#include "show/preload.h"
#include "show/show.h"
#include "platform/platform.h"
#include "platform/test_backend.h"
#include "scenes/scenes.h"
#include "effects/envmap.h"
#include "effects/tables.h"
#include "render/pipeline.h"
#include "common/records.h"
#include "scenes/scene_opening.h"

namespace vexil {
namespace {

void ensure_buffers() {
  static bool ready = false;
  if (ready) return;
  ready = alloc_buffers();
  zbuffer_bytes = 256000;
  make_degree_tables();
  make_tunnel_tables(64, tunnel_angle, tunnel_depth, pixel_radius);
  make_flicker_table();
  for (int i = 0; i < 65536; ++i) tex_phongmap[i] = static_cast<uint8_t>(i * 7 + i / 256);
}

// Fraction of key pixels in the page: 0, half (a checkerboard of rows) or all.
void BM_TunnelFillKeyed(benchmark::State& state) {
  ensure_buffers();
  const int every = static_cast<int>(state.range(0));
  std::vector<uint8_t> backdrop(PAGE_BYTES);
  for (int i = 0; i < PAGE_BYTES; ++i) backdrop[i] = (every > 0 && (i / 320) % every == 0) ? 1 : 7;
  int offset = 0;
  for (auto _ : state) {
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
  Mesh mesh{};
};

Sphere make_sphere(int rings, int segments, float radius) {
  Sphere s;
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
      int a = r * segments + g, b = r * segments + (g + 1) % segments;
      int c = a + segments, d = b + segments;
      s.faces.push_back(Face{a, b, c});
      s.faces.push_back(Face{b, d, c});
    }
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

// ---- whole scenes on the test backend's virtual clock ----------------------

// The frame's own CPU time: on a shared machine wall time also counts the
// moments the thread was not running.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
double g_last_tick = 0;
double g_first_ms = 0, g_total_ms = 0, g_worst_ms = 0;
long g_ticks = 0;
std::vector<double> g_frame_ms;

// The first tick also carries the scene's set-up (its picture loads); it is
// kept apart from the frames' mean and worst.
void on_tick(int32_t, const uint8_t*, const uint8_t*) {
  double ms = thread_cpu_ms() - g_last_tick;
  if (g_ticks++ == 0) {
    g_first_ms = ms;
  } else {
    g_total_ms += ms;
    if (ms > g_worst_ms) g_worst_ms = ms;
    g_frame_ms.push_back(ms);
  }
  g_last_tick = thread_cpu_ms();
}

void reset_frame_times() {
  g_first_ms = g_total_ms = g_worst_ms = 0;
  g_ticks = 0;
  g_frame_ms.clear();
  g_last_tick = thread_cpu_ms();
}

void report_frame_times(benchmark::State& state) {
  state.counters["frames"] = static_cast<double>(g_ticks);
  state.counters["setup_ms"] = g_first_ms;
  state.counters["mean_ms"] = g_ticks > 1 ? g_total_ms / static_cast<double>(g_ticks - 1) : 0;
  state.counters["worst_ms"] = g_worst_ms;
  std::sort(g_frame_ms.begin(), g_frame_ms.end());
  state.counters["p99_ms"] =
      g_frame_ms.empty() ? 0 : g_frame_ms[(g_frame_ms.size() * 99) / 100];
}

bool start_show_on_test_backend() {
  static int state = 0;  // 0 not tried, 1 running, -1 failed
  if (state != 0) return state > 0;
  state = -1;
  platform_init(BACKEND_TEST);
  std::string pack = std::string(VEXIL_BUILD_DIR) + "/data";
  set_data_dir(pack.c_str());
  if (!alloc_buffers()) return false;
  try {
    build_tables();
    init_show_data();
    start_display_and_clock();
  } catch (const ProgramExit&) {
    return false;  // no data pack
  }
  state = 1;
  return true;
}

struct SceneRun {
  SceneFunction scene;
  uint16_t position;  // the song position the scene plays at
  uint16_t end_position;
  int ticks;
};

// Scenes 1 to 4 over `ticks` frames each (scene 4 composes no frame: each
// tick is one palette step). The time between two tick boundaries is one
// frame's work (and the test backend's copy of the screen it keeps).
void BM_SceneFrame(benchmark::State& state) {
  static const SceneRun RUNS[4] = {
      {scene_opening, 1, 2, 400}, {scene_star, 2, 3, 400}, {scene_spike, 4, 6, 400},
      {scene_picture_fade, 5, 6, 200}};
  const SceneRun& run = RUNS[state.range(0) - 1];
  if (!start_show_on_test_backend()) {
    state.SkipWithError("no data pack in the build");
    return;
  }
  std::vector<uint16_t> positions(static_cast<size_t>(run.ticks), run.position);
  std::vector<uint16_t> rows(static_cast<size_t>(run.ticks), 1);
  positions.push_back(run.end_position);
  rows.push_back(40);
  test_observe_ticks(on_tick);
  for (auto _ : state) {
    test_set_song_timeline(positions.data(), rows.data(), static_cast<int>(positions.size()));
    test_clear_frames();
    reset_frame_times();
    run.scene();
  }
  test_observe_ticks(nullptr);
  report_frame_times(state);
}
BENCHMARK(BM_SceneFrame)->DenseRange(1, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

// The closing scene through its five phases; the first tick of each phase
// also loads its picture. The program's end is caught and the clock put back.
void BM_ClosingFrames(benchmark::State& state) {
  if (!start_show_on_test_backend()) {
    state.SkipWithError("no data pack in the build");
    return;
  }
  std::vector<uint16_t> positions, rows;
  const uint16_t held[6][2] = {{34, 70}, {35, 80}, {36, 40}, {37, 50}, {38, 60}, {39, 400}};
  for (const auto& h : held)
    for (int i = 0; i < h[1]; ++i) {
      positions.push_back(h[0]);
      rows.push_back(static_cast<uint16_t>(1 + i / 6));
    }
  test_observe_ticks(on_tick);
  for (auto _ : state) {
    test_set_song_timeline(positions.data(), rows.data(), static_cast<int>(positions.size()));
    test_clear_frames();
    reset_frame_times();
    try {
      scene_closing();
    } catch (const ProgramExit&) {
    }
    set_video_mode(0x13);
    install_keyboard();
    timer_add_callback(tick_handler, TICK_DIVISOR);
  }
  test_observe_ticks(nullptr);
  report_frame_times(state);
}
BENCHMARK(BM_ClosingFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexil

BENCHMARK_MAIN();
