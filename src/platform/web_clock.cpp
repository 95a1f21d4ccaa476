// The timer service and the clock in a web page: one flow, no thread. The real clock runs on the
// page's clock with absolute deadlines, and each wait yields to the browser until the next one.
#include <emscripten.h>

#include <cstdint>

#include "common/timing.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace vexil {

namespace {

// With no callback installed the PC timer runs at its standard rate.
constexpr int32_t STANDARD_PERIOD = 65536;
constexpr int MAX_CALLBACKS = 4;
// Longest sleep of one wait, so keys and the heard song are read often.
constexpr double MAX_SLEEP_MS = 4.0;
// The virtual clock gives the page back its turn after this much work.
constexpr double VIRTUAL_SLICE_MS = 50.0;

struct TimerSlot {
  TimerCallback callback;
  int32_t period;
  int64_t elapsed;  // clocks accumulated since the last call, remainder kept
  bool fresh;       // added since the timer last changed its rate
};

TimerSlot g_slots[MAX_CALLBACKS];
int g_slot_count = 0;
bool g_running = false;  // the real clock has a base
bool g_rebase = false;   // the rate changes at the next wait
double g_base_ms = 0;    // when deadline 0 was
int64_t g_n = 0;         // deadlines passed since the base
int32_t g_period = STANDARD_PERIOD;

int32_t shortest_period() {
  int32_t shortest = STANDARD_PERIOD;
  for (int i = 0; i < g_slot_count; ++i)
    if (g_slots[i].period < shortest) shortest = g_slots[i].period;
  return shortest;
}

double clocks_to_ms(int64_t clocks) {
  return static_cast<double>(clocks / PIT_HZ) * 1000.0 + static_cast<double>(clocks % PIT_HZ) * 1000.0 / PIT_HZ;
}

// One timer interrupt that stands for `clocks` elapsed clocks.
void run_interrupt(int64_t clocks, bool skip_fresh) {
  if (platform::sound_runs_on_clock()) platform::sound_advance_clocks(static_cast<int32_t>(clocks));
  if (platform::sound_follows_device()) platform::sound_update_heard_position();
  for (int i = 0; i < g_slot_count; ++i) {
    TimerSlot& slot = g_slots[i];
    if (skip_fresh && slot.fresh) continue;
    slot.elapsed += clocks;
    while (slot.elapsed >= slot.period) {
      slot.elapsed -= slot.period;
      slot.callback();
    }
  }
}

bool timer_needed() {
  return g_slot_count > 0 || platform::sound_runs_on_clock() || platform::sound_follows_device();
}

void settle_rate() {
  g_period = shortest_period();
  for (int i = 0; i < g_slot_count; ++i) g_slots[i].fresh = false;
  g_rebase = false;
}

// After a callback comes or goes: the real clock starts, stops or changes
// its rate at the next wait.
void timer_update() {
  if (platform::clock_is_virtual()) return;
  if (!timer_needed()) {
    g_running = false;
    return;
  }
  if (!g_running) {
    g_running = true;
    g_base_ms = emscripten_get_now();
    g_n = 0;
    settle_rate();
    return;
  }
  g_rebase = true;
}

// The real clock: every deadline that has passed is an interrupt; true when
// there was one.
bool real_advance(double now) {
  if (!g_running) return false;
  if (g_rebase) {
    // The part of a period that has passed counts for the callbacks that
    // were already there, then the count starts anew.
    double last = g_base_ms + clocks_to_ms(g_n * g_period);
    int64_t part = static_cast<int64_t>((now - last) * PIT_HZ / 1000.0);
    bool any = false;
    if (part > 0) {
      run_interrupt(part, true);
      any = true;
    }
    g_base_ms = now;
    g_n = 0;
    settle_rate();
    return any;
  }
  bool any = false;
  while (g_base_ms + clocks_to_ms((g_n + 1) * g_period) <= now) {
    double deadline = g_base_ms + clocks_to_ms((g_n + 1) * g_period);
    ++g_n;
    run_interrupt(g_period, false);
    any = true;
    if (now - deadline > 1000.0) {
      // The page was hidden or the machine slept: start over rather than
      // deliver a burst of ticks.
      g_base_ms = now;
      g_n = 0;
      break;
    }
    if (g_rebase) break;
  }
  return any;
}

void virtual_advance() {
  int32_t period = shortest_period();
  if (platform::backend->virtual_tick != nullptr) platform::backend->virtual_tick(g_slot_count);
  run_interrupt(period, false);
  platform::tick_boundary();
}

}  // namespace

int timer_add_callback(TimerCallback callback, int32_t period) {
  if (callback == nullptr || period <= 0) return -1;
  for (int i = 0; i < g_slot_count; ++i)
    if (g_slots[i].callback == callback) return -1;
  if (g_slot_count == MAX_CALLBACKS) return -1;
  g_slots[g_slot_count++] = TimerSlot{callback, period, 0, true};
  timer_update();
  return 0;
}

void timer_remove_callback(TimerCallback callback) {
  for (int i = 0; i < g_slot_count; ++i) {
    if (g_slots[i].callback != callback) continue;
    for (int j = i + 1; j < g_slot_count; ++j) g_slots[j - 1] = g_slots[j];
    --g_slot_count;
    break;
  }
  timer_update();
}

void platform_idle() {
  if (platform::clock_is_virtual()) {
    // The virtual clock runs as fast as it can, but hands the page its turn
    // a few times a second (keys, drawing, the test's reads).
    static double slice_start = emscripten_get_now();
    if (emscripten_get_now() - slice_start > VIRTUAL_SLICE_MS) {
      platform::screen_pump_events();
      emscripten_sleep(0);
      slice_start = emscripten_get_now();
    }
    virtual_advance();
    return;
  }
  platform::screen_pump_events();
  double now = emscripten_get_now();
  if (g_running && !g_rebase) {
    double next = g_base_ms + clocks_to_ms((g_n + 1) * g_period);
    double wait = next - now;
    if (wait > MAX_SLEEP_MS) wait = MAX_SLEEP_MS;
    // A wait yields to the browser: its events, the audio's reports and the
    // canvas all run while the show sleeps.
    emscripten_sleep(wait > 0 ? static_cast<unsigned>(wait + 0.5) : 0);
    now = emscripten_get_now();
  } else {
    emscripten_sleep(MAX_SLEEP_MS);
    now = emscripten_get_now();
  }
  platform::screen_pump_events();
  if (real_advance(now)) platform::tick_boundary();
}

namespace platform {

void timer_wake() { timer_update(); }

// A page never restores a scene state (its song stays on its device).
void timer_clear_remainders() {}
int32_t timer_shortest_period() { return TICK_DIVISOR; }

void timer_shutdown() {
  g_slot_count = 0;
  g_running = false;
}

}  // namespace platform

}  // namespace vexil
