// The review's report in Markdown: per scene its length, light, flashes, dark and still stretches, colours.
#include <algorithm>
#include <cstdio>

#include "common/output_file.h"
#include "outputs/flash.h"
#include "review.h"

namespace vexil {

// Turns the reviewed ticks into a Markdown report and counts the given thresholds that are
// crossed. For each scene that ran, write_report takes a table row from figures_of, which gets its
// dark and still times from find_stretches; the list under the table calls find_stretches again
// with the same limits, so the two agree. The Review is only read, and its scenes must be closed
// before. Scene bounds are indices into its ticks, both ends included. A tick lasts 17045/1193182
// s, about 14.3 ms, so 70 ticks are almost exactly one second.
double ticks_to_seconds(int ticks) { return static_cast<double>(ticks) * 17045.0 / 1193182.0; }

FILE* open_output(const char* path) { return open_output_file(path, OUTPUT_OWN_NAME); }

// Looks at one scene alone: a stretch that runs across a scene change is split, and each piece has
// to be long enough by itself.
std::vector<Stretch> find_stretches(const Review& review, const ReviewScene& scene, bool dark,
                                    const ReviewLimits& limits) {
  std::vector<Stretch> out;
  if (scene.first < 0) return out;
  int start = -1;
  // Goes one step past the scene's end, where nothing is read and the state counts as out, so a
  // stretch that lasts to the final tick is closed too.
  for (int i = scene.first; i <= scene.last + 1; ++i) {
    bool in = false;
    if (i <= scene.last) {
      // Dark is strictly below its level, still includes its level: at 0 no tick is dark, but one
      // without any change is still.
      const ReviewTick& t = review.ticks[static_cast<size_t>(i)];
      in = dark ? t.mean_luma < limits.dark_level : t.changed <= limits.still_changed;
    }
    if (in && start < 0) start = i;
    if (!in && start >= 0) {
      // A stretch from index 10 that ends at i = 80 has 70 ticks and is stored as 10 to 79.
      if (ticks_to_seconds(i - start) > limits.stretch_seconds) out.push_back({start, i - 1});
      start = -1;
    }
  }
  return out;
}

namespace {

struct SceneFigures {
  double mean_luma = 0;
  float flashes = 0, red_flashes = 0, over = 0, red_over = 0;
  int32_t flash_tick = -1, red_tick = -1;
  // Stay 0 when no stretch is longer than stretch_seconds, since find_stretches drops the shorter
  // ones.
  double longest_dark = 0, longest_still = 0;
  // -1 means that no subject was measured; the table then shows a dash and the cover threshold is
  // not tested.
  float cover_median = -1, cover_tenth = -1;
};

// The scene must have ticks. The mean covers exactly its own ticks, while the flash figures cover
// a range moved later by half a window.
SceneFigures figures_of(const Review& review, const ReviewScene& s, const ReviewLimits& limits) {
  SceneFigures f;
  for (int i = s.first; i <= s.last; ++i) f.mean_luma += review.ticks[static_cast<size_t>(i)].mean_luma;
  // A second belongs to the scene that holds its middle tick: the seconds
  // that end in a scene's first half second are mostly the scene before.
  int half = FLASH_WINDOW_TICKS / 2;
  // If the window were 70 ticks, a scene at indices 1000 to 1999 would take the seconds ending at
  // 1035 to 2034. The scene that opens the run has none before it and starts at 0.
  int from = s.first == 0 ? 0 : s.first + half;
  int to = std::min(s.last + half, static_cast<int>(review.ticks.size()) - 1);
  if (s.number == REVIEW_SCENES || to < from) to = s.last;
  for (int i = from; i <= to; ++i) {
    const ReviewTick& t = review.ticks[static_cast<size_t>(i)];
    // The strict comparison keeps the earliest tick of the peak; the second test takes the first
    // tick even when it has no flashes, so the report can name one.
    if (t.flashes > f.flashes || f.flash_tick < 0) {
      f.flashes = t.flashes;
      f.flash_tick = t.tick;
    }
    if (t.red_flashes > f.red_flashes || f.red_tick < 0) {
      f.red_flashes = t.red_flashes;
      f.red_tick = t.tick;
    }
    // The largest areas are found on their own and may come from other ticks than the peak counts.
    f.over = std::max(f.over, t.over_area);
    f.red_over = std::max(f.red_over, t.red_over_area);
  }
  f.mean_luma /= std::max(1, s.last - s.first + 1);
  for (const Stretch& d : find_stretches(review, s, true, limits))
    f.longest_dark = std::max(f.longest_dark, ticks_to_seconds(d.last - d.first + 1));
  for (const Stretch& d : find_stretches(review, s, false, limits))
    f.longest_still = std::max(f.longest_still, ticks_to_seconds(d.last - d.first + 1));
  if (!s.cover.empty()) {
    std::vector<float> c = s.cover;
    std::sort(c.begin(), c.end());
    f.cover_median = c[c.size() / 2];
    // Of 50 sorted values this is the sixth lowest; with fewer than ten it is the lowest.
    f.cover_tenth = c[c.size() / 10];
  }
  return f;
}

void song(FILE* f, const ReviewTick& t) { std::fprintf(f, "%u:%02u", t.pos, t.row); }

}  // namespace

// Returns the number of crossings. It is also 0 when the file cannot be opened, so the caller has
// to look at ok first, which a failed close clears too.
int write_report(const Review& review, const ReviewLimits& limits, const char* path, bool* ok) {
  FILE* f = open_output(path);
  *ok = f != nullptr;
  if (f == nullptr) return 0;
  int crossed = 0;
  std::fprintf(f, "# Review of the show%s\n\n", review.safe ? " as -safe presents it" : "");
  std::fprintf(f,
               "%zu ticks (%.1f s). Luminance is relative luminance (0 black, 1 white) of the picture as "
               "shown. Flashes are counted over a sliding second (%d ticks): a second flashes N times when "
               "at least a quarter of the screen made 2N opposing transitions in it; the guidance allows %d. "
               "\"Area\" is the largest part of the screen that flashed more than %d times in one second. A "
               "second belongs to the scene that holds its middle tick; \"at\" names the tick it ends on. "
               "Song positions read position:row. A tick is dark below a mean luminance of %.3f and still "
               "when at most %.1f %% of its pixels changed.\n\n",
               review.ticks.size(), ticks_to_seconds(static_cast<int>(review.ticks.size())), FLASH_WINDOW_TICKS,
               FLASH_LIMIT, FLASH_LIMIT, limits.dark_level, limits.still_changed * 100.0);
  std::fprintf(f,
               "| scene | ticks | seconds | song | mean luminance | flashes/s (area) | red flashes/s (area) | "
               "longest dark | longest still | colours | subject visible (median, worst tenth) | verdict |\n"
               "|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const ReviewScene& s : review.scenes) {
    if (s.first < 0) continue;
    SceneFigures g = figures_of(review, s, limits);
    const ReviewTick& a = review.ticks[static_cast<size_t>(s.first)];
    const ReviewTick& b = review.ticks[static_cast<size_t>(s.last)];
    // The verdict uses the fixed FLASH_LIMIT, not the thresholds given, and does not change the
    // returned count.
    bool flash_fail = g.flashes > FLASH_LIMIT || g.red_flashes > FLASH_LIMIT;
    std::fprintf(f, "| %d %s | %d-%d (%d) | %.1f | ", s.number, SCENE_NAMES[s.number - 1], a.tick, b.tick,
                 s.last - s.first + 1, ticks_to_seconds(s.last - s.first + 1));
    song(f, a);
    std::fprintf(f, " to ");
    song(f, b);
    std::fprintf(f, " | %.3f | %.1f (%.0f %%) at %d | %.1f (%.0f %%) at %d | %.1f s | %.1f s | %d | ", g.mean_luma,
                 g.flashes, g.over * 100.0, g.flash_tick, g.red_flashes, g.red_over * 100.0, g.red_tick,
                 g.longest_dark, g.longest_still, s.colours);
    if (g.cover_median >= 0)
      std::fprintf(f, "%.0f %%, %.0f %% |", g.cover_median * 100.0, g.cover_tenth * 100.0);
    else
      std::fprintf(f, "- |");
    std::fprintf(f, " %s |\n", flash_fail ? "**FAILS the flash threshold**" : "passes");
    // Each scene counts separately for each threshold, so two scenes over the same limit add 2.
    if (limits.max_flashes >= 0 && g.flashes > limits.max_flashes) ++crossed;
    if (limits.max_red_flashes >= 0 && g.red_flashes > limits.max_red_flashes) ++crossed;
    if (limits.max_dark >= 0 && g.longest_dark > limits.max_dark) ++crossed;
    if (limits.max_still >= 0 && g.longest_still > limits.max_still) ++crossed;
    // The only lower bound among the thresholds: the count rises when the figure falls below it.
    if (limits.min_cover >= 0 && g.cover_tenth >= 0 && g.cover_tenth < limits.min_cover) ++crossed;
  }
  std::fprintf(f, "\n## Dark and still stretches longer than %.0f s\n\n", limits.stretch_seconds);
  int listed = 0;
  for (const ReviewScene& s : review.scenes) {
    if (s.first < 0) continue;
    // Dark stretches come first, then still ones; a long black pause is listed under both.
    for (int dark = 1; dark >= 0; --dark) {
      for (const Stretch& d : find_stretches(review, s, dark != 0, limits)) {
        const ReviewTick& a = review.ticks[static_cast<size_t>(d.first)];
        const ReviewTick& b = review.ticks[static_cast<size_t>(d.last)];
        std::fprintf(f, "- scene %d %s: %s for %.1f s, ticks %d-%d, song ", s.number, SCENE_NAMES[s.number - 1],
                     dark ? "dark" : "still", ticks_to_seconds(d.last - d.first + 1), a.tick, b.tick);
        song(f, a);
        std::fprintf(f, " to ");
        song(f, b);
        std::fprintf(f, "\n");
        ++listed;
      }
    }
  }
  if (listed == 0) std::fprintf(f, "None.\n");
  std::fprintf(f, "\n## Thresholds given\n\n");
  if (limits.max_flashes < 0 && limits.max_red_flashes < 0 && limits.max_dark < 0 && limits.max_still < 0 &&
      limits.min_cover < 0)
    std::fprintf(f, "None: the exit code is 0.\n");
  else
    std::fprintf(f, "%d crossed (a scene and a threshold each).\n", crossed);
  *ok = std::fclose(f) == 0;
  return crossed;
}

}  // namespace vexil
