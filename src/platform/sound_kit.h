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

}  // namespace vexil
