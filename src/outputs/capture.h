// Deterministic capture of the show: one video frame per tick, audio in lock-step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vexil {

constexpr int CAPTURE_DEFAULT_WIDTH = 960;
constexpr int CAPTURE_DEFAULT_HEIGHT = 720;

// The encoders' settings unless asked otherwise (docs/capture.md measures them).
constexpr int CAPTURE_CRF = 18;       // x264, .mp4 and .mkv
constexpr int CAPTURE_WEBM_CRF = 30;  // VP9
constexpr const char* CAPTURE_PRESET = "veryfast";
constexpr int CAPTURE_MAX_WIDTH = 3840;  // 4:3 at 4K
constexpr int CAPTURE_MAX_HEIGHT = 2880;

// True when the ffmpeg command can be run.
bool ffmpeg_available();

// What OUT records to, by its name: ".mp4" and ".mkv" (any case) are H.264
// and AAC, ".webm" VP9 and Opus, a name ending in "/" or an existing empty
// directory a folder of PNG frames and audio.wav (an existing folder with
// anything in it is refused by capture_reserve, unless overwriting); any
// other name is refused.
enum CaptureFormat { CAPTURE_REFUSED, CAPTURE_MP4, CAPTURE_MKV, CAPTURE_WEBM, CAPTURE_FRAMES };
CaptureFormat capture_format(const char* out);
// True when OUT names a video for ffmpeg.
bool capture_is_video_name(const char* out);

// How a recording is made. quality -1 and an empty preset are the format's
// defaults; lossless records the 320x200 page itself (width and height are
// then 320 and 200).
struct CaptureSettings {
  int width = CAPTURE_DEFAULT_WIDTH;
  int height = CAPTURE_DEFAULT_HEIGHT;
  int quality = -1;    // CRF
  std::string preset;  // an x264 preset name
  bool chroma444 = false;
  bool lossless = false;
  bool overwrite = false;  // an existing file or filled folder may be replaced
  int scale = SCALE_SHARP;
};

// The settings that do not fit OUT's format, as a message (empty when all fit).
std::string capture_check(const char* out, const CaptureSettings& settings);
// Takes OUT for this run before anything plays: a video's name is created
// empty and exclusively (O_EXCL, never through a link), a folder is made or
// its first file created exclusively, so a second run recording to the same
// name is refused here. An existing file or a folder with anything in it is
// refused unless settings.overwrite. Returns the message of a refusal, or
// an empty string.
std::string capture_reserve(const char* out, const CaptureSettings& settings);
// Gives up a reservation that was never opened (the run ended before the
// music started): the empty file it made is removed.
void capture_release();

// Opens the recording of OUT (reserved first when it is not yet). A video
// is encoded by ffmpeg through pipes into a private folder beside OUT and
// moved onto OUT when it is finished; a folder gets frame_NNNNNN.png and
// audio.wav. Returns false, with a message on stderr, when it cannot open.
bool capture_open(const char* out, const CaptureSettings& settings, int audio_rate);
bool capture_is_open();
// One video frame: the page under the 6-bit DAC, scaled as the settings say.
void capture_video_tick(const uint8_t* page, const uint8_t* dac);
// Interleaved stereo 16-bit samples of one tick.
void capture_audio(const int16_t* samples, int frames);
// Finishes the files (waits for the encoder). False when anything failed.
bool capture_close();
int64_t capture_frames_written();

// Turns "WxH" into a size; false when malformed, not positive or above
// CAPTURE_MAX_WIDTH x CAPTURE_MAX_HEIGHT.
bool parse_capture_size(const char* text, int* width, int* height);

// The page under the 6-bit DAC as rows of RGB bytes, width x height,
// scaled nearest-neighbour (rgb holds width * height * 3 bytes).
void page_to_rgb(const uint8_t* page, const uint8_t* dac, int width, int height, uint8_t* rgb);
// The same with a choice of scaling: SCALE_SHARP is the page enlarged by
// whole pixels (the smallest factor each way that reaches the size), then
// shrunk linearly to it, so that every page pixel is as wide and as tall as
// the next give or take one blended edge.
void page_to_rgb_scaled(const uint8_t* page, const uint8_t* dac, int width, int height, int scale, uint8_t* rgb);
// An RGB PNG; with `exclusive`, an existing file is never replaced (false).
bool write_png_rgb(const char* path, const uint8_t* rgb, int width, int height, bool exclusive);

// The encoder's command line writing `target` in OUT's format (.mp4, .mkv,
// .webm) from raw RGB frames of the settings' size on video_input and s16le
// stereo at audio_rate on audio_input ("pipe:0", "pipe:3" for the show;
// files for a benchmark). It never overwrites: target must not exist.
std::vector<std::string> capture_ffmpeg_args(const char* out, const char* target, const CaptureSettings& settings,
                                             int audio_rate, const char* video_input, const char* audio_input);

}  // namespace vexil
