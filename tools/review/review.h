// The review of a run: what each tick showed, and the report and timeline made from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/page.h"
#include "outputs/flash.h"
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

// One tick as measured from its page, before the walks over the ticks.
struct TickMeasure {
  int32_t tick;
  int32_t scene;
  uint16_t pos, row;
  int32_t changed;  // pixels whose colour differs from the tick before
  RegionStates states;
};

// A page and the DAC it was shown under.
struct ShownFrame {
  std::vector<uint8_t> page, dac;
  void assign(const uint8_t* p, const uint8_t* d) {
    page.assign(p, p + PAGE_BYTES);
    dac.assign(d, d + PALETTE_BYTES);
  }
};

// What a worker of a parallel review hands over: its ticks measured, its
// first and last frames (the next part's first change is counted against
// the last), and its scenes' colours, thumbnail and subject cover.
struct ReviewPart {
  std::vector<TickMeasure> ticks;
  ShownFrame first, last;
  std::vector<ReviewScene> scenes;
};
bool write_part(const char* path, const ReviewPart& part);
bool read_part(const char* path, ReviewPart* part);

// The run's review, the walks over one more measured tick appended to it,
// and both back to no ticks.
Review& review_of_run();
void review_tick(const TickMeasure& m);
void review_reset();

// A parallel review of scenes first..last: what the workers are given.
struct ParallelPlan {
  std::string data;   // -data as given, empty when not
  std::string scene;  // -scene as given, empty when not
  int last_scene = REVIEW_SCENES;
  long stop_tick = -1;
  int jobs = 1;
};
// Reviews the scenes in `plan.jobs` worker processes, each from its saved
// state, and merges their parts into review_of_run() in the order of the
// show. False, with the review left empty and a line on standard error
// saying why, when it cannot (a state missing or damaged, a worker failed):
// the review then runs in this process.
bool review_in_parallel(const ParallelPlan& plan);

}  // namespace vexil
