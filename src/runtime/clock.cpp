// The frame clock, the keyboard hook and the three ways out of the show.
#include "runtime/clock.h"

#include "common/timing.h"
#include "display/screen.h"
#include "common/console.h"
#include "runtime/music.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"

namespace vexil {

namespace {
bool g_keyboard_installed = false;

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

void wait_tick() {
  // Returns at the first tick boundary after entry: ticks that passed while
  // the frame was drawn are neither counted nor made up.
  int32_t seen = tick_count.load();
  for (;;) {
    if (tick_count.load() != seen) return;
    if (esc_pressed.load() != 0) abort_demo();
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

void abort_demo() {
  stop_clock_and_music(true);
  set_video_mode(3);
  print_title_block(true);
  console_printf("> [esc pressed]: aborted by user\r\n");
  remove_keyboard();
  platform_exit(0);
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
