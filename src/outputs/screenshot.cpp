// F12 screenshots: the page under the DAC, scaled to 4:3 and as it is, under the first free number.
#include "outputs/screenshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <vector>

#include "common/page.h"
#include "outputs/capture.h"

namespace vexil {

namespace {

// Anything at the name, a dangling link too.
bool name_taken(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace

std::string screenshot_small_name(const std::string& path) {
  const std::string png = ".png";
  if (path.size() < png.size()) return path;
  return path.substr(0, path.size() - png.size()) + "-320x200.png";
}

std::string save_screenshot(const uint8_t* page, const uint8_t* dac, const char* dir, int scale) {
  std::string base = dir != nullptr && *dir != '\0' ? std::string(dir) + "/" : std::string();
  std::vector<uint8_t> big(static_cast<size_t>(SCREENSHOT_WIDTH) * SCREENSHOT_HEIGHT * 3);
  std::vector<uint8_t> small(static_cast<size_t>(SCREEN_W) * SCREEN_H * 3);
  page_to_rgb_scaled(page, dac, SCREENSHOT_WIDTH, SCREENSHOT_HEIGHT, scale, big.data());
  page_to_rgb(page, dac, SCREEN_W, SCREEN_H, small.data());
  for (int n = 1; n <= 9999; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "vexil-%04d.png", n);
    std::string path = base + name, path_small = screenshot_small_name(path);
    if (name_taken(path) || name_taken(path_small)) continue;
    // Exclusive creation: a name taken meanwhile (by another run, or a link
    // put there) is left alone and the next number is tried.
    if (!write_png_rgb(path.c_str(), big.data(), SCREENSHOT_WIDTH, SCREENSHOT_HEIGHT, true)) {
      if (name_taken(path)) continue;
      return std::string();
    }
    if (!write_png_rgb(path_small.c_str(), small.data(), SCREEN_W, SCREEN_H, true)) {
      std::remove(path.c_str());
      if (name_taken(path_small)) continue;
      return std::string();
    }
    return path;
  }
  return std::string();
}

}  // namespace vexil
