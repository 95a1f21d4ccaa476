// What the platform's own files share between them; nothing outside src/platform/ includes it.
#pragma once

#include <cstdint>

struct SDL_Renderer;
struct SDL_Texture;

namespace vexil::platform {

// One backend, as a row: what it has and what it does where the backends
// differ. platform_init chooses the row once; the platform's files read it.
struct BackendRow {
  bool window;         // an SDL window and SDL audio devices
  bool virtual_clock;  // time advances one tick per wait
  bool owns_process;   // catches the stop signals, quiets the terminal, ends the process on exit
  bool scripted;       // the song words may come from a timeline; a test device is offered
  void (*virtual_tick)(int callbacks);  // before each virtual tick (timer callbacks installed), null for none
  void (*play_started)();  // when a module starts playing (or is asked to without one)
  void (*frame_shown)(const uint8_t* page, const uint8_t* dac);  // each tick boundary, null for none
  void (*leave)(int code);  // the last step of platform_exit; never returns
};
extern const BackendRow WINDOW_BACKEND;
extern const BackendRow HEADLESS_BACKEND;
extern const BackendRow TEST_BACKEND;
// The chosen row; the headless one until platform_init chooses.
extern const BackendRow* backend;

// Ends the process after putting back what the platform changed.
[[noreturn]] void end_process(int code);

// True on the headless and test backends: time advances one tick per wait.
bool clock_is_virtual();

// The Esc key, a signal or the window's close button: sets esc_pressed while
// the keyboard is hooked, else remembers it for the moment the hook goes in.
void request_esc();
// A stop asked by a signal or the close button (not by the Esc key itself).
void request_stop();
bool keyboard_is_hooked();

// One tick boundary as the main flow sees it: the screen is refreshed, the
// observer and the test backend get the page and DAC shown.
void tick_boundary();
void deliver_audio(const int16_t* interleaved_stereo, int frames);
// Whether deliver_audio hands the samples to anybody (an observer, no
// fast-forward), and whether an observer is set at all.
bool audio_is_heard();
bool audio_observed();

// Timer service, used by the sound kit to keep its clock running while it plays.
void timer_wake();
void timer_shutdown();
// While paused the timer calls nothing; on resume its deadlines move on by
// the length of the pause.
void timer_set_paused(bool paused);

// The window's own keys (pause, volume, the key list): true when what the
// overlay shows changed. `sym` and `mod` are SDL's key code and modifiers.
bool viewer_key(int32_t sym, uint16_t mod, bool repeat);
bool viewer_paused();
bool viewer_key_list_shown();

// For a restored clock: every callback's remainder back to 0, as on a tick
// boundary of the virtual clock; and the period it steps by.
void timer_clear_remainders();
int32_t timer_shortest_period();

// A jump key (a SeekKey) for the seek handler.
void request_seek(int where);

// Window.
bool screen_is_open();
void screen_present(const uint8_t* page, const uint8_t* dac);
void screen_pump_events();
void screen_shutdown();
// F12: hands the page and DAC shown to the screenshot observer.
void take_screenshot(const uint8_t* page, const uint8_t* dac);

// The X display connection: a broken one ends the program through the Esc
// path's end (terminal, audio device, trace) with EXIT_DISPLAY_LOST, and no
// more calls go to it.
constexpr int EXIT_DISPLAY_LOST = 3;
void install_x_error_handler();
bool display_lost();

// Sound kit, driven by the clock.
bool sound_runs_on_clock();                // a playing module rendered on the clock
void sound_advance_clocks(int32_t clocks);  // render (and drop) the audio of `clocks` timer clocks
bool sound_follows_device();               // a playing module rendered by the audio device
void sound_update_heard_position();         // sets the words from the audio being heard
void sound_shutdown();
void sound_go_live();  // a module rendered on the virtual clock moves to the audio device
// The device's output: while paused it plays silence and renders nothing,
// and the heard position stands; `percent` scales what it plays (0: mute).
void sound_set_paused(bool paused);
void sound_set_output_volume(int percent);

void sound_leave_device();  // and back: the device pauses, the clock renders the module
// Timer clocks the playing module has been rendered on the clock since its
// start, -1 when the device rendered part of it or nothing plays.
int64_t sound_song_clocks();
// Loads the playing module afresh and renders `clocks` timer clocks of it
// on the clock, `step` clocks a call, as the fast-forward does (unheard).
// False when nothing plays on the clock.
bool sound_replay_song(int64_t clocks, int32_t step);
// SDL's output device `device` is gone: when it is the one in use, the silent
// device takes over from the module's current place, on the real clock.
void sound_device_removed(uint32_t device);

// Test backend.
bool test_timeline_active();
bool test_devices_refused();

// The window's page texture onto the renderer's whole logical area, as
// screen_set_scale chose (window_scale.cpp); window_scale_forget drops the
// texture it keeps, before its renderer goes.
void window_copy_page(SDL_Renderer* renderer, SDL_Texture* page);
void window_scale_forget();

}  // namespace vexil::platform
