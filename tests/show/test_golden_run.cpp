// The headless show's trace: the same bytes on every run, -scene N joins it exactly, scenes end where the song says, the golden run tick by tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "common/digest.h"
#include "assets/scene_ends.h"
#include "support/show_runs.h"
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
    if (!pack_is_whole()) {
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
  // The last tick of each scene: where the table of the song words each
  // scene waits for (the asset tool's, which reports a user's song by it)
  // puts it on this run's words, each wait searched from where the one
  // before it was met, plus the ticks of a fade or slide after it (one
  // frame per tick on the virtual clock).
  std::vector<uint16_t> positions, rows;
  for (const TraceLine& l : t) {
    positions.push_back(static_cast<uint16_t>(l.pos));
    rows.push_back(static_cast<uint16_t>(l.row));
  }
  std::vector<tools::SceneEnd> ends = tools::scene_ends_on(positions, rows);
  ASSERT_EQ(ends.size(), 14u);
  for (const tools::SceneEnd& e : ends) {
    ASSERT_EQ(e.unmet, nullptr) << "the song never meets a wait of scene " << e.scene;
    int last = -1;
    for (const TraceLine& l : t)
      if (l.scene == e.scene) last = l.tick;
    EXPECT_EQ(last, e.tick) << "scene " << e.scene << " should end at " << tools::scene_end_wait(e.scene)->why;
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
      "# Made by scripts/update_golden.sh; compared by tests/show/test_golden_run.cpp.\n";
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

// Every tick's digest: digest64 of its trace line, 8 bytes little-endian,
// tick 1 first.
std::string tick_digests(const std::vector<TraceLine>& t) {
  std::string out;
  out.reserve(t.size() * 8);
  for (const TraceLine& l : t) {
    uint64_t d = digest64(reinterpret_cast<const uint8_t*>(l.text.data()), l.text.size());
    for (int k = 0; k < 8; ++k) out.push_back(static_cast<char>(d >> (8 * k)));
  }
  return out;
}

// The index of the first tick whose digest differs (or that one side lacks),
// or -1 when the two are equal.
long first_differing_tick(const std::string& golden, const std::string& fresh) {
  size_t n = std::min(golden.size(), fresh.size()) / 8;
  for (size_t i = 0; i < n; ++i)
    if (golden.compare(i * 8, 8, fresh, i * 8, 8) != 0) return static_cast<long>(i);
  return golden.size() == fresh.size() ? -1 : static_cast<long>(n);
}

// The scene the golden summary gives tick `tick`, or 0.
int golden_scene_of(const std::string& summary, int tick) {
  std::istringstream in(summary);
  std::string line;
  while (std::getline(in, line)) {
    int scene = 0, first = 0, last = 0;
    if (std::sscanf(line.c_str(), "scene %d ticks %d-%d", &scene, &first, &last) == 3 && first <= tick &&
        tick <= last)
      return scene;
  }
  return 0;
}

// What a person needs to look at first: the earliest tick that changed, its
// scene, song position and row in this run, and its trace line.
std::string describe_first_difference(const std::vector<TraceLine>& t, const std::string& golden_ticks,
                                      const std::string& fresh_ticks, const std::string& golden_summary) {
  long i = first_differing_tick(golden_ticks, fresh_ticks);
  if (i < 0) return "every tick's digest is as golden\n";
  std::ostringstream os;
  const long golden_count = static_cast<long>(golden_ticks.size() / 8);
  if (static_cast<size_t>(i) >= t.size()) {
    os << "this run ends after tick " << t.size() << "; the golden run goes on to tick " << golden_count << "\n";
    return os.str();
  }
  const TraceLine& l = t[static_cast<size_t>(i)];
  os << "first differing tick: " << l.tick << ", scene " << l.scene << ", song position " << l.pos << " row "
     << l.row;
  if (i >= golden_count)
    os << " (the golden run ended at tick " << golden_count << ")";
  else if (int g = golden_scene_of(golden_summary, l.tick); g != l.scene)
    os << " (scene " << g << " in the golden run)";
  os << "\nits trace line in this run: " << l.text << "\n";
  return os.str();
}

TEST_F(ShowTrace, MatchesTheGoldenRun) {
  ASSERT_NO_FATAL_FAILURE(need({"full"}));
  std::string golden_path = source_dir() + "/tests/golden/show.txt";
  std::string ticks_path = source_dir() + "/tests/golden/ticks.bin";
  std::string fresh = golden_summary(g_runs.full);
  std::string fresh_ticks = tick_digests(g_runs.full);
  const char* update = std::getenv("VEXIL_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(source_dir() + "/tests/golden");
    write_file(golden_path, fresh);
    write_file(ticks_path, fresh_ticks);
    std::printf("wrote %s and %s\n", golden_path.c_str(), ticks_path.c_str());
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(golden_path) && std::filesystem::exists(ticks_path))
      << golden_path << " or " << ticks_path << " is missing: make them with scripts/update_golden.sh";
  std::string golden = read_text(golden_path);
  std::string golden_ticks = read_text(ticks_path);
  const char* how =
      "If the change is meant (a scene, the pack or the song changed on purpose), run\n"
      "    bash scripts/update_golden.sh\n"
      "look at the PNGs it writes into tests/golden/, and commit them with the reason.\n";
  EXPECT_TRUE(golden_ticks == fresh_ticks)
      << "The headless run of the data pack no longer matches tests/golden/ticks.bin.\n"
      << describe_first_difference(g_runs.full, golden_ticks, fresh_ticks, golden) << how;
  EXPECT_TRUE(golden == fresh) << "The headless run of the data pack no longer matches tests/golden/show.txt.\n"
                               << how << "--- golden\n"
                               << golden << "--- this run\n"
                               << fresh;
}

// The report of a changed run, on traces made here: it names the first tick
// that differs with this run's scene, position and row.
TEST(GoldenReport, NamesTheFirstDifferingTickWithItsSceneAndSong) {
  auto line = [](int tick, int scene, unsigned pos, unsigned row, const char* page) {
    TraceLine l;
    l.tick = tick, l.scene = scene, l.pos = pos, l.row = row;
    char text[160];
    std::snprintf(text, sizeof text,
                  "{\"tick\":%d,\"scene\":%d,\"pos\":%u,\"row\":%u,\"page\":\"%s\",\"dac\":\"0\"}", tick, scene, pos,
                  row, page);
    l.text = text;
    return l;
  };
  const std::vector<TraceLine> golden_run = {line(1, 1, 0, 1, "a"), line(2, 1, 0, 2, "b"), line(3, 2, 1, 0, "c"),
                                             line(4, 2, 1, 1, "d")};
  const std::string summary = golden_summary(golden_run);
  const std::string golden = tick_digests(golden_run);
  ASSERT_EQ(golden.size(), 32u);
  EXPECT_EQ(describe_first_difference(golden_run, golden, golden, summary), "every tick's digest is as golden\n");

  struct Case {
    const char* what;
    std::vector<TraceLine> run;
    const char* expected;
  } cases[] = {
      {"a page on tick 3", {golden_run[0], golden_run[1], line(3, 2, 1, 0, "x"), line(4, 2, 1, 1, "y")},
       "first differing tick: 3, scene 2, song position 1 row 0\n"},
      {"a scene that starts a tick early", {golden_run[0], line(2, 2, 0, 2, "b"), golden_run[2], golden_run[3]},
       "first differing tick: 2, scene 2, song position 0 row 2 (scene 1 in the golden run)\n"},
      {"a run one tick longer", {golden_run[0], golden_run[1], golden_run[2], golden_run[3], line(5, 2, 1, 2, "e")},
       "first differing tick: 5, scene 2, song position 1 row 2 (the golden run ended at tick 4)\n"},
      {"a run that ends early", {golden_run[0], golden_run[1]},
       "this run ends after tick 2; the golden run goes on to tick 4\n"},
  };
  for (const Case& c : cases) {
    std::string report = describe_first_difference(c.run, golden, tick_digests(c.run), summary);
    EXPECT_EQ(report.substr(0, report.find('\n') + 1), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vexil::testing
