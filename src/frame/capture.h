// Deterministic capture of the show: one video frame per tick, audio in lock-step.
#pragma once

#include <cstdint>

namespace vexil {

constexpr int CAPTURE_DEFAULT_WIDTH = 960;
constexpr int CAPTURE_DEFAULT_HEIGHT = 720;

// True when the ffmpeg command can be run.
bool ffmpeg_available();

// OUT ending in ".mp4" or ".mkv" is encoded by ffmpeg through pipes (H.264
// yuv420p and AAC); any other OUT is a directory that gets frame_NNNNNN.png
// and audio.wav. width x height is the video size (PNG frames too).
// Returns false, with a message on stderr, when the output cannot be opened.
bool capture_open(const char* out, int width, int height, int audio_rate);
bool capture_is_open();
// One video frame: the page under the 6-bit DAC, scaled nearest-neighbour.
void capture_video_tick(const uint8_t* page, const uint8_t* dac);
// Interleaved stereo 16-bit samples of one tick.
void capture_audio(const int16_t* samples, int frames);
// Finishes the files (waits for the encoder). False when anything failed.
bool capture_close();
int64_t capture_frames_written();

// Turns "WxH" into a size; false when malformed or not a positive size.
bool parse_capture_size(const char* text, int* width, int* height);

}  // namespace vexil
