// The headless show's trace: the same bytes on every run, -scene N joins it exactly, scenes end where the song says, the golden file.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "common/digest.h"
#include "show_runs.h"
#include "support/asset_fixtures.h"

namespace vexil::testing {
namespace {

const int SCENE_STARTS[] = {2, 7, 13};

// Runs are made when a test first needs them, the missing ones side by
// side: CTest runs each test in a process of its own. The full run is the
// one the tests share (shared_show_trace); "full-again" is a run of its own.
struct Runs {
  std::string skip;
  std::string dir;
  std::map<std::string, RunResult> done;  // by trace name
  std::vector<TraceLine> full;
};

Runs g_runs;

std::string trace_path(const std::string& name) { return g_runs.dir + "/" + name + ".jsonl"; }

// Names: "full", "full-again", "scene-N".
void need(const std::vector<std::string>& names) {
  std::vector<std::string> missing;
  std::vector<std::vector<std::string>> runs;
  for (const std::string& name : names) {
    if (g_runs.done.count(name) != 0) continue;
    if (name == "full") {  // the whole run that other tests share
      std::string shared = shared_show_trace();
      ASSERT_FALSE(shared.empty()) << "the shared headless run failed";
      std::filesystem::copy_file(shared, trace_path(name), std::filesystem::copy_options::overwrite_existing);
      g_runs.done[name] = RunResult{"", 0, false, 0};
      continue;
    }
    std::vector<std::string> args = {"-headless", "-trace", trace_path(name)};
    if (name.rfind("scene-", 0) == 0) {
      args.push_back("-scene");
      args.push_back(name.substr(6));
    }
    missing.push_back(name);
    runs.push_back(args);
  }
  std::vector<RunResult> results = run_shows_side_by_side(runs);
  for (size_t i = 0; i < missing.size(); ++i) {
    ASSERT_EQ(results[i].code, 0) << "the headless run " << missing[i] << " failed:\n" << results[i].out;
    g_runs.done[missing[i]] = results[i];
  }
  if (g_runs.full.empty() && g_runs.done.count("full") != 0) g_runs.full = read_trace(trace_path("full"));
  ASSERT_FALSE(g_runs.full.empty());
}

class ShowTrace : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::filesystem::exists(pack_dir() + "/groove.xm") || !pack_has_pictures_and_meshes()) {
      g_runs.skip = "the data pack has no song, pictures or meshes yet";
      return;
    }
    g_runs.dir = make_temp_dir("show-trace");
  }

  void SetUp() override {
    if (!g_runs.skip.empty()) GTEST_SKIP() << g_runs.skip;
  }
};

TEST_F(ShowTrace, TwoRunsWriteTheSameBytes) {
  ASSERT_NO_FATAL_FAILURE(need({"full", "full-again"}));
  std::string a = read_text(trace_path("full")), b = read_text(trace_path("full-again"));
  EXPECT_GT(a.size(), 1000000u);
  EXPECT_TRUE(a == b) << "two headless runs of the same pack wrote different traces";
}

TEST_F(ShowTrace, SceneStartJoinsTheFullRunAtItsFirstTick) {
  std::vector<std::string> names = {"full"};
  for (int n : SCENE_STARTS) names.push_back("scene-" + std::to_string(n));
  ASSERT_NO_FATAL_FAILURE(need(names));
  for (int n : SCENE_STARTS) {
    std::vector<TraceLine> part = read_trace(trace_path("scene-" + std::to_string(n)));
    int from = first_line_of_scene(g_runs.full, n);
    ASSERT_GE(from, 1) << "scene " << n;
    ASSERT_EQ(part.size(), g_runs.full.size() - static_cast<size_t>(from)) << "-scene " << n;
    ASSERT_FALSE(part.empty());
    EXPECT_EQ(part.front().scene, n);
    for (size_t i = 0; i < part.size(); ++i)
      ASSERT_EQ(part[i].text, g_runs.full[static_cast<size_t>(from) + i].text)
          << "-scene " << n << ", line " << i << " of its trace";
  }
}

// The first tick on which the song stands at (pos, row) or beyond.
int first_tick_at(const std::vector<TraceLine>& t, unsigned pos, unsigned row) {
  for (const TraceLine& l : t)
    if (l.pos > pos || (l.pos == pos && l.row >= row)) return l.tick;
  return -1;
}

TEST_F(ShowTrace, OneLinePerTickAndEachSceneEndsWhereTheSongSays) {
  ASSERT_NO_FATAL_FAILURE(need({"full"}));
  const std::vector<TraceLine>& t = g_runs.full;
  EXPECT_EQ(t.front().tick, 1);
  EXPECT_EQ(t.front().scene, 1);
  for (size_t i = 1; i < t.size(); ++i) {
    ASSERT_EQ(t[i].tick, t[i - 1].tick + 1) << "line " << i;
    ASSERT_GE(t[i].scene, t[i - 1].scene) << "line " << i;
    ASSERT_LE(t[i].scene, t[i - 1].scene + 1) << "line " << i;
  }
  // The last tick of each scene: the first tick on which the song reaches
  // the position and row the scene waits for, plus the ticks it still runs
  // after that (a fade or a slide of a fixed number of frames; one frame per
  // tick on the virtual clock).
  struct End {
    int scene;
    unsigned pos, row;
    int after;
    const char* why;
  } ends[] = {
      {1, 2, 0, 0, "position 2, tested after composing"},
      {2, 3, 0, 0, "position 3, tested after presenting"},
      {3, 5, 32, 0, "position above 4 with row above 31"},
      {4, 6, 0, 16, "from position 6 on, 16 fade-out ticks"},
      {5, 10, 0, 0, "position 10, after the fade-out at 9:33"},
      {6, 12, 0, 0, "position 12"},
      {7, 14, 0, 0, "position 14, tested after each tick"},
      {8, 18, 0, 0, "position 18"},
      {9, 20, 0, 0, "position 20, after the fade-out from 19"},
      {10, 22, 0, 0, "position 22, phase 3 having run 16 frames"},
      {11, 26, 0, 31, "position 26, then 32 frames of fade-out and slide, the first on that tick"},
      {12, 29, 0, 16, "position 29, 16 fade-out frames, then the frame after level 0"},
      {13, 34, 0, 0, "position 34, tested after the frame is shown"},
      // Phase 4 ends at 39:32; phase 5 steps colour 0's blue from white to 0
      // in 63 ticks, then fades through 32 levels, and the program ends.
      {14, 39, 32, 95, "phase 4 at 39:32, then the closing picture's 95 ticks"},
  };
  for (const End& e : ends) {
    int last = -1;
    for (const TraceLine& l : t)
      if (l.scene == e.scene) last = l.tick;
    int at = first_tick_at(t, e.pos, e.row);
    ASSERT_GE(at, 0) << "the song never reaches " << e.pos << ":" << e.row;
    EXPECT_EQ(last, at + e.after) << "scene " << e.scene << " should end at " << e.why;
  }
  EXPECT_EQ(t.back().tick, first_tick_at(t, 39, 32) + 95) << "the closing scene ends the program";
}

// The golden summary of a trace: per scene its ticks, the song at both ends
// and a digest of its lines; then the middle tick of each scene with its
// page and DAC digests (tests/golden has those ticks as PNG).
std::string golden_summary(const std::vector<TraceLine>& t) {
  std::map<int, std::pair<size_t, size_t>> spans;
  for (size_t i = 0; i < t.size(); ++i) {
    auto it = spans.find(t[i].scene);
    if (it == spans.end())
      spans[t[i].scene] = {i, i};
    else
      it->second.second = i;
  }
  std::string out =
      "# The headless run of the data pack, one line per scene, then one chosen tick per scene.\n"
      "# Made by scripts/update_golden.sh; compared by tests/test_show_trace.cpp.\n";
  char line[256];
  for (const auto& [scene, span] : spans) {
    std::string lines;
    for (size_t i = span.first; i <= span.second; ++i) lines += t[i].text + "\n";
    uint64_t d = digest64(reinterpret_cast<const uint8_t*>(lines.data()), lines.size());
    std::snprintf(line, sizeof line, "scene %d ticks %d-%d song %u:%u-%u:%u lines %016" PRIx64 "\n", scene,
                  t[span.first].tick, t[span.second].tick, t[span.first].pos, t[span.first].row,
                  t[span.second].pos, t[span.second].row, d);
    out += line;
  }
  for (const auto& [scene, span] : spans) {
    const TraceLine& m = t[(span.first + span.second) / 2];
    std::snprintf(line, sizeof line, "tick %d scene %d page %s dac %s png scene%02d-tick%05d.png\n", m.tick,
                  scene, m.page.c_str(), m.dac.c_str(), scene, m.tick);
    out += line;
  }
  return out;
}

TEST_F(ShowTrace, MatchesTheGoldenRun) {
  ASSERT_NO_FATAL_FAILURE(need({"full"}));
  std::string golden_path = source_dir() + "/tests/golden/show.txt";
  std::string fresh = golden_summary(g_runs.full);
  const char* update = std::getenv("VEXIL_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(source_dir() + "/tests/golden");
    write_file(golden_path, fresh);
    std::printf("wrote %s\n", golden_path.c_str());
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(golden_path))
      << golden_path << " is missing: make it with scripts/update_golden.sh";
  std::string golden = read_text(golden_path);
  EXPECT_TRUE(golden == fresh)
      << "The headless run of the data pack no longer matches tests/golden/show.txt.\n"
      << "If the change is meant (a scene, the pack or the song changed on purpose), run\n"
      << "    bash scripts/update_golden.sh\n"
      << "look at the PNGs it writes into tests/golden/, and commit them with the reason.\n"
      << "--- golden\n"
      << golden << "--- this run\n"
      << fresh;
}

}  // namespace
}  // namespace vexil::testing
