// The timer service: rates on the real clock, exact counts on the virtual one, and an idle wait that sleeps.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "common/timing.h"
#include "runtime/clock.h"
#include "platform/platform.h"
#include "platform/test_backend.h"

namespace vexil {
namespace {

using Clock = std::chrono::steady_clock;

// Call times of two callbacks, written only by the timer thread while it runs.
std::vector<double> g_times_a, g_times_b;
Clock::time_point g_origin;
int g_count_a = 0, g_count_b = 0;

void note_a() {
  ++g_count_a;
  g_times_a.push_back(std::chrono::duration<double>(Clock::now() - g_origin).count());
}
void note_b() {
  ++g_count_b;
  g_times_b.push_back(std::chrono::duration<double>(Clock::now() - g_origin).count());
}
void other_1() {}
void other_2() {}
void other_3() {}

// Calls a second by least squares over the call times: the slope of time
// against call number, so jitter of single calls hardly counts.
double rate_of(const std::vector<double>& t) {
  double n = static_cast<double>(t.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t k = 0; k < t.size(); ++k) {
    double x = static_cast<double>(k);
    sx += x;
    sy += t[k];
    sxx += x * x;
    sxy += x * t[k];
  }
  double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  return 1.0 / slope;
}

void reset_notes() {
  g_times_a.clear();
  g_times_b.clear();
  g_times_a.reserve(1000);
  g_times_b.reserve(1000);
  g_count_a = g_count_b = 0;
  g_origin = Clock::now();
}

TEST(PlatformTimer, RealClockRunsTheTickAt70Point0019Hertz) {
  test_use_backend(BACKEND_WINDOW);
  reset_notes();
  ASSERT_EQ(timer_add_callback(note_a, TICK_DIVISOR), 0);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  timer_remove_callback(note_a);
  ASSERT_GT(g_times_a.size(), 200u);
  EXPECT_NEAR(rate_of(g_times_a), 1193182.0 / 17045.0, 0.05);
  // Absolute deadlines: the last call is where the count says it should be.
  double expected_last = static_cast<double>(g_times_a.size()) * 17045.0 / 1193182.0;
  EXPECT_NEAR(g_times_a.back(), expected_last, 0.004);
}

TEST(PlatformTimer, TwoCallbacksOfDifferentPeriodsBothKeepTheirRate) {
  test_use_backend(BACKEND_WINDOW);
  reset_notes();
  // The timer runs at the shorter period; the longer one accumulates clocks
  // and keeps the remainder, so its average rate is its own.
  ASSERT_EQ(timer_add_callback(note_a, TICK_DIVISOR), 0);
  ASSERT_EQ(timer_add_callback(note_b, 11932), 0);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  timer_remove_callback(note_a);
  timer_remove_callback(note_b);
  ASSERT_GT(g_times_a.size(), 150u);
  ASSERT_GT(g_times_b.size(), 250u);
  EXPECT_NEAR(rate_of(g_times_a), 1193182.0 / 17045.0, 0.05);
  EXPECT_NEAR(rate_of(g_times_b), 1193182.0 / 11932.0, 0.05);
}

TEST(PlatformTimer, AnIdleWaitTickLoopSleeps) {
  test_use_backend(BACKEND_WINDOW);
  esc_pressed.store(0);
  tick_count.store(0);
  ASSERT_EQ(timer_add_callback(tick_handler, TICK_DIVISOR), 0);
  rusage before, after;
  getrusage(RUSAGE_SELF, &before);
  Clock::time_point start = Clock::now();
  for (int i = 0; i < 140; ++i) wait_tick();
  double wall = std::chrono::duration<double>(Clock::now() - start).count();
  getrusage(RUSAGE_SELF, &after);
  timer_remove_callback(tick_handler);
  auto cpu_seconds = [](const rusage& r) {
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
  };
  double cpu = cpu_seconds(after) - cpu_seconds(before);
  // 140 waits are 140 ticks: two seconds, paced by the clock (a busy machine
  // may make a wait miss a tick, never return early).
  EXPECT_GE(wall, 139 * 17045.0 / 1193182.0);
  EXPECT_LT(wall, 2.3);
  EXPECT_LT(cpu / wall, 0.05) << "cpu " << cpu << " s over " << wall << " s";
}

TEST(PlatformTimer, VirtualClockAdvancesOneTickOfTheShortestPeriodPerWait) {
  test_use_backend(BACKEND_TEST);
  reset_notes();
  ASSERT_EQ(timer_add_callback(note_a, TICK_DIVISOR), 0);
  ASSERT_EQ(timer_add_callback(note_b, 40000), 0);
  for (int i = 1; i <= 1000; ++i) {
    platform_idle();
    ASSERT_EQ(g_count_a, i);
    // The longer period: every elapsed clock counts, remainders carried.
    ASSERT_EQ(g_count_b, static_cast<int>(static_cast<int64_t>(i) * 17045 / 40000)) << i;
  }
  timer_remove_callback(note_a);
  timer_remove_callback(note_b);
}

TEST(PlatformTimer, AtMostFourCallbacksShareTheTimer) {
  test_use_backend(BACKEND_TEST);
  reset_notes();
  EXPECT_EQ(timer_add_callback(note_a, 17045), 0);
  EXPECT_EQ(timer_add_callback(other_1, 20000), 0);
  EXPECT_EQ(timer_add_callback(other_2, 30000), 0);
  EXPECT_EQ(timer_add_callback(other_3, 40000), 0);
  EXPECT_EQ(timer_add_callback(note_b, 50000), -1);
  EXPECT_EQ(timer_add_callback(note_a, 17045), -1);  // already there
  timer_remove_callback(other_2);
  EXPECT_EQ(timer_add_callback(note_b, 50000), 0);
  platform_idle();
  EXPECT_EQ(g_count_a, 1);
  for (auto cb : {note_a, other_1, other_3, note_b}) timer_remove_callback(cb);
  timer_remove_callback(note_b);  // not there any more: nothing happens
  // With no callback left, the test clock refuses to wait for a tick that never comes.
  EXPECT_THROW(platform_idle(), std::logic_error);
}

}  // namespace
}  // namespace vexil
