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

bool parse_capture_size(const char* text, int* width, int* height) {
  if (text == nullptr) return false;
  char* end = nullptr;
  long w = std::strtol(text, &end, 10);
  if (end == text || (*end != 'x' && *end != 'X')) return false;
  const char* second = end + 1;
  long h = std::strtol(second, &end, 10);
  if (end == second || *end != '\0') return false;
  if (w < 1 || h < 1 || w > 7680 || h > 4320) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

void page_to_rgb(const uint8_t* page, const uint8_t* dac, int width, int height, uint8_t* rgb) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t c = page[(y * 200 / height) * 320 + x * 320 / width];
      for (int k = 0; k < 3; ++k) {
        const unsigned v = dac[c * 3 + k] & 63u;
        rgb[(y * width + x) * 3 + k] = static_cast<uint8_t>((v << 2) | (v >> 4));
      }
    }
}

bool write_png_rgb(const char*, const uint8_t*, int, int, bool) { return false; }

std::vector<std::string> capture_ffmpeg_args(const char*, int, int, int, const char*, const char*) { return {}; }

}  // namespace vexil
