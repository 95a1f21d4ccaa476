// Frame cost of every scene over one headless run of the data pack: mean and worst.
//
// Usage: bench_scenes [DATA_DIR]   (default: the build's data pack)
// The time between two tick boundaries on the virtual clock is one frame's
// composition plus that tick's audio; the table is printed when the show ends.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/state.h"
#include "frame/show.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

struct SceneCost {
  long frames = 0;
  double total_ms = 0;
  double worst_ms = 0;
};

SceneCost g_cost[15];
Clock::time_point g_last;
bool g_started = false;
int g_last_scene = 0;

void on_tick(int32_t, const uint8_t*, const uint8_t*) {
  Clock::time_point now = Clock::now();
  int scene = vexil::current_scene;
  // The first tick of a scene also carries its set-up (picture loads): it is
  // counted, since the show pays it too.
  if (g_started && scene >= 1 && scene <= 14) {
    double ms = std::chrono::duration<double, std::milli>(now - g_last).count();
    SceneCost& c = g_cost[scene];
    ++c.frames;
    c.total_ms += ms;
    if (ms > c.worst_ms) c.worst_ms = ms;
  }
  g_started = true;
  g_last_scene = scene;
  g_last = Clock::now();
}

void report() {
  std::fprintf(stderr, "\nscene  frames   mean ms   worst ms\n");
  double worst = 0;
  for (int s = 1; s <= 14; ++s) {
    const SceneCost& c = g_cost[s];
    if (c.frames == 0) {
      std::fprintf(stderr, "%5d  %6ld        -          -\n", s, c.frames);
      continue;
    }
    std::fprintf(stderr, "%5d  %6ld  %8.3f  %9.3f\n", s, c.frames, c.total_ms / c.frames, c.worst_ms);
    if (c.worst_ms > worst) worst = c.worst_ms;
  }
  std::fprintf(stderr, "worst frame of the show: %.3f ms (target: under 2 ms)\n", worst);
}

}  // namespace

int main(int argc, char** argv) {
  std::string data = argc > 1 ? argv[1] : std::string(VEXIL_BUILD_DIR) + "/data";
  // Console text of the show goes to /dev/null; the table goes to stderr.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  vexil::platform_init(vexil::BACKEND_HEADLESS);
  vexil::platform_set_tick_observer(on_tick);
  std::atexit(report);
  char prog[] = "vexil", headless[] = "-headless", data_opt[] = "-data";
  std::string data_copy = data;
  char* args[] = {prog, headless, data_opt, data_copy.data(), nullptr};
  vexil::run_show(4, args);
}
