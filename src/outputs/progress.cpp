// A one-line progress bar (a line each tenth of the show without a terminal): scene, song position, frames, percent, speed, time left.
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
bool g_terminal = false;
bool g_drawn = false;
bool g_seen = false;       // a tick has been seen since the start
int32_t g_first_tick = 0;  // the first one: after -scene N, where scene N begins
int g_tenths = -1;         // the last tenth of the show printed without a terminal
int32_t g_last_tick = 0;  // the last one seen, and the last one printed
int32_t g_printed_tick = -1;
std::chrono::steady_clock::time_point g_start, g_last;

void print_line(int32_t tick, double done, std::chrono::steady_clock::time_point now) {
  double wall = std::chrono::duration<double>(now - g_start).count();
  double show_seconds = (tick - g_first_tick) * static_cast<double>(TICK_DIVISOR) / PIT_HZ;
  double speed = wall > 0 ? show_seconds / wall : 0;
  // The show left at the song's pace so far.
  double show_done = tick * static_cast<double>(TICK_DIVISOR) / PIT_HZ;
  double total_show = done > 0.01 ? show_done / done : 0;
  double left = speed > 0 && total_show > show_done ? (total_show - show_done) / speed : 0;
  const int width = 24;
  char bar[width + 1];
  for (int i = 0; i < width; ++i) bar[i] = i < static_cast<int>(done * width) ? '#' : '.';
  bar[width] = '\0';
  unsigned pos = music_position.load(), row = music_row.load();
  std::fprintf(stderr, "%s[%s] %3d%%  scene %2d  pos %2u:%02u  frame %7d  x%.1f  %d:%02d left%s",
               g_terminal ? "\r" : "vexil: ", bar, static_cast<int>(done * 100), current_scene, pos, row, tick,
               speed, static_cast<int>(left) / 60, static_cast<int>(left) % 60, g_terminal ? " " : "\n");
  g_drawn = g_terminal;
  g_printed_tick = tick;
}

double song_done() {
  double done = (music_position.load() * 64.0 + music_row.load()) / SHOW_ROWS;
  return done > 1 ? 1 : done;
}

}  // namespace

void progress_start() {
  g_active = true;
  g_terminal = ::isatty(2) != 0;
  g_drawn = false;
  g_seen = false;
  g_tenths = -1;
  g_printed_tick = -1;
  g_start = g_last = std::chrono::steady_clock::now();
}

void progress_tick(int32_t tick) {
  if (!g_active) return;
  auto now = std::chrono::steady_clock::now();
  if (!g_seen) {
    // The speed counts from here: the ticks run unseen before -scene's
    // first one took no time of the recording's.
    g_seen = true;
    g_first_tick = tick;
    g_start = now;
  }
  g_last_tick = tick;
  double done = song_done();
  int tenths = static_cast<int>(done * 10);
  if (g_terminal ? now - g_last < std::chrono::milliseconds(200) : tenths <= g_tenths) return;
  if (!g_terminal && g_tenths < 0) {
    // The tenth the run starts in is not a line of its own.
    g_tenths = tenths;
    return;
  }
  g_tenths = tenths;
  g_last = now;
  print_line(tick, done, now);
}

void progress_finish() {
  // Without a terminal the last stretch gets a line too: the whole run's speed.
  if (g_active && !g_terminal && g_seen && g_printed_tick != g_last_tick)
    print_line(g_last_tick, song_done(), std::chrono::steady_clock::now());
  if (g_drawn) std::fputc('\n', stderr);
  g_drawn = false;
  g_active = false;
}

}  // namespace vexil
