// The review of a run: what each tick showed, and the report and timeline made from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scenes/scenes.h"

namespace vexil {

constexpr int REVIEW_SCENES = 14;

struct ReviewTick {
  int32_t tick;
  int scene;
  uint16_t pos, row;
  float mean_luma, changed, flashes, red_flashes, over_area, red_over_area;
};

// 4:3, as the screen showed the page; fourteen fit across 1600 pixels.
constexpr int THUMB_W = 104;
constexpr int THUMB_H = 78;

struct ReviewScene {
  int number = 0;
  int first = -1, last = -1;  // indices into the ticks
  int colours = 0;            // distinct colours shown
  std::vector<float> cover;   // per frame with a subject: fraction of it still visible
  std::vector<uint8_t> thumb;  // THUMB_W x THUMB_H RGB, from the scene's middle
};

// A stretch of ticks (indices into the ticks, inclusive) that is dark or still.
struct Stretch {
  int first, last;
};

struct ReviewLimits {
  float dark_level = 0.01f;      // mean relative luminance below which a tick is dark
  float still_changed = 0.001f;  // changed fraction at or below which a tick is still
  float stretch_seconds = 2.0f;  // stretches longer than this are listed
  // The thresholds that make the exit code 1; negative when not given.
  float max_flashes = -1.0f, max_red_flashes = -1.0f;
  float max_dark = -1.0f, max_still = -1.0f, min_cover = -1.0f;
};

struct Review {
  std::vector<ReviewTick> ticks;
  ReviewScene scenes[REVIEW_SCENES];
  bool safe = false;
};

double ticks_to_seconds(int ticks);
std::vector<Stretch> find_stretches(const Review& review, const ReviewScene& scene, bool dark,
                                    const ReviewLimits& limits);
// The report in Markdown; returns the number of thresholds crossed.
int write_report(const Review& review, const ReviewLimits& limits, const char* path, bool* ok);
// The timeline picture, `width` pixels wide.
bool write_timeline(const Review& review, const ReviewLimits& limits, const char* path, int width);
// Output files are made fresh and never through a symbolic link.
FILE* open_output(const char* path);

}  // namespace vexil
