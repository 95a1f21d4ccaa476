// Timing of the per-frame kernels of scenes 5 to 9: the glass ball's keyed rotozoom.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/page.h"
#include "effects/tables.h"
#include "effects/rotozoom.h"

namespace vexil {
namespace {

// Key pixels in every n-th row of the background (1: the whole page keyed).
void BM_RotozoomKeyed(benchmark::State& state) {
  make_degree_tables();
  const int every = static_cast<int>(state.range(0));
  std::vector<uint8_t> picture(PAGE_BYTES), background(PAGE_BYTES), page(PAGE_BYTES);
  for (int i = 0; i < PAGE_BYTES; ++i) {
    picture[i] = static_cast<uint8_t>(1 + i % 251);
    background[i] = (i / 320) % every == 0 ? 2 : 9;
  }
  int angle = 0;
  for (auto _ : state) {
    page = background;
    rotozoom_keyed(picture.data(), page.data(), 2, angle, 30, 100, 160);
    angle = (angle + 2) % 360;
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(every == 1 ? "every pixel keyed" : "every 4th row keyed");
}
BENCHMARK(BM_RotozoomKeyed)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vexil

BENCHMARK_MAIN();
