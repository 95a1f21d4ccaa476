// The real-time clock over minutes: tick_count against 1193182 / 17045 ticks a second of elapsed time.
// Long: run it through scripts/clock_soak.sh (VEXIL_SOAK_SECONDS, 300 by default), not in CI.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/timing.h"
#include "runtime/clock.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_ClockSoak(benchmark::State& state) {
  const char* env = std::getenv("VEXIL_SOAK_SECONDS");
  double seconds = env != nullptr ? std::atof(env) : 300.0;
  if (seconds <= 0) seconds = 300.0;
  const double rate = 1193182.0 / 17045.0;
  vexil::platform_init(vexil::BACKEND_WINDOW);
  double worst_ahead = 0, worst_behind = 0, final_error = 0, elapsed = 0;
  long samples = 0, outside = 0;
  for (auto _ : state) {
    vexil::tick_count.store(0);
    Clock::time_point start = Clock::now();
    vexil::timer_add_callback(vexil::tick_handler, vexil::TICK_DIVISOR);
    // The main flow waits as the show's wait_tick does, and looks at the
    // count at every wake-up between two readings of the time: the count is
    // right if it is right for some moment between them, so a reader that is
    // itself held up between the readings is not taken for a late clock.
    for (;;) {
      vexil::platform_idle();
      double before = std::chrono::duration<double>(Clock::now() - start).count();
      int32_t ticks = vexil::tick_count.load();
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      double ahead = ticks - rate * elapsed;  // the least it can be ahead
      double behind = ticks - rate * before;  // the least it can be behind
      double error = ahead > 0 ? ahead : behind < 0 ? behind : 0;
      if (error > worst_ahead) worst_ahead = error;
      if (error < worst_behind) worst_behind = error;
      if (std::fabs(error) > 1.0) ++outside;
      final_error = error;
      ++samples;
      if (elapsed >= seconds) break;
    }
    vexil::timer_remove_callback(vexil::tick_handler);
  }
  state.counters["seconds"] = elapsed;
  state.counters["ticks"] = vexil::tick_count.load();
  state.counters["expected_ticks"] = rate * elapsed;
  state.counters["worst_ahead_ticks"] = worst_ahead;
  state.counters["worst_behind_ticks"] = worst_behind;
  state.counters["final_error_ticks"] = final_error;
  state.counters["samples"] = static_cast<double>(samples);
  state.counters["samples_outside_1_tick"] = static_cast<double>(outside);
  std::printf("clock soak: %.1f s, %d ticks, expected %.2f; error from %.3f to %+.3f ticks, %ld of %ld samples "
              "outside 1 tick; %s\n",
              elapsed, vexil::tick_count.load(), rate * elapsed, worst_behind, worst_ahead, outside, samples,
              std::fabs(worst_behind) <= 1.0 && worst_ahead <= 1.0 ? "within 1 tick" : "OUTSIDE 1 tick");
}
BENCHMARK(BM_ClockSoak)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
