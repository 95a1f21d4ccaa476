// Recording in a web page: a page has no encoder and no files to keep, so it records nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "outputs/capture.h"

namespace vexil {

bool ffmpeg_available() { return false; }

bool capture_is_video_name(const char* out) {
  size_t n = out == nullptr ? 0 : std::strlen(out);
  return n >= 4 && (strcasecmp(out + n - 4, ".mp4") == 0 || strcasecmp(out + n - 4, ".mkv") == 0);
}

bool capture_open(const char*, int, int, int) {
  std::fprintf(stderr, "vexil: a web page cannot record the show\n");
  return false;
}
bool capture_is_open() { return false; }
void capture_video_tick(const uint8_t*, const uint8_t*) {}
void capture_audio(const int16_t*, int) {}
bool capture_close() { return true; }
int64_t capture_frames_written() { return 0; }

bool write_png_rgb(const char*, const uint8_t*, int, int, bool) { return false; }

std::vector<std::string> capture_ffmpeg_args(const char*, int, int, int, const char*, const char*) { return {}; }

}  // namespace vexil
