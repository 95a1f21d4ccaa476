// Frame cost of every scene over one headless run of the data pack: mean and worst.
//
// Usage: bench_scenes [DATA_DIR]   (default: the build's data pack)
// The time between two tick boundaries on the virtual clock is one frame's
// composition plus that tick's audio; the table is printed when the show ends.
//
// With VEXIL_DIGEST=1 in the environment it also prints one digest over every
// tick's page, DAC, song position and row and the count of random draws, in
// total and per scene: a change that must keep the show's pixels exact keeps
// these values.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/digest.h"
#include "common/page.h"
#include "common/rand.h"
#include "common/state.h"
#include "common/timing.h"
#include "show/show.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

struct SceneCost {
  long frames = 0;
  double total_ms = 0;
  double worst_ms = 0;
  uint64_t digest = 0;
};

SceneCost g_cost[15];
Clock::time_point g_last;
bool g_started = false;
bool g_digest = false;
uint64_t g_show_digest = 0;
long g_ticks = 0;

// Folds one tick into a running digest: the previous value, the page's and
// the DAC's digests, the song words and the draws taken so far.
uint64_t fold_tick(uint64_t acc, const uint8_t* page, const uint8_t* dac) {
  const uint64_t words[6] = {acc,
                             vexil::digest64(page, vexil::PAGE_BYTES),
                             vexil::digest64(dac, vexil::PALETTE_BYTES),
                             vexil::music_position.load(),
                             vexil::music_row.load(),
                             vexil::demo_rand_draws};
  uint8_t bytes[sizeof words];
  std::memcpy(bytes, words, sizeof words);
  return vexil::digest64(bytes, sizeof bytes);
}

void on_tick(int32_t, const uint8_t* page, const uint8_t* dac) {
  Clock::time_point now = Clock::now();
  int scene = vexil::current_scene;
  if (g_digest) {
    g_show_digest = fold_tick(g_show_digest, page, dac);
    ++g_ticks;
    if (scene >= 1 && scene <= 14) g_cost[scene].digest = fold_tick(g_cost[scene].digest, page, dac);
  }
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
  g_last = Clock::now();
}

void report() {
  std::fprintf(stderr, "\nscene  frames   mean ms   worst ms%s\n", g_digest ? "  digest" : "");
  double worst = 0;
  for (int s = 1; s <= 14; ++s) {
    const SceneCost& c = g_cost[s];
    if (c.frames == 0) {
      std::fprintf(stderr, "%5d  %6ld        -          -\n", s, c.frames);
      continue;
    }
    std::fprintf(stderr, "%5d  %6ld  %8.3f  %9.3f", s, c.frames, c.total_ms / c.frames, c.worst_ms);
    if (g_digest) std::fprintf(stderr, "  %016llx", static_cast<unsigned long long>(c.digest));
    std::fprintf(stderr, "\n");
    if (c.worst_ms > worst) worst = c.worst_ms;
  }
  std::fprintf(stderr, "worst frame of the show: %.3f ms (target: under 2 ms)\n", worst);
  if (g_digest)
    std::fprintf(stderr, "show digest: %016llx over %ld ticks, %llu random draws\n",
                 static_cast<unsigned long long>(g_show_digest), g_ticks,
                 static_cast<unsigned long long>(vexil::demo_rand_draws));
}

}  // namespace

int main(int argc, char** argv) {
  std::string data = argc > 1 ? argv[1] : std::string(VEXIL_BUILD_DIR) + "/data";
  const char* digest_env = std::getenv("VEXIL_DIGEST");
  g_digest = digest_env != nullptr && std::strcmp(digest_env, "1") == 0;
  // Console text of the show goes to /dev/null; the table goes to stderr.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  vexil::platform_init(vexil::BACKEND_HEADLESS);
  vexil::PlatformObservers observers = {};
  observers.tick = on_tick;
  vexil::platform_set_observers(&observers);
  std::atexit(report);
  char prog[] = "vexil", headless[] = "-headless", data_opt[] = "-data";
  std::string data_copy = data;
  char* args[] = {prog, headless, data_opt, data_copy.data(), nullptr};
  vexil::run_show(4, args);
}
