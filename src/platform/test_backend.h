// The test backend's controls: for the tests only, never for the show.
#pragma once

#include <cstdint>

namespace vexil {

// platform_exit under the test backend throws this instead of ending the process.
struct ProgramExit {
  int code;
};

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
// Chooses the backend whatever was chosen before: each test, or a forked
// child of one, runs on the backend it names.
void test_use_backend(int backend);
// The tick and audio observers of a test, each replacing only its own (null:
// none); the other observers are cleared.
void test_observe_ticks(void (*observer)(int32_t tick, const uint8_t* page, const uint8_t* dac));
void test_observe_audio(void (*observer)(const int16_t* interleaved_stereo, int frames));
// What the window asks of the display (Alt+Enter, -fullscreen).
bool test_window_is_fullscreen();

}  // namespace vexil
