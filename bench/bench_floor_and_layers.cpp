// Timing of the per-frame kernels of scenes 10 to 13: floor, keyed tunnel half, the two rotozoom layers.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/page.h"
#include "effects/tables.h"
#include "scenes/scene_puzzle_floor.h"
#include "scenes/scene_split_screen.h"
#include "support/rotozoom_reference.h"

namespace vexil {
namespace {

std::vector<uint8_t> patterned(int size, int mul) {
  std::vector<uint8_t> v(static_cast<size_t>(size));
  // The product is cut to its low eight bits after the shift. With mul 3 the bytes begin 0 0 0 1 1
  // 1 2 2; a larger mul climbs faster and wraps sooner. The largest product here, 65535 * 13, fits
  // an int.
  for (int i = 0; i < size; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>((i * mul) >> 3);
  return v;
}

void BM_FloorMirror(benchmark::State& state) {
  // Built ahead of the loop, so the tables' cost stays out of the frame time.
  make_view_tables();
  const std::vector<uint8_t> tile = patterned(PAGE_BYTES, 7), shade = patterned(PAGE_BYTES, 3);
  std::vector<uint8_t> page(PAGE_BYTES);
  int32_t view = 0;
  for (auto _ : state) {
    floor_mirror(1000, 1000, 110, view, 64, tile.data(), shade.data(), page.data());
    // Three steps back on a circle of 1280: 4 goes to 1, and 3 goes to 1280 rather than 0. After
    // the starting 0, view stays between 1 and 1280.
    view = view <= 3 ? view + 1277 : view - 3;
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FloorMirror)->Unit(benchmark::kMicrosecond);

// The whole left half keyed: the tunnel's worst case.
void BM_TunnelLeftKeyed(benchmark::State& state) {
  const std::vector<uint8_t> angle = patterned(PAGE_BYTES, 5), depth = patterned(PAGE_BYTES, 11);
  const std::vector<uint8_t> texture = patterned(65536, 13), keyed(PAGE_BYTES, 127);
  std::vector<uint8_t> page(PAGE_BYTES);
  int32_t a = 0;
  for (auto _ : state) {
    // Puts the key value 127 back over the whole page, since the last round drew on it. The copy
    // is part of the measured time.
    page = keyed;
    tunnel_left_keyed(a, a, angle.data(), depth.data(), 127, texture.data(), page.data());
    a += 10;
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TunnelLeftKeyed)->Unit(benchmark::kMicrosecond);

// Both layers over a page that is all holes, as one frame draws them.
void BM_RotozoomLayers(benchmark::State& state) {
  make_rotation_tables();
  const std::vector<uint8_t> texture = patterned(65536, 13), mask(PAGE_BYTES, 0);
  std::vector<uint8_t> page(PAGE_BYTES);
  int32_t v = 0, zoom = 800;
  uint8_t angle = 0;
  for (auto _ : state) {
    // The clear is timed with the layers. It gives every round the same empty page, so the first
    // layer does not meet the pixels of the round before.
    std::fill(page.begin(), page.end(), 0);
    rotozoom_fill_zero(32768, v, zoom, angle, texture.data(), page.data());
    rotozoom_blend_masked(16384, v, zoom, angle, texture.data(), mask.data(), page.data());
    v += 128;
    // The cast wraps the angle at 256, so it comes round again after 128 frames.
    angle = static_cast<uint8_t>(angle + 2);
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RotozoomLayers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vexil

BENCHMARK_MAIN();
