// F12 screenshots: the page under the DAC, scaled to 4:3 and as it is, under the first free number.
#include "outputs/screenshot.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "common/page.h"
#include "outputs/capture.h"

namespace vexil {

std::string save_screenshot(const uint8_t* page, const uint8_t* dac, const char* dir) {
  std::string base = dir != nullptr && *dir != '\0' ? std::string(dir) + "/" : std::string();
  std::vector<uint8_t> big(static_cast<size_t>(SCREENSHOT_WIDTH) * SCREENSHOT_HEIGHT * 3);
  std::vector<uint8_t> small(static_cast<size_t>(SCREEN_W) * SCREEN_H * 3);
  page_to_rgb(page, dac, SCREENSHOT_WIDTH, SCREENSHOT_HEIGHT, big.data());
  page_to_rgb(page, dac, SCREEN_W, SCREEN_H, small.data());
  for (int n = 1; n <= 9999; ++n) {
    char name[40], name_small[40];
    std::snprintf(name, sizeof name, "vexil-%04d.png", n);
    std::snprintf(name_small, sizeof name_small, "vexil-%04d-320x200.png", n);
    std::string path = base + name, path_small = base + name_small;
    if (::access(path.c_str(), F_OK) == 0 || ::access(path_small.c_str(), F_OK) == 0) continue;
    // Exclusive creation: a file made meanwhile by another run is left alone
    // and the next number is tried.
    if (!write_png_rgb(path.c_str(), big.data(), SCREENSHOT_WIDTH, SCREENSHOT_HEIGHT, true)) {
      if (::access(path.c_str(), F_OK) == 0) continue;
      return std::string();
    }
    if (!write_png_rgb(path_small.c_str(), small.data(), SCREEN_W, SCREEN_H, true)) {
      std::remove(path.c_str());
      if (::access(path_small.c_str(), F_OK) == 0) continue;
      return std::string();
    }
    return path;
  }
  return std::string();
}

}  // namespace vexil
