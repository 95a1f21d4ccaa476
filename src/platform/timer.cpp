// The timer service and the clock: a real-time thread with absolute deadlines, or the virtual tick.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/timing.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace vexil {

namespace {

using Clock = std::chrono::steady_clock;

// With no callback installed the PC timer runs at its standard rate.
constexpr int32_t STANDARD_PERIOD = 65536;
constexpr int MAX_CALLBACKS = 4;

struct TimerSlot {
  TimerCallback callback;
  int32_t period;
  int64_t elapsed;  // clocks accumulated since the last call, remainder kept
  bool fresh;       // added since the timer last changed its rate
};

std::mutex g_mutex;
std::condition_variable g_timer_wake;  // the timer thread waits on it
std::condition_variable g_main_wake;   // the main flow waits on it
TimerSlot g_slots[MAX_CALLBACKS];
int g_slot_count = 0;
uint64_t g_generation = 0;  // timer interrupts so far (guarded by g_mutex)
uint64_t g_seen_generation = 0;  // the last one the main flow made a boundary of
bool g_rebase = false;
bool g_stop = false;
bool g_paused = false;
std::thread* g_thread = nullptr;

int32_t shortest_period_locked() {
  int32_t shortest = STANDARD_PERIOD;
  for (int i = 0; i < g_slot_count; ++i)
    if (g_slots[i].period < shortest) shortest = g_slots[i].period;
  return shortest;
}

Clock::duration clocks_to_duration(int64_t clocks) {
  // Whole seconds and the rest apart, so hours of deadlines stay exact.
  int64_t ns = clocks / PIT_HZ * 1000000000LL + clocks % PIT_HZ * 1000000000LL / PIT_HZ;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns));
}

// One timer interrupt that stands for `clocks` elapsed clocks. Holds g_mutex.
void run_interrupt_locked(int64_t clocks, bool skip_fresh) {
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
  ++g_generation;
  g_main_wake.notify_all();
}

bool timer_needed_locked() {
  return g_slot_count > 0 || platform::sound_runs_on_clock() || platform::sound_follows_device();
}

void timer_thread_main() {
  std::unique_lock<std::mutex> lock(g_mutex);
  Clock::time_point base = Clock::now();
  int64_t n = 0;
  int32_t period = shortest_period_locked();
  for (int i = 0; i < g_slot_count; ++i) g_slots[i].fresh = false;
  g_rebase = false;
  while (!g_stop) {
    if (g_paused) {
      // Every deadline moves on by the pause: no tick is made up after it,
      // and the part of a period that had passed before it still counts.
      Clock::time_point held = Clock::now();
      g_timer_wake.wait(lock, [] { return g_stop || !g_paused; });
      base += Clock::now() - held;
      continue;
    }
    // Deadline n+1 is counted from the start, never from the last wake-up,
    // so late wake-ups do not add up to drift.
    Clock::time_point deadline = base + clocks_to_duration((n + 1) * period);
    g_timer_wake.wait_until(lock, deadline, [] { return g_stop || g_rebase || g_paused; });
    if (g_stop) break;
    if (g_paused) continue;
    Clock::time_point now = Clock::now();
    if (now < deadline) {
      if (!g_rebase) continue;  // spurious wake-up
      // The rate changes: the part of a period that has passed counts for
      // the callbacks that were already there, then the count starts anew.
      Clock::time_point last = base + clocks_to_duration(n * period);
      int64_t part = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count() *
                     PIT_HZ / 1000000000LL;
      if (part > 0) run_interrupt_locked(part, true);
      base = now;
      n = 0;
    } else {
      ++n;
      run_interrupt_locked(period, false);
      if (now - deadline > std::chrono::seconds(1)) {
        // The machine slept: start over rather than deliver a burst of ticks.
        base = now;
        n = 0;
      }
      if (!g_rebase) continue;
      base = deadline > base ? deadline : base;
      n = 0;
    }
    period = shortest_period_locked();
    for (int i = 0; i < g_slot_count; ++i) g_slots[i].fresh = false;
    g_rebase = false;
  }
}

// Stops the timer thread and waits for it; `lock` holds g_mutex and is released.
void join_thread(std::unique_lock<std::mutex>* lock) {
  g_stop = true;
  g_timer_wake.notify_all();
  std::thread* thread = g_thread;
  g_thread = nullptr;
  lock->unlock();
  thread->join();
  delete thread;
}

// Starts the thread when something needs the clock, stops it when nothing does.
void timer_update_thread() {
  std::unique_lock<std::mutex> lock(g_mutex);
  if (platform::clock_is_virtual()) {
    // A fast-forward from a live window: the virtual clock alone.
    if (g_thread != nullptr) join_thread(&lock);
    return;
  }
  bool needed = timer_needed_locked();
  if (needed && g_thread == nullptr) {
    g_stop = false;
    g_thread = new std::thread(timer_thread_main);
    return;
  }
  if (!needed && g_thread != nullptr) {
    join_thread(&lock);
    return;
  }
  g_rebase = true;
  g_timer_wake.notify_all();
}

void virtual_advance() {
  std::unique_lock<std::mutex> lock(g_mutex);
  int32_t period = shortest_period_locked();
  if (platform::backend->virtual_tick != nullptr) platform::backend->virtual_tick(g_slot_count);
  run_interrupt_locked(period, false);
  g_seen_generation = g_generation;
  lock.unlock();
  platform::tick_boundary();
}

}  // namespace

int timer_add_callback(TimerCallback callback, int32_t period) {
  if (callback == nullptr || period <= 0) return -1;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (int i = 0; i < g_slot_count; ++i)
      if (g_slots[i].callback == callback) return -1;
    if (g_slot_count == MAX_CALLBACKS) return -1;
    g_slots[g_slot_count++] = TimerSlot{callback, period, 0, true};
  }
  timer_update_thread();
  return 0;
}

void timer_remove_callback(TimerCallback callback) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (int i = 0; i < g_slot_count; ++i) {
      if (g_slots[i].callback != callback) continue;
      for (int j = i + 1; j < g_slot_count; ++j) g_slots[j - 1] = g_slots[j];
      --g_slot_count;
      break;
    }
  }
  timer_update_thread();
}

void platform_idle() {
  if (platform::viewer_paused()) {
    // Nothing of the show moves; the window still answers. A tick that came
    // just before the pause still gets its boundary.
    platform::screen_pump_events();
    bool owed = false;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      owed = g_generation != g_seen_generation;
      g_seen_generation = g_generation;
    }
    if (owed)
      platform::tick_boundary();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return;
  }
  if (platform::clock_is_virtual()) {
    // A window fast-forwarded through still answers a few times a second
    // (Esc, the close button).
    static Clock::time_point pumped;
    if (platform::screen_is_open() && Clock::now() - pumped > std::chrono::milliseconds(100)) {
      platform::screen_pump_events();
      pumped = Clock::now();
    }
    virtual_advance();
    return;
  }
  bool window = platform::screen_is_open();
  if (window) platform::screen_pump_events();
  bool boundary = false;
  {
    std::unique_lock<std::mutex> lock(g_mutex);
    // Sleep until the next interrupt; with a window open, wake often enough
    // to keep its events flowing (Esc, the close button, Alt+Enter).
    auto cap = window ? std::chrono::milliseconds(4) : std::chrono::milliseconds(50);
    g_main_wake.wait_for(lock, cap, [] { return g_generation != g_seen_generation; });
    if (g_generation != g_seen_generation) {
      g_seen_generation = g_generation;
      boundary = true;
    }
  }
  if (window) platform::screen_pump_events();
  if (boundary) platform::tick_boundary();
}

namespace platform {

void timer_wake() { timer_update_thread(); }

void timer_set_paused(bool paused) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_paused = paused;
  g_timer_wake.notify_all();
}

void timer_clear_remainders() {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (int i = 0; i < g_slot_count; ++i) g_slots[i].elapsed = 0;
  // An interrupt of the live clock that the main flow had not yet made a
  // boundary of belongs to the place left: the restored one starts on a
  // boundary already made.
  g_seen_generation = g_generation;
}

int32_t timer_shortest_period() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return shortest_period_locked();
}

void timer_shutdown() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_slot_count = 0;
  }
  std::unique_lock<std::mutex> lock(g_mutex);
  if (g_thread != nullptr) join_thread(&lock);
}

}  // namespace platform

}  // namespace vexil
