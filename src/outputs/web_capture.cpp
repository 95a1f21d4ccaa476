// Recording in a web page: a page has no encoder and no files to keep, so it records nothing.
#include <cstdio>
#include <cstdlib>

#include "outputs/capture.h"

namespace vexil {

// Stands in for the capture functions with fixed answers and keeps no state, so calls may come in
// any order: queries say no, checks return the reason as text, and frames and samples are dropped.
bool ffmpeg_available() { return false; }

CaptureFormat capture_format(const char*) { return CAPTURE_REFUSED; }
bool capture_is_video_name(const char*) { return false; }
std::string capture_check(const char*, const CaptureSettings&) { return "a web page cannot record the show"; }
std::string capture_reserve(const char*, const CaptureSettings&) { return "a web page cannot record the show"; }
void capture_release() {}

// The bool carries no reason, so the message is printed here.
bool capture_open(const char*, const CaptureSettings&, int) {
  std::fprintf(stderr, "vexil: a web page cannot record the show\n");
  return false;
}
bool capture_is_open() { return false; }
void capture_video_tick(const uint8_t*, const uint8_t*) {}
void capture_audio(const int16_t*, int) {}
// True because nothing was ever opened, so no unfinished output can fail.
bool capture_close() { return true; }
int64_t capture_frames_written() { return 0; }

// With no file created, save_screenshot finds the name still free and returns an empty string
// instead of trying further numbers.
bool write_png_rgb(const char*, const uint8_t*, int, int, bool) { return false; }

std::vector<std::string> capture_ffmpeg_args(const char*, const char*, const CaptureSettings&, int, const char*,
                                             const char*) {
  return {};
}

}  // namespace vexil
