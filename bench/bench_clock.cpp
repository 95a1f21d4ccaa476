// The real clock measured: the tick rate over three seconds, two callbacks at once, and the cost of an idle wait.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>
#include <vector>

#include "common/timing.h"
#include "runtime/clock.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point g_origin;
// Seconds from g_origin to each call, one list per callback. Both benchmarks empty them before the
// timer starts and work out their rates after the callbacks are removed.
std::vector<double> g_a, g_b;

void note_a() { g_a.push_back(std::chrono::duration<double>(Clock::now() - g_origin).count()); }
void note_b() { g_b.push_back(std::chrono::duration<double>(Clock::now() - g_origin).count()); }

// Calls a second: the least-squares slope of call time against call number.
double rate_of(const std::vector<double>& t) {
  double n = static_cast<double>(t.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t k = 0; k < t.size(); ++k) {
    double x = static_cast<double>(k);
    sx += x;
    sy += t[k];
    sxx += x * x;
    sxy += x * t[k];
  }
  // This is the slope turned upside down, since the slope itself would be seconds per call. Calls
  // at 0.5, 1.0 and 1.5 s give 6 / 3 = 2 calls a second. At least two calls are needed, or both
  // differences are zero.
  return (n * sxx - sx * sx) / (n * sxy - sx * sy);
}

// User and system time of the whole process, so work on threads other than the caller's is counted
// too.
double cpu_seconds() {
  rusage r;
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

void BM_TickRate(benchmark::State& state) {
  vexil::platform_init(vexil::BACKEND_WINDOW);
  for (auto _ : state) {
    g_a.clear();
    // Room for far more than the 210 or so calls of three seconds, so push_back does not
    // reallocate inside the callback and disturb the times.
    g_a.reserve(1000);
    g_origin = Clock::now();
    vexil::timer_add_callback(note_a, vexil::TICK_DIVISOR);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    vexil::timer_remove_callback(note_a);
  }
  state.counters["ticks_per_s"] = rate_of(g_a);
  state.counters["expected"] = 1193182.0 / 17045.0;
  // Call number n is due n periods after g_origin: the 210th at 210 * 17045 / 1193182 = 2.99992 s.
  // A positive error means the last call came late.
  state.counters["last_call_error_ms"] =
      (g_a.back() - static_cast<double>(g_a.size()) * 17045.0 / 1193182.0) * 1000.0;
}
BENCHMARK(BM_TickRate)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_TwoCallbacks(benchmark::State& state) {
  vexil::platform_init(vexil::BACKEND_WINDOW);
  for (auto _ : state) {
    g_a.clear();
    g_b.clear();
    g_a.reserve(1000);
    g_b.reserve(1000);
    g_origin = Clock::now();
    vexil::timer_add_callback(note_a, vexil::TICK_DIVISOR);
    // About 100 calls a second beside the 70 of note_a, so the two periods keep drifting against
    // each other.
    vexil::timer_add_callback(note_b, 11932);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    vexil::timer_remove_callback(note_a);
    vexil::timer_remove_callback(note_b);
  }
  state.counters["a_per_s"] = rate_of(g_a);
  state.counters["a_expected"] = 1193182.0 / 17045.0;
  state.counters["b_per_s"] = rate_of(g_b);
  state.counters["b_expected"] = 1193182.0 / 11932.0;
}
BENCHMARK(BM_TwoCallbacks)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_IdleWaitTick(benchmark::State& state) {
  vexil::platform_init(vexil::BACKEND_WINDOW);
  vexil::esc_pressed.store(0);
  vexil::timer_add_callback(vexil::tick_handler, vexil::TICK_DIVISOR);
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    double c0 = cpu_seconds();
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < 210; ++i) vexil::wait_tick();
    wall += std::chrono::duration<double>(Clock::now() - t0).count();
    cpu += cpu_seconds() - c0;
  }
  vexil::timer_remove_callback(vexil::tick_handler);
  // 100 would be one core kept busy for the whole wait.
  state.counters["core_percent"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_IdleWaitTick)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
