// Backend choice, the screen memory, the keyboard hook and its signals, tick boundaries and the process exit.
#include "platform/platform.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "common/output_file.h"
#include "common/timing.h"
#include "platform/internal.h"
#include "platform/test_backend.h"

namespace vexil {

namespace {

uint8_t g_screen[PAGE_BYTES];
bool g_chosen = false;
PlatformObservers g_observers = {};
std::atomic<bool> g_fast_forward{false};
void (*g_seek_handler)(int) = nullptr;

std::atomic<int> g_hooked{0};
std::atomic<int> g_stop_pending{0};  // Esc asked for before the hook was in place
std::atomic<int> g_stop_signals{0};  // how many stop signals have arrived

// The terminal as it was before the hook: restored by the unhook, and by a
// second stop signal before the process dies of it.
struct termios g_saved_termios;
std::atomic<int> g_termios_saved{0};

bool terminal_is_ours() {
  // Only the foreground process group may change the terminal; a background
  // run would be stopped by SIGTTOU instead.
  return isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

void restore_terminal() {
  if (g_termios_saved.exchange(0) == 0) return;
  tcflush(STDIN_FILENO, TCIFLUSH);  // keys typed during the show never reach the prompt
  tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
}

void on_stop_signal(int sig) {
  // The first signal takes the Esc path, so the main flow restores the screen,
  // the audio device and the terminal; a second one ends the process at once.
  if (g_stop_signals.fetch_add(1) == 0) {
    platform::request_stop();
    return;
  }
  if (g_termios_saved.load() != 0) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
  signal(sig, SIG_DFL);
  raise(sig);
}

void install_signal_handlers() {
  struct sigaction action = {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a console read on the setup screen returns
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

}  // namespace

void platform_prepare() {
  // A closed pipe on standard output must not end the show.
  signal(SIGPIPE, SIG_IGN);
  install_signal_handlers();
}

bool platform_init(int choice) {
  if (g_chosen) return false;
  g_chosen = true;
  static const platform::BackendRow* const ROWS[] = {&platform::WINDOW_BACKEND,
                                                     &platform::HEADLESS_BACKEND,
                                                     &platform::TEST_BACKEND};
  platform::backend = choice >= 0 && choice < 3 ? ROWS[choice] : &platform::HEADLESS_BACKEND;
  signal(SIGPIPE, SIG_IGN);
  // Test processes keep the ordinary signals.
  if (platform::backend->owns_process) install_signal_handlers();
  return true;
}

void keyboard_hook(bool on) {
  if (on) {
    if (g_hooked.exchange(1) != 0) return;
    if (platform::backend->owns_process && terminal_is_ours() && g_termios_saved.load() == 0) {
      // Nothing reads the terminal while the show runs: no echo, and what is
      // typed is dropped at the unhook.
      struct termios quiet;
      if (tcgetattr(STDIN_FILENO, &g_saved_termios) == 0) {
        quiet = g_saved_termios;
        quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON));
        g_termios_saved.store(1);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
      }
    }
    if (g_stop_pending.exchange(0) != 0) esc_pressed.store(1);
  } else {
    if (g_hooked.exchange(0) == 0) return;
    restore_terminal();
  }
}

void test_use_backend(int choice) {
  g_chosen = false;
  platform_init(choice);
}

void platform_set_observers(const PlatformObservers* observers) {
  g_observers = observers != nullptr ? *observers : PlatformObservers{};
}

void platform_set_fast_forward(bool on) {
  if (on) {
    // Live in the window: the device pauses and the timer thread stops, so
    // nothing but the virtual clock moves the show.
    if (!g_fast_forward.exchange(true)) {
      platform::sound_leave_device();
      platform::timer_wake();
    }
    return;
  }
  if (!g_fast_forward.exchange(false)) return;
  // The module goes on from where the virtual clock left it; on the window
  // backend the device takes over its rendering and the timer thread starts.
  platform::sound_go_live();
  platform::timer_wake();
}

int64_t platform_song_clocks() { return platform::sound_song_clocks(); }

bool platform_restore_clock(int64_t song_clocks) {
  if (!g_fast_forward.load()) return false;
  platform::timer_clear_remainders();
  return platform::sound_replay_song(song_clocks, platform::timer_shortest_period());
}

void platform_set_seek_handler(void (*handler)(int where)) { g_seek_handler = handler; }

[[noreturn]] void platform_exit(int code) {
  if (g_observers.exit != nullptr) {
    int (*hook)(int) = g_observers.exit;
    g_observers.exit = nullptr;
    code = hook(code);
  }
  std::fflush(stdout);
  // A write that failed on the way (trace, log, frames) fails the run.
  if (report_write_failures() > 0 && code == 0) code = 1;
  platform::backend->leave(code);
  std::abort();  // a leave step does not come back
}

uint8_t* vga_memory = g_screen;
uint8_t vga_dac[PALETTE_BYTES];

namespace platform {

const BackendRow* backend = &HEADLESS_BACKEND;

void request_seek(int where) {
  if (g_seek_handler != nullptr) g_seek_handler(where);
}

[[noreturn]] void end_process(int code) {
  platform::timer_shutdown();
  platform::sound_shutdown();
  platform::screen_shutdown();
  restore_terminal();
  std::fflush(stdout);
  // With the display gone, no library's exit handler may talk to it (nor
  // count the window system's memory, never given back, as leaked).
  if (platform::display_lost()) {
    std::fflush(nullptr);
    _exit(code);
  }
  std::exit(code);
}

bool clock_is_virtual() { return backend->virtual_clock || g_fast_forward.load(); }

bool keyboard_is_hooked() { return g_hooked.load() != 0; }

void request_esc() {
  if (g_hooked.load() != 0) esc_pressed.store(1);
}

void request_stop() {
  // Output into a pipe nobody reads must not hold the way out.
  stop_blocking_outputs();
  if (g_hooked.load() != 0)
    esc_pressed.store(1);
  else
    g_stop_pending.store(1);
}

void tick_boundary() {
  if (g_fast_forward.load()) return;  // nothing is shown or observed
  // The real clock also wakes the main flow when the timer changes its rate;
  // the filter and the observer see each tick once.
  static int32_t observed = -1;
  int32_t tick = tick_count.load();
  const uint8_t* presented = vga_dac;
  if (g_observers.present != nullptr) {
    static const uint8_t* filtered = nullptr;
    if (tick != observed || filtered == nullptr) filtered = g_observers.present(vga_memory, vga_dac);
    presented = filtered;
  }
  if (screen_is_open()) screen_present(vga_memory, presented);
  if (backend->frame_shown != nullptr) backend->frame_shown(vga_memory, vga_dac);
  if (g_observers.tick != nullptr && tick != observed) g_observers.tick(tick, vga_memory, vga_dac);
  observed = tick;
}

bool audio_is_heard() { return !g_fast_forward.load() && g_observers.audio != nullptr; }
bool audio_observed() { return g_observers.audio != nullptr; }

void deliver_audio(const int16_t* interleaved_stereo, int frames) {
  // In a fast-forward the audio is rendered and dropped.
  if (audio_is_heard() && frames > 0) g_observers.audio(interleaved_stereo, frames);
}

void take_screenshot(const uint8_t* page, const uint8_t* dac) {
  if (g_observers.screenshot != nullptr) g_observers.screenshot(page, dac);
}

}  // namespace platform

}  // namespace vexil
