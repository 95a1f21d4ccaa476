// Deterministic capture of the show: one video frame per tick, audio in lock-step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexil {

constexpr int CAPTURE_DEFAULT_WIDTH = 960;
constexpr int CAPTURE_DEFAULT_HEIGHT = 720;

// True when the ffmpeg command can be run.
bool ffmpeg_available();
// True when OUT names a video for ffmpeg (".mp4" or ".mkv", any case).
bool capture_is_video_name(const char* out);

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

// The page under the 6-bit DAC as rows of RGB bytes, width x height,
// scaled nearest-neighbour (rgb holds width * height * 3 bytes).
void page_to_rgb(const uint8_t* page, const uint8_t* dac, int width, int height, uint8_t* rgb);
// An RGB PNG; with `exclusive`, an existing file is never replaced (false).
bool write_png_rgb(const char* path, const uint8_t* rgb, int width, int height, bool exclusive);

// The encoder's command line for OUT (.mp4 or .mkv) reading raw RGB frames
// of width x height from video_input and s16le stereo at audio_rate from
// audio_input ("pipe:0", "pipe:3" for the show; files for a benchmark).
std::vector<std::string> capture_ffmpeg_args(const char* out, int width, int height, int audio_rate,
                                             const char* video_input, const char* audio_input);

}  // namespace vexil
