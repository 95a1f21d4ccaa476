// The sound kit: output devices, its setup screen, XM loading and playback, the song position words.
#pragma once

#include <cstdint>

namespace vexil {

struct SoundModule;
extern int sound_error;  // 0 means success
void sound_init(int psp_selector);
void sound_autodetect();        // opens the best device, or the silent one
void sound_setup_screen();      // interactive choice on the console
void sound_open_silent();       // the silent device directly
const char* sound_device_name();  // "No sound" for the silent device
const char* sound_player_banner();
int sound_mixing_rate();        // frames a second of the audio rendered
SoundModule* sound_load_xm(const char* file_name);  // a DOS name under the data directory
void sound_print_error(int code);
void sound_set_amplification(int amplification);
void sound_play_module(SoundModule* module);
void sound_stop_output();
void sound_free_module(SoundModule* module);
// How long one pass of the song plays, from its first order to where it
// goes back to its restart position (0 when it does not play at all, below
// 0 when this kit cannot tell).
double sound_module_seconds(SoundModule* module);
// The song's words tick by tick, as a headless run meets them: the module is
// loaded as sound_load_xm loads it (the same refusals, sound_error set) and
// rendered muted, TICK_DIVISOR timer clocks a tick, from its start to the end
// of its first pass or max_ticks. positions[i] and rows[i] receive the words
// after tick i + 1. Returns the ticks walked, or -1 when the kit refuses it.
// It uses no device and leaves any playing module alone.
int sound_walk_song(const char* file_name, int max_ticks, uint16_t* positions, uint16_t* rows);

}  // namespace vexil
