// vexil-review: the show headless on the virtual clock, every shown tick analysed; a report and a timeline.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/buffers.h"
#include "common/dac.h"
#include "common/page.h"
#include "common/state.h"
#include "common/timing.h"
#include "outputs/flash.h"
#include "outputs/safe_view.h"
#include "platform/platform.h"
#include "review.h"
#include "show/scene_state.h"
#include "show/show.h"

namespace vexil {

namespace {

// Runs the show headless with three hooks, for a drawn subject, a tick and the exit, and turns
// what they gather into the outputs. The tick hook measures the shown page; a plain run passes the
// measure straight to review_tick, while a worker stores it in g_part for its parent to pass on.
// The exit hook closes the last scene, then writes the report or the part. With several jobs, main
// first tries to fill the same g_review from workers and runs the show itself only if that fails.
// The hooks share the globals below, so review_reset has to come before the first tick.
Review g_review;
ReviewLimits g_limits;
// Used in two halves: flash_measure in on_tick, and the walk in review_tick. A worker runs only
// the first half and its parent only the second.
FlashCounter g_counter;
std::string g_out_dir = ".";
// Both stops are inclusive. The default scene is the last one, and a tick of -1 means no limit.
int g_stop_scene = REVIEW_SCENES;
long g_stop_tick = -1;
// Set by the first call of finish; later ticks and exit calls then do nothing, so the outputs are
// written once.
bool g_done = false;
bool g_csv = false;
int g_review_width = 1600;
int g_jobs = 1;
// A worker of a parallel review: its ticks' measures and its scenes go to
// this file instead of a report.
std::string g_part_path;
// Filled only when g_part_path is set.
ReviewPart g_part;
// The scene that runs and its ticks seen so far; its colours and
// thumbnails are kept until the next scene's first tick.
int g_scene_now = 0;
// Zero also means that no scene is waiting to be closed, as at the very first tick.
int g_scene_ticks = 0;
// Thumbnails of the scene that runs, one every THUMB_EVERY ticks; the middle one is kept.
constexpr int THUMB_EVERY = 16;
std::vector<std::vector<uint8_t>> g_scene_thumbs;
// 4096 words of 64 bits make 262144 bits, exactly 2 to the 18th.
std::vector<uint64_t> g_colour_bits(1 << 12);  // one bit per 18-bit colour

// The subject of the frame being composed: the page right after it was
// drawn. The depth buffer marks its pixels (entries written since the
// frame's clear) and holds them until the next frame clears it, after the
// tick boundary. At that boundary, the subject's pixels still the same on
// the shown page are visible; the rest were drawn over by the 2D layers.
uint8_t g_subject_page[PAGE_BYTES];
bool g_subject_pending = false;
int g_subject_scene = 0;

// The scene is noted at drawing time, so a subject drawn just before a scene change is not
// credited to the scene after it. A second subject before the tick replaces the first.
void on_subject(const uint8_t* page) {
  std::memcpy(g_subject_page, page, PAGE_BYTES);
  g_subject_pending = true;
  g_subject_scene = current_scene;
}

// Adds one fraction per measured frame to the scene's cover: a subject of 1000 pixels with 750
// unchanged gives 0.75. Palette indices are compared, not colours, so a fade hides nothing, and a
// pixel drawn over with the same index still counts as visible. A subject without pixels adds no
// entry rather than a zero.
void measure_subject(const uint8_t* page, ReviewScene* scene) {
  if (!g_subject_pending || g_subject_scene != scene->number || zbuffer == nullptr) return;
  g_subject_pending = false;
  int subject = 0, visible = 0;
  for (int i = 0; i < PAGE_BYTES; ++i) {
    uint32_t bits;
    // Compared as raw bits: all ones read as a float would be a NaN, which equals nothing.
    std::memcpy(&bits, zbuffer + i, sizeof bits);
    int drawn = bits != 0xFFFFFFFFu;  // as cleared: nothing of the subject here
    subject += drawn;
    visible += drawn & (page[i] == g_subject_page[i]);
  }
  if (subject > 0) scene->cover.push_back(static_cast<float>(visible) / static_cast<float>(subject));
}

void usage() {
  std::fprintf(stderr,
               "usage: vexil-review [options]\n"
               "  -data DIR         the data pack (default: the current directory)\n"
               "  -scene N          start at scene N, the scenes before it run unseen\n"
               "  -stop-scene N     stop after scene N\n"
               "  -stop-tick T      stop after tick T\n"
               "  -out DIR          where report.md and timeline.png go (default: .)\n"
               "  -csv              also write ticks.csv, one line of figures per tick\n"
               "  -safe             analyse the frames as -safe presents them\n"
               "  -width PX         the timeline's width (default 1600)\n"
               "  -jobs N           review the scenes in N processes at once, from saved scene states\n"
               "                    (when the cache holds them all; without -safe); the same report\n"
               "  -dark-level Y     a tick is dark below this mean relative luminance (default 0.01)\n"
               "  -still-level F    a tick is still when at most this fraction of pixels changed (default 0.001)\n"
               "thresholds (exit code 1 when one is crossed):\n"
               "  -max-flashes N    general flashes in any second over a quarter of the screen\n"
               "  -max-red-flashes N  red flashes likewise\n"
               "  -max-dark S       the longest dark stretch, in seconds\n"
               "  -max-still S      the longest still stretch, in seconds\n"
               "  -min-cover F      the worst tenth of a subject's frames keeps at least F of it visible\n");
}

// Has to run before the next scene's first colours and thumbnails are added, since both
// collections are emptied here for reuse. Scene 0, which finish passes when no tick was recorded,
// is ignored.
void finish_scene(int scene) {
  if (scene < 1 || scene > REVIEW_SCENES) return;
  ReviewScene& s = g_review.scenes[scene - 1];
  int n = 0;
  for (uint64_t w : g_colour_bits) n += __builtin_popcountll(w);
  s.colours = n;
  // Of five thumbnails the third is kept, of four also the third.
  if (!g_scene_thumbs.empty()) s.thumb = g_scene_thumbs[g_scene_thumbs.size() / 2];
  g_scene_thumbs.clear();
  std::fill(g_colour_bits.begin(), g_colour_bits.end(), 0);
}

// Takes the nearest pixel without blending: each sample is a palette index, looked up in the DAC
// as three components. Multiplying before dividing spreads the samples over the whole page even
// when the sizes do not divide evenly.
void make_thumb(const uint8_t* page, const uint8_t* dac, std::vector<uint8_t>* out) {
  out->resize(static_cast<size_t>(THUMB_W) * THUMB_H * 3);
  uint8_t* p = out->data();
  for (int y = 0; y < THUMB_H; ++y) {
    const uint8_t* row = page + (y * SCREEN_H / THUMB_H) * SCREEN_W;
    for (int x = 0; x < THUMB_W; ++x) {
      const uint8_t* c = dac + row[x * SCREEN_W / THUMB_W] * 3;
      *p++ = dac_to_8bit(c[0]);
      *p++ = dac_to_8bit(c[1]);
      *p++ = dac_to_8bit(c[2]);
    }
  }
}

// Gives the exit code: 2 when a file cannot be written, 1 when a threshold is crossed, else 0. It
// serves both the run in this process and the joined parts.
int write_outputs() {
  std::string report = g_out_dir + "/report.md", timeline = g_out_dir + "/timeline.png";
  if (g_csv) {
    std::string csv_path = g_out_dir + "/ticks.csv";
    FILE* csv = open_output(csv_path.c_str());
    if (csv == nullptr) {
      std::fprintf(stderr, "vexil-review: cannot write %s\n", csv_path.c_str());
      return 2;
    }
    std::fprintf(csv, "tick,scene,pos,row,mean_luma,changed,flashes,red_flashes,over_area,red_over_area\n");
    for (const ReviewTick& t : g_review.ticks)
      std::fprintf(csv, "%d,%d,%u,%u,%.4f,%.4f,%.1f,%.1f,%.3f,%.3f\n", t.tick, t.scene, t.pos, t.row, t.mean_luma,
                   t.changed, t.flashes, t.red_flashes, t.over_area, t.red_over_area);
    std::fclose(csv);
  }
  // The returned number counts crossed thresholds, so a failed file needs this flag of its own.
  bool ok = true;
  int crossed = write_report(g_review, g_limits, report.c_str(), &ok);
  if (!ok) {
    std::fprintf(stderr, "vexil-review: cannot write %s\n", report.c_str());
    return 2;
  }
  if (!write_timeline(g_review, g_limits, timeline.c_str(), g_review_width)) {
    std::fprintf(stderr, "vexil-review: cannot write %s\n", timeline.c_str());
    return 2;
  }
  if (g_review.safe)
    std::fprintf(stderr, "vexil-review: -safe held back %lld ticks, %lld of them past its own margin\n",
                 static_cast<long long>(safe_view_held_ticks()), static_cast<long long>(safe_view_missed_ticks()));
  std::fprintf(stderr, "vexil-review: %zu ticks; %s and %s; %d threshold%s crossed\n", g_review.ticks.size(),
               report.c_str(), timeline.c_str(), crossed, crossed == 1 ? "" : "s");
  return crossed > 0 ? 1 : 0;
}

// Turns the show's exit code into this program's. Outputs are written only for code 0, which is
// also what on_tick passes when a stop limit is reached.
int finish(int code) {
  if (g_done) return code;
  g_done = true;
  if (code != 0) return code;  // the show's own fatal line says why
  const bool worker = !g_part_path.empty();
  // Taken from the last recorded tick, not from current_scene: with -stop-scene 3 the run ends on
  // the first tick of scene 4, when current_scene is already 4 but the data waiting belong to
  // scene 3.
  const int last_scene = worker ? (g_part.ticks.empty() ? 0 : g_part.ticks.back().scene)
                                : (g_review.ticks.empty() ? 0 : g_review.ticks.back().scene);
  finish_scene(last_scene);
  if (worker) {
    // Only scenes with ticks go into the part. Their first and last are still unset, because a
    // worker never calls review_tick; the parent sets them while joining.
    for (const ReviewScene& s : g_review.scenes)
      if (std::any_of(g_part.ticks.begin(), g_part.ticks.end(), [&](const TickMeasure& m) { return m.scene == s.number; }))
        g_part.scenes.push_back(s);
    if (write_part(g_part_path.c_str(), g_part)) return 0;
    std::fprintf(stderr, "vexil-review: cannot write %s\n", g_part_path.c_str());
    return 2;
  }
  if (g_review.ticks.empty()) {
    // A music file error ends the show with code 0 before its first tick.
    std::fprintf(stderr, "vexil-review: the show ended before its first tick; nothing to review\n");
    return 2;
  }
  return write_outputs();
}

}  // namespace

// The walks and the window over one measured tick, in the order of the show.
void review_tick(const TickMeasure& m) {
  flash_begin(&g_counter);
  FlashFrame f;
  // The counter carries over from tick to tick, so ticks must come in the show's order, as on_tick
  // and merge_parts pass them.
  flash_walk(&g_counter, m.states, m.changed, &f);
  ReviewTick t;
  t.tick = m.tick;
  t.scene = m.scene;
  t.pos = m.pos;
  t.row = m.row;
  t.mean_luma = f.mean_luma;
  t.changed = f.changed;
  t.flashes = f.flashes;
  t.red_flashes = f.red_flashes;
  t.over_area = f.over_area;
  t.red_over_area = f.red_over_area;
  // A scene's first and last are positions in g_review.ticks, not tick numbers: a run started at a
  // later scene has index 0 for a tick whose number may be in the thousands.
  int index = static_cast<int>(g_review.ticks.size());
  g_review.ticks.push_back(t);
  if (m.scene >= 1 && m.scene <= REVIEW_SCENES) {
    ReviewScene& s = g_review.scenes[m.scene - 1];
    if (s.first < 0) s.first = index;
    s.last = index;
  }
}

// Lets merge_parts fill in the colours, thumbnails and cover that only the workers have seen.
Review& review_of_run() { return g_review; }

// Called at start and again when a parallel attempt fails, so that ticks already joined are not
// counted twice by the run that follows. The safe flag is kept.
void review_reset() {
  g_review.ticks.clear();
  for (int s = 0; s < REVIEW_SCENES; ++s) {
    g_review.scenes[s] = ReviewScene();
    g_review.scenes[s].number = s + 1;
  }
  flash_reset(&g_counter);
}

namespace {

void on_tick(int32_t tick, const uint8_t* page, const uint8_t* dac) {
  if (g_done) return;
  int scene = current_scene;
  // Inclusive limits: -stop-tick 500 measures tick 500 and ends the run on tick 501.
  if (scene > g_stop_scene || (g_stop_tick >= 0 && tick > g_stop_tick)) platform_exit(0);
  // Only the colours can differ under -safe; the page is the same. Everything below uses this
  // palette.
  const uint8_t* shown = g_review.safe ? safe_view_present(page, dac) : dac;
  if (g_scene_ticks > 0 && g_scene_now != scene) {
    finish_scene(g_scene_now);
    g_scene_ticks = 0;
  }
  g_scene_now = scene;
  DacLook look;
  dac_look(shown, &look);
  TickMeasure m;
  m.tick = tick;
  m.scene = scene;
  m.pos = music_position.load();
  m.row = music_row.load();
  // Also fills index_count, which the colour loop below reads.
  m.changed = flash_measure(&g_counter, page, look, &m.states);
  if (g_part_path.empty()) {
    review_tick(m);
  } else {
    // The first tick's change is counted by the parent, against the page before.
    if (g_part.ticks.empty()) g_part.first.assign(page, shown);
    // Overwritten on each tick, so at the end it holds the frame that merge_parts compares with
    // the next part's first.
    g_part.last.assign(page, shown);
    g_part.ticks.push_back(m);
  }
  if (scene >= 1 && scene <= REVIEW_SCENES) {
    ReviewScene& s = g_review.scenes[scene - 1];
    measure_subject(page, &s);
    // Goes through the palette entries in use instead of the pixels. Two entries with the same
    // colour set the same bit and count once.
    for (int c = 0; c < 256; ++c) {
      if (g_counter.index_count[c] == 0) continue;
      // Six bits per component: red 63, green 0, blue 1 give 258049, which is bit 1 of word 4032.
      uint32_t key = static_cast<uint32_t>(((shown[c * 3] & 63) << 12) | ((shown[c * 3 + 1] & 63) << 6) |
                                           (shown[c * 3 + 2] & 63));
      g_colour_bits[key >> 6] |= uint64_t{1} << (key & 63);
    }
    // A scene of 40 ticks gets thumbnails at its ticks 0, 16 and 32, and finish_scene keeps the
    // one at 16.
    if (g_scene_ticks % THUMB_EVERY == 0) {
      g_scene_thumbs.emplace_back();
      make_thumb(page, shown, &g_scene_thumbs.back());
    }
  }
  ++g_scene_ticks;
}

bool number_arg(const char* text, double lo, double hi, double* out) {
  char* end = nullptr;
  double v = std::strtod(text, &end);
  // The whole text must be a number, so "12x" and an empty text fail. The range test is negated so
  // that a NaN fails too.
  if (end == text || *end != '\0' || !(v >= lo && v <= hi)) return false;
  *out = v;
  return true;
}

}  // namespace

}  // namespace vexil

int main(int argc, char** argv) {
  using namespace vexil;
  // The show's own command line: what it needs to run headless and unseen.
  std::vector<char*> show_args = {argv[0], const_cast<char*>("-headless")};
  ParallelPlan plan;
  // Declared out here because show_args keeps a pointer to its characters until run_show.
  std::string stop_after;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool has_value = i + 1 < argc;
    double v = 0;
    // Ends the process, so the code after a call can rely on v being set and in range.
    auto bad = [&](const char* what) {
      std::fprintf(stderr, "vexil-review: %s takes %s, not \"%s\"\n", a.c_str(), what, has_value ? argv[i + 1] : "");
      std::exit(2);
    };
    if (a == "-h" || a == "--help") {
      usage();
      return 0;
    } else if (a == "-csv") {
      g_csv = true;
    } else if (a == "-safe") {
      g_review.safe = true;
    } else if ((a == "-data" || a == "-scene") && has_value) {
      (a == "-data" ? plan.data : plan.scene) = argv[i + 1];
      // The show reads these two itself, so option and value are passed on besides being kept for
      // the workers.
      show_args.push_back(argv[i]);
      show_args.push_back(argv[++i]);
    } else if (a == "-jobs") {
      if (!has_value || !number_arg(argv[i + 1], 1, 64, &v)) bad("a number of processes from 1 to 64");
      g_jobs = static_cast<int>(v);
      ++i;
    } else if (a == "-part" && has_value) {
      // Given by review_in_parallel to its workers.
      g_part_path = argv[++i];
    } else if (a == "-out" && has_value) {
      g_out_dir = argv[++i];
    } else if (a == "-stop-scene") {
      if (!has_value || !number_arg(argv[i + 1], 1, REVIEW_SCENES, &v)) bad("a scene number from 1 to 14");
      g_stop_scene = static_cast<int>(v);
      ++i;
    } else if (a == "-stop-tick") {
      // The upper bound keeps the cast within a long of 32 bits.
      if (!has_value || !number_arg(argv[i + 1], 0, 1e9, &v)) bad("a tick number");
      g_stop_tick = static_cast<long>(v);
      ++i;
    } else if (a == "-width") {
      if (!has_value || !number_arg(argv[i + 1], 400, 8000, &v)) bad("a width from 400 to 8000");
      g_review_width = static_cast<int>(v);
      ++i;
    } else if (a == "-dark-level" || a == "-still-level" || a == "-min-cover") {
      if (!has_value || !number_arg(argv[i + 1], 0, 1, &v)) bad("a fraction from 0 to 1");
      float f = static_cast<float>(v);
      (a == "-dark-level" ? g_limits.dark_level : a == "-still-level" ? g_limits.still_changed : g_limits.min_cover) = f;
      ++i;
    } else if (a == "-max-flashes" || a == "-max-red-flashes" || a == "-max-dark" || a == "-max-still") {
      // Zero is a real threshold here; the report treats a negative limit as not given.
      if (!has_value || !number_arg(argv[i + 1], 0, 1e6, &v)) bad("a number of 0 or more");
      float f = static_cast<float>(v);
      (a == "-max-flashes"       ? g_limits.max_flashes
       : a == "-max-red-flashes" ? g_limits.max_red_flashes
       : a == "-max-dark"        ? g_limits.max_dark
                                 : g_limits.max_still) = f;
      ++i;
    } else {
      std::fprintf(stderr, "vexil-review: unknown option \"%s\"\n", a.c_str());
      usage();
      return 2;
    }
  }
  // The output directory must exist before the show starts.
  if (::access(g_out_dir.c_str(), W_OK) != 0) {
    std::fprintf(stderr, "vexil-review: cannot write into %s\n", g_out_dir.c_str());
    return 2;
  }
  // Needed before the parallel attempt as well, which joins its ticks into these scenes and this
  // counter.
  review_reset();
  // The review's states fit only this program: under names of their own,
  // beside the show's.
  state_cache_name_prefix("review-");
  // A worker never splits its own work again.
  if (g_jobs > 1 && g_part_path.empty()) {
    plan.last_scene = g_stop_scene;
    plan.stop_tick = g_stop_tick;
    plan.jobs = g_jobs;
    // What -safe presents follows every tick before it: one process.
    if (g_review.safe)
      std::fprintf(stderr, "vexil-review: -safe is reviewed in one process\n");
    else if (review_in_parallel(plan))
      return write_outputs();
  }
  if (!g_part_path.empty()) {
    // A worker plays its scenes and no more.
    stop_after = std::to_string(g_stop_scene);
    show_args.push_back(const_cast<char*>("-stop-after-scene"));
    show_args.push_back(stop_after.data());
  }
  if (g_review.safe) safe_view_reset();
  platform_init(BACKEND_HEADLESS);
  // Installed before run_show so that the first tick is seen; hooks not set here stay null.
  PlatformObservers observers = {};
  observers.tick = on_tick;
  observers.exit = finish;
  platform_set_observers(&observers);
  subject_hook = on_subject;
  // The closing null is not counted: with the name and -headless alone the list has three entries
  // and the count passed is 2.
  show_args.push_back(nullptr);
  run_show(static_cast<int>(show_args.size()) - 1, show_args.data());
}
