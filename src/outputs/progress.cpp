// A one-line progress bar: scene, song position, frames, percent, speed, time left.
#include "outputs/progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "common/state.h"
#include "common/timing.h"

namespace vexil {

namespace {

// The show ends a little after the 32nd row of song position 39.
constexpr double SHOW_ROWS = 39 * 64 + 40;

bool g_active = false;
// Set once a line is on the terminal, so progress_finish knows whether the cursor still stands on
// an unfinished line.
bool g_drawn = false;
std::chrono::steady_clock::time_point g_start, g_last;

}  // namespace

void progress_start() {
  g_active = ::isatty(2) != 0;
  g_drawn = false;
  // With g_last set to the start, the first line appears 200 ms in at the earliest.
  g_start = g_last = std::chrono::steady_clock::now();
}

void progress_tick(int32_t tick) {
  if (!g_active) return;
  auto now = std::chrono::steady_clock::now();
  if (now - g_last < std::chrono::milliseconds(200)) return;
  g_last = now;
  double wall = std::chrono::duration<double>(now - g_start).count();
  double show_seconds = tick * static_cast<double>(TICK_DIVISOR) / PIT_HZ;
  double speed = wall > 0 ? show_seconds / wall : 0;
  unsigned pos = music_position.load(), row = music_row.load();
  // 64 rows to a position: position 10, row 32 is 672 of 2536 rows, so 26% and 6 of the 24 marks.
  double done = (pos * 64.0 + row) / SHOW_ROWS;
  if (done > 1) done = 1;
  // Up to 1% the estimate is skipped, and the time left reads 0:00.
  double total_show = done > 0.01 ? show_seconds / done : 0;
  // Show time left over speed gives real time: 60 show seconds at x2.0 are 30 to wait.
  double left = speed > 0 && total_show > show_seconds ? (total_show - show_seconds) / speed : 0;
  const int width = 24;
  char bar[width + 1];
  for (int i = 0; i < width; ++i) bar[i] = i < static_cast<int>(done * width) ? '#' : '.';
  bar[width] = '\0';
  std::fprintf(stderr, "\r[%s] %3d%%  scene %2d  pos %2u:%02u  frame %7d  x%.1f  %d:%02d left ", bar,
               static_cast<int>(done * 100), current_scene, pos, row, tick, speed,
               static_cast<int>(left) / 60, static_cast<int>(left) % 60);
  g_drawn = true;
}

// Clearing both flags makes a repeated call print nothing and later ticks return early.
void progress_finish() {
  if (g_drawn) std::fputc('\n', stderr);
  g_drawn = false;
  g_active = false;
}

}  // namespace vexil
