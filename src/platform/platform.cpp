// Backend choice, the keyboard hook and its signals, tick boundaries and the process exit.
#include "platform/platform.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "common/output_file.h"
#include "common/timing.h"
#include "display/screen.h"
#include "platform/internal.h"

namespace vexil {

namespace {

int g_backend = -1;
TickObserver g_tick_observer = nullptr;
AudioObserver g_audio_observer = nullptr;
ExitHook g_exit_hook = nullptr;
std::atomic<bool> g_fast_forward{false};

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

void platform_init(int backend) {
  g_backend = backend;
  signal(SIGPIPE, SIG_IGN);
  // Test processes keep the ordinary signals.
  if (backend != BACKEND_TEST) install_signal_handlers();
}

int platform_backend() { return g_backend; }

void keyboard_hook(bool on) {
  if (on) {
    if (g_hooked.exchange(1) != 0) return;
    if (g_backend != BACKEND_TEST && terminal_is_ours() && g_termios_saved.load() == 0) {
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

void platform_set_tick_observer(TickObserver observer) { g_tick_observer = observer; }
void platform_set_audio_observer(AudioObserver observer) { g_audio_observer = observer; }
void platform_set_exit_hook(ExitHook hook) { g_exit_hook = hook; }

void platform_begin_fast_forward() { g_fast_forward.store(true); }
bool platform_fast_forwarding() { return g_fast_forward.load(); }

void platform_go_live() {
  if (!g_fast_forward.exchange(false)) return;
  // The module goes on from where the virtual clock left it; on the window
  // backend the device takes over its rendering and the timer thread starts.
  platform::sound_go_live();
  platform::timer_wake();
}

[[noreturn]] void platform_exit(int code) {
  if (g_exit_hook != nullptr) {
    ExitHook hook = g_exit_hook;
    g_exit_hook = nullptr;
    code = hook(code);
  }
  std::fflush(stdout);
  // A write that failed on the way (trace, log, frames) fails the run.
  if (report_write_failures() > 0 && code == 0) code = 1;
  if (g_backend == BACKEND_TEST) throw ProgramExit{code};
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

namespace platform {

bool clock_is_virtual() {
  return g_backend == BACKEND_HEADLESS || g_backend == BACKEND_TEST || g_fast_forward.load();
}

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
  if (screen_is_open()) screen_present(vga_memory, vga_dac);
  if (g_backend == BACKEND_TEST) test_keep_frame(vga_memory, vga_dac);
  // The real clock also wakes the main flow when the timer changes its rate;
  // the observer sees each tick once.
  static int32_t observed = -1;
  int32_t tick = tick_count.load();
  if (g_tick_observer != nullptr && tick != observed) g_tick_observer(tick, vga_memory, vga_dac);
  observed = tick;
}

bool audio_is_heard() { return !g_fast_forward.load() && g_audio_observer != nullptr; }
bool audio_observed() { return g_audio_observer != nullptr; }

void deliver_audio(const int16_t* interleaved_stereo, int frames) {
  // In a fast-forward the audio is rendered and dropped.
  if (audio_is_heard() && frames > 0) g_audio_observer(interleaved_stereo, frames);
}

}  // namespace platform

}  // namespace vexil
