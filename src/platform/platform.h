// The seam to the machine: the screen and its memory, the keyboard, the clock, the observers, the exit.
// Only src/platform/ includes SDL2 or the module player; the sound kit has a header of its own.
#pragma once

#include <cstdint>

#include "common/page.h"

namespace vexil {

// The screen the display writes, as a null video driver's frame buffer: the
// page shown at each tick boundary, and the DAC as last uploaded (6-bit
// components).
extern uint8_t* vga_memory;
extern uint8_t vga_dac[PALETTE_BYTES];

// Backends, chosen once before start-up.
//   BACKEND_WINDOW:   SDL2 window and audio device, the real-time clock.
//   BACKEND_HEADLESS: no window, no device; the virtual clock renders each
//                     tick's audio and advances one tick per wait.
//   BACKEND_TEST:     the virtual clock with a song timeline scripted by the
//                     test instead of the player, and every tick's screen kept.
enum Backend { BACKEND_WINDOW = 0, BACKEND_HEADLESS = 1, BACKEND_TEST = 2 };
// Chooses the backend; a second call keeps the first choice and returns false.
bool platform_init(int backend);
// What must be in place before the first console byte, whatever the backend:
// a closed stdout pipe does not end the show, and SIGINT, SIGTERM and SIGHUP
// take the Esc path. platform_init does it too.
void platform_prepare();

// Opens a black 320x200 screen (a window on the window backend); false when
// it cannot.
bool screen_open(bool fullscreen);
void screen_close();
// The window's icon, size x size words of 0xAARRGGBB (copied); used by the
// window opened next, or by the open one at once. Null clears it.
void screen_set_icon(const uint32_t* argb, int size);

// The window's title (UTF-8), also for a window opened later.
void screen_set_title(const char* title);
// A line of text (UTF-8) shown over the window's picture for two seconds,
// then fading; a newer one replaces it. Only the presented picture has it:
// never vga_memory, the observers' frames, a screenshot or a recording.
void screen_message(const char* text);

// The window's keys, as --help and F1 list them.
struct WindowKeyRow {
  const char* keys;
  const char* does;
};
constexpr int WINDOW_KEY_COUNT = 10;
extern const WindowKeyRow WINDOW_KEYS[WINDOW_KEY_COUNT];
// How the page is enlarged, in the window and in recordings: SCALE_SHARP
// by whole pixels, then linearly down to the size shown, so that all page
// pixels are the same size give or take one blended edge; SCALE_NEAREST
// straight to the size shown, each pixel one or two rows and columns wider
// than its neighbours where the size is not a whole multiple.
enum PictureScale { SCALE_SHARP = 0, SCALE_NEAREST = 1 };
// The window's scaling, from the next picture on (SCALE_SHARP at start).
void screen_set_scale(int scale);

// While hooked, the Esc make code sets esc_pressed; no key reaches the terminal.
void keyboard_hook(bool on);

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

// What the port hangs on the platform; a null member is not called.
struct PlatformObservers {
  // Every tick boundary (trace, capture): the page and DAC shown.
  void (*tick)(int32_t tick, const uint8_t* page, const uint8_t* dac);
  // The audio rendered on the virtual clock (capture): each tick's samples,
  // interleaved stereo, at the sound kit's mixing rate.
  void (*audio)(const int16_t* interleaved_stereo, int frames);
  // What is presented (-safe): called once a tick with the page and DAC
  // about to be shown, it returns the DAC the window presents instead. The
  // tick observer still gets the show's own DAC.
  const uint8_t* (*present)(const uint8_t* page, const uint8_t* dac);
  // F12 in the window: the page and DAC the window shows.
  void (*screenshot)(const uint8_t* page, const uint8_t* dac);
  // Called once, first, by platform_exit on every way out (closing scene,
  // Esc, signal, fatal error): finishes what the port writes and returns
  // the exit code to use.
  int (*exit)(int code);
};
// Replaces every observer at once (null: none).
void platform_set_observers(const PlatformObservers* observers);

// While on, the show runs on the virtual clock whatever the backend, and
// nothing comes out: the window is not presented to, the observers are not
// called, the music is rendered and dropped. Turned off, the window
// backend starts its real clock and its audio device at the player's
// current position before the next tick, and tick_count goes on from
// where it stands.
void platform_set_fast_forward(bool on);

// "SDL 2.26.5, libopenmpt 0.6.9": the libraries as loaded at run time, not
// the headers the program was built with.
const char* platform_library_versions();

// The clock's place for a saved scene state: the timer clocks the song has
// been rendered on the virtual clock since it started, or -1 when this run's
// place is not one another run can reach (the device played part of it, or
// no module plays).
int64_t platform_song_clocks();
// While fast-forwarding: puts the timer's remainders back to a tick
// boundary and the song to where a run on the virtual clock is `song_clocks`
// clocks after it started (loaded afresh and rendered unheard). False when
// it cannot (nothing plays on the clock, or no fast-forward).
bool platform_restore_clock(int64_t song_clocks);

// The window's jump keys, as `where`: the next scene (Right, Page Down),
// this scene or the one before (Left, Page Up), the start (Home).
enum SeekKey { SEEK_NEXT = 1, SEEK_BACK = 0, SEEK_HOME = -1 };
// Called from the window's event handling with a SeekKey; null for none.
void platform_set_seek_handler(void (*handler)(int where));

// Ends the program with `code`.
[[noreturn]] void platform_exit(int code);

}  // namespace vexil
