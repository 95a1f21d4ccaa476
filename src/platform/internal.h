// What the platform's own files share between them; nothing outside src/platform/ includes it.
#pragma once

#include <cstdint>

namespace vexil::platform {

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

// Window.
bool screen_is_open();
void screen_present(const uint8_t* page, const uint8_t* dac);
void screen_pump_events();
void screen_shutdown();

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
// SDL's output device `device` is gone: when it is the one in use, the silent
// device takes over from the module's current place, on the real clock.
void sound_device_removed(uint32_t device);

// Test backend.
void test_tick();                 // the count advances; timeline and Esc of the new tick
void test_restart_count();        // sound_play_module starts the count at 0
bool test_timeline_active();
void test_keep_frame(const uint8_t* page, const uint8_t* dac);
bool test_devices_refused();

}  // namespace vexil::platform
