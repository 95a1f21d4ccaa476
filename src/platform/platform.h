// The seam to the machine: screen, keyboard, clock, sound kit and process exit.
// Only src/platform/ includes SDL2 or the module player.
#pragma once

#include <cstdint>

namespace vexil {

// Backends, chosen once before start-up.
//   BACKEND_WINDOW:   SDL2 window and audio device, the real-time clock.
//   BACKEND_HEADLESS: no window, no device; the virtual clock renders each
//                     tick's audio and advances one tick per wait.
//   BACKEND_TEST:     the virtual clock with a song timeline scripted by the
//                     test instead of the player, and every tick's screen kept.
enum Backend { BACKEND_WINDOW = 0, BACKEND_HEADLESS = 1, BACKEND_TEST = 2 };
void platform_init(int backend);
// What must be in place before the first console byte, whatever the backend:
// a closed stdout pipe does not end the show, and SIGINT, SIGTERM and SIGHUP
// take the Esc path. platform_init does it too.
void platform_prepare();
int platform_backend();  // -1 before platform_init

// ---- screen ---------------------------------------------------------------
bool screen_open(bool fullscreen);  // opens a black 320x200 screen
void screen_close();
bool screen_is_fullscreen();  // what the window asks of the display (Alt+Enter, -fullscreen)
// The window's icon, size x size words of 0xAARRGGBB (copied); used by the
// window opened next, or by the open one at once. Null clears it.
void screen_set_icon(const uint32_t* argb, int size);
// True when standard output is a terminal (text mode clears it then).
bool stdout_is_terminal();

// ---- keyboard -------------------------------------------------------------
// While hooked, the Esc make code sets esc_pressed; no key reaches the terminal.
void keyboard_hook(bool on);

// ---- clock ----------------------------------------------------------------
// One wait of wait_tick's loop: returns when tick_count may have changed.
// The real clock sleeps until the next deadline or event (events pumped);
// the virtual clock advances exactly one tick. At each tick boundary the
// screen is refreshed from vga_memory and vga_dac as they stand.
void platform_idle();

// Timer service: up to four callbacks, each called once per `period` clocks
// of the 1193182 Hz timer on average (remainders carried). 0 when added.
using TimerCallback = void (*)();
int timer_add_callback(TimerCallback callback, int32_t period);
void timer_remove_callback(TimerCallback callback);

// Observer of every tick boundary (trace, capture): the page and DAC shown.
using TickObserver = void (*)(int32_t tick, const uint8_t* page, const uint8_t* dac);
void platform_set_tick_observer(TickObserver observer);

// Observer of the audio rendered on the virtual clock (capture): each tick's
// samples, interleaved stereo, at platform_audio_rate() frames a second.
using AudioObserver = void (*)(const int16_t* interleaved_stereo, int frames);
void platform_set_audio_observer(AudioObserver observer);
int platform_audio_rate();

// ---- fast-forward ----------------------------------------------------------
// From platform_begin_fast_forward until platform_go_live the show runs on
// the virtual clock whatever the backend, and nothing comes out: the window
// is not presented to, the tick and audio observers are not called, the
// music is rendered and dropped.
void platform_begin_fast_forward();
bool platform_fast_forwarding();
// Ends the fast-forward before the next tick: the window backend starts its
// real clock and its audio device at the player's current position, and
// tick_count goes on from where it stands.
void platform_go_live();

// ---- sound kit ------------------------------------------------------------
struct SoundModule;
extern int sound_error;  // 0 means success
void sound_init(int psp_selector);
void sound_autodetect();        // opens the best device, or the silent one
void sound_setup_screen();      // interactive choice on the console
void sound_open_silent();       // the silent device directly
const char* sound_device_name();  // "No sound" for the silent device
const char* sound_player_banner();
SoundModule* sound_load_xm(const char* file_name);  // a DOS name under the data directory
void sound_print_error(int code);
void sound_set_amplification(int amplification);
void sound_play_module(SoundModule* module);
void sound_stop_output();
void sound_free_module(SoundModule* module);

// ---- process --------------------------------------------------------------
// Ends the program with `code`. Under the test backend it throws ProgramExit.
struct ProgramExit {
  int code;
};
[[noreturn]] void platform_exit(int code);
// Called once, first, by platform_exit on every way out (closing scene, Esc,
// signal, fatal error): finishes what the port writes (capture, trace) and
// returns the exit code to use.
using ExitHook = int (*)(int code);
void platform_set_exit_hook(ExitHook hook);

// ---- test backend ---------------------------------------------------------
// The test backend counts its ticks from the last sound_play_module or
// test_set_song_timeline. With a timeline installed, tick i reads
// positions[i] and rows[i] (the last entry holds after the end); without
// one, a playing module drives the words as on the headless backend.
// Copies the arrays and restarts the count at 0.
void test_set_song_timeline(const uint16_t* positions, const uint16_t* rows, int count);
// Esc is pressed on the given tick of that count (-1: never); like a key,
// it has effect only while the keyboard is hooked.
void test_press_esc_at_tick(int32_t tick);
// The screens shown at the tick boundaries since the last clear.
int test_frame_count();
const uint8_t* test_frame_page(int index);  // 64000 bytes
const uint8_t* test_frame_dac(int index);   // 768 bytes
void test_clear_frames();
// Makes every sound device but the silent one fail to open (the no-device path).
void test_refuse_sound_devices(bool refuse);

}  // namespace vexil
