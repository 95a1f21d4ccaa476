// Screenshots of the window (F12): the screen as PNG files that never replace one another.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace vexil {

constexpr int SCREENSHOT_WIDTH = 1280;  // 320x200 shown on a 4:3 screen, 4 times over
constexpr int SCREENSHOT_HEIGHT = 960;

// Writes vexil-NNNN.png (1280x960, scaled as `scale` says) and
// vexil-NNNN-320x200.png into `dir` (null or empty: the current folder),
// NNNN the first number from 0001 at which neither name is taken by
// anything, a dangling link included. Returns the path of the first file,
// or an empty string when nothing was written.
std::string save_screenshot(const uint8_t* page, const uint8_t* dac, const char* dir, int scale = SCALE_NEAREST);
// The name of the 320x200 file beside the screenshot at `path`.
std::string screenshot_small_name(const std::string& path);

}  // namespace vexil
