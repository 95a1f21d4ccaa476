// The frame clock, the keyboard hook and the three ways out of the show.
#include "runtime/clock.h"

#include <cstdio>

#include "common/timing.h"
#include "display/screen.h"
#include "common/console.h"
#include "runtime/music.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"

namespace vexil {

namespace {
constexpr double TICKS_PER_SECOND = 1193182.0 / 17045.0;
}  // namespace

namespace {
bool g_keyboard_installed = false;
constexpr int NO_JUMP = -100;
int g_jump = NO_JUMP;  // set and taken on the main flow (the window's events are pumped there)
bool g_go_live = false;

// The song watchdog of a run that no key can stop. Every scene waits for a
// song position, and the song only goes forward until it has played once:
// a run that has seen no new position for one whole pass of the song (and
// a little more) waits for one that never comes.
struct SongWatch {
  bool armed;
  int32_t limit_ticks;
  int max_position;
  int32_t since_tick;
  double song_seconds;
};
SongWatch g_watch = {false, 0, -1, 0, 0};

constexpr double WATCH_MARGIN_SECONDS = 3.0;

void watch_song(int32_t tick) {
  if (!g_watch.armed) return;
  int position = music_position.load();
  if (position > g_watch.max_position) {
    g_watch.max_position = position;
    g_watch.since_tick = tick;
    return;
  }
  if (tick - g_watch.since_tick <= g_watch.limit_ticks) return;
  std::fprintf(stderr,
               "vexil: the song has gone past the show's end: no new song position for %.1f s "
               "(one pass of the song is %.1f s; the furthest was position %d); stopping\n",
               (tick - g_watch.since_tick) / TICKS_PER_SECOND, g_watch.song_seconds, g_watch.max_position);
  g_watch.armed = false;
  abort_show(1);
}

// Each release step only for what is in place.
void stop_clock_and_music(bool stop_output) {
  timer_remove_callback(tick_handler);
  if (stop_output) sound_stop_output();
  if (music_module != nullptr) {
    sound_free_module(music_module);
    music_module = nullptr;
  }
}
}  // namespace

void tick_handler() { tick_count.fetch_add(1); }

void request_scene_jump(int where) { g_jump = where; }

void go_live_at_next_tick() { g_go_live = true; }

void wait_tick() {
  // Returns at the first tick boundary after entry: ticks that passed while
  // the frame was drawn are neither counted nor made up.
  if (g_go_live) {
    g_go_live = false;
    platform_set_fast_forward(false);
  }
  int32_t seen = tick_count.load();
  for (;;) {
    int32_t now = tick_count.load();
    if (now != seen) {
      watch_song(now);
      return;
    }
    if (esc_pressed.load() != 0) abort_demo();
    if (g_jump != NO_JUMP) {
      const int where = g_jump;
      g_jump = NO_JUMP;
      throw SceneJump{where};
    }
    platform_idle();
  }
}

void end_frame(const uint8_t* page, const uint8_t* palette) {
  show_page(page);
  wait_tick();
  upload_palette(palette);
  if (esc_pressed.load()) abort_demo();
}

void install_keyboard() {
  esc_pressed.store(0);
  keyboard_hook(true);
  g_keyboard_installed = true;
}

void remove_keyboard() {
  // Never hooked (a fatal error during start-up): nothing to put back.
  if (!g_keyboard_installed) return;
  keyboard_hook(false);
  g_keyboard_installed = false;
}

void abort_demo() { abort_show(0); }

void abort_show(int code) {
  stop_clock_and_music(true);
  set_video_mode(3);
  print_title_block(true);
  console_printf("> [esc pressed]: aborted by user\r\n");
  remove_keyboard();
  platform_exit(code);
}

void start_song_watch(bool unattended) {
  g_watch = {false, 0, -1, tick_count.load(), 0};
  if (!unattended || music_module == nullptr) return;
  g_watch.song_seconds = sound_module_seconds(music_module);
  if (g_watch.song_seconds < 0) return;  // a kit that cannot tell: nothing to hold the run to
  g_watch.limit_ticks = static_cast<int32_t>((g_watch.song_seconds + WATCH_MARGIN_SECONDS) * TICKS_PER_SECOND);
  g_watch.armed = true;
}

void fatal_error(const char* message) {
  // Every caller runs before playback starts, so the output is not stopped.
  stop_clock_and_music(false);
  set_video_mode(3);
  console_printf("> Fatal: %s\r\n", message);
  remove_keyboard();
  platform_exit(1);
}

void close_show() {
  stop_clock_and_music(true);
  set_video_mode(3);
  print_title_block(false);
  remove_keyboard();
  platform_exit(0);
}

}  // namespace vexil
