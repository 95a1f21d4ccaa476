// Timing of the start-up table build and of the per-frame zoom, keyed blit, lines, mask blit and rotozoom layers.
#include <benchmark/benchmark.h>

#include <vector>

#include "assets/table.h"
#include "common/buffers.h"
#include "common/rand.h"
#include "display/primitives.h"
#include "display/shade.h"
#include "effects/tables.h"
#include "effects/zoom.h"
#include "effects/rotozoom.h"

namespace vexil {
namespace {

std::vector<uint8_t> test_picture() {
  std::vector<uint8_t> picture(64000);
  for (int p = 0; p < 64000; ++p) picture[p] = static_cast<uint8_t>((p * 31 + p / 320) % 256);
  return picture;
}

// All the builders once, in start-up order.
void BM_BuildAllTables(benchmark::State& state) {
  std::vector<uint8_t> angle(64000), depth(64000);
  std::vector<float> radius(64000);
  for (auto _ : state) {
    demo_rand_state = 1;
    make_rotation_tables();
    make_wobble_tables();
    make_degree_tables();
    make_tunnel_tables(64, angle.data(), depth.data(), radius.data());
    make_flicker_table();
    discard_random_draws();
    make_view_tables();
    benchmark::DoNotOptimize(depth.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel("all seven builders");
}
BENCHMARK(BM_BuildAllTables)->Unit(benchmark::kMillisecond);

void BM_ZoomPicture(benchmark::State& state) {
  make_degree_tables();
  const std::vector<uint8_t> picture = test_picture();
  std::vector<uint8_t> page(64000);
  const int index = static_cast<int>(state.range(0));
  for (auto _ : state) {
    zoom_picture(picture.data(), page.data(), index, 160, 100, 100, 160);
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_ZoomPicture)->Arg(31)->Arg(63)->Arg(127)->Unit(benchmark::kMicrosecond);

void BM_BlitKeyedFullPage(benchmark::State& state) {
  const std::vector<uint8_t> sprite = test_picture();
  std::vector<uint8_t> page(64000);
  for (auto _ : state) {
    blit_keyed(page.data(), 0, 0, sprite.data(), 320, 200, 0, 320, 0, 200, 0);
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_BlitKeyedFullPage)->Unit(benchmark::kMicrosecond);

void BM_BlitMaskDarkenFullPage(benchmark::State& state) {
  for (int i = 0; i < LIGHT_TABLE_BYTES; ++i) light_table[i] = static_cast<uint8_t>(i);
  const std::vector<uint8_t> mask = test_picture();
  std::vector<uint8_t> page(64000);
  for (auto _ : state) {
    blit_mask_darken(page.data(), 0, 0, mask.data(), 320, 200, 0, 320, 0, 200, 0);
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_BlitMaskDarkenFullPage)->Unit(benchmark::kMicrosecond);

// A mask whose holes come in short runs at no fixed place (about one run
// boundary in eleven bytes, nine tenths of it set), as the scrolling
// picture mask of the figure scene has them.
void BM_BlitMaskDarkenRunsOfHoles(benchmark::State& state) {
  for (int i = 0; i < LIGHT_TABLE_BYTES; ++i) light_table[i] = static_cast<uint8_t>(i * 13);
  demo_rand_state = 3;
  std::vector<uint8_t> mask(64000);
  uint8_t value = 1;
  for (int p = 0; p < 64000; ++p) {
    if (demo_rand() % 11 == 0) value = value != 0 || demo_rand() % 5 == 0 ? 0 : 1;
    mask[p] = value;
  }
  std::vector<uint8_t> page = test_picture();
  for (auto _ : state) {
    blit_mask_darken(page.data(), 0, 0, mask.data(), 320, 200, 0, 320, 0, 200, 0);
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_BlitMaskDarkenRunsOfHoles)->Unit(benchmark::kMicrosecond);

// A wireframe's worth of edges, some running far off the page.
void BM_BrightenLines(benchmark::State& state) {
  std::vector<uint8_t> page(64000);
  for (auto _ : state) {
    for (int k = 0; k < 1000; ++k) {
      int x0 = (k * 37) % 400 - 40, y0 = (k * 91) % 260 - 30;
      int x1 = (k * 53) % 400 - 40, y1 = k % 50 == 0 ? 2000000000 : (k * 17) % 260 - 30;
      brighten_line_10(x0, y0, x1, y1, page.data(), 0, 320, 0, 200);
    }
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BrightenLines)->Unit(benchmark::kMicrosecond);

// Both rotozoom layers through a picture whose holes (about three quarters
// of it) come in wide runs, with scattered textures and light table, at the
// zooms of the scene's middle.
void BM_RotozoomTwoLayers(benchmark::State& state) {
  make_rotation_tables();
  demo_rand_state = 7;
  std::vector<uint8_t> texture_1(65536), texture_2(65536), picture(64000);
  for (uint8_t& t : texture_1) t = static_cast<uint8_t>(demo_rand());
  for (uint8_t& t : texture_2) t = static_cast<uint8_t>(demo_rand());
  for (int i = 0; i < LIGHT_TABLE_BYTES; ++i) light_table[i] = static_cast<uint8_t>(demo_rand());
  for (int p = 0; p < 64000; ++p) picture[p] = (p % 320) / 40 < 6 || (p / 320) % 50 < 10 ? 0 : 9;
  std::vector<uint8_t> page(64000);
  // Argument 1: with the textures' copies by columns, as the scene has them.
  std::vector<uint8_t> columns_1(65536), columns_2(65536);
  texture_by_columns(texture_1.data(), columns_1.data());
  texture_by_columns(texture_2.data(), columns_2.data());
  const bool copies = state.range(0) != 0;
  RotozoomLayer first{32768, 0, 500, 0, texture_1.data(), copies ? columns_1.data() : nullptr};
  RotozoomLayer second{16384, 0, 300, 0, texture_2.data(), copies ? columns_2.data() : nullptr};
  for (auto _ : state) {
    rotozoom_two_layers(picture.data(), &first, &second, page.data());
    first.origin_v += 128;
    second.origin_v += 256;
    first.angle = static_cast<uint8_t>(first.angle + 3);
    second.angle = static_cast<uint8_t>(second.angle - 2);
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_RotozoomTwoLayers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vexil

BENCHMARK_MAIN();
