// The window's jump keys under a virtual X server: Right, Left and Home land on the full run's first tick of the scene they go to, with and without saved states.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/show_runs.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;

// One window run: the show from `-scene start`, then each key once the
// trace has gone on for `lead` lines past the landing before. The title
// may carry the scene after "vexil".
struct JumpCase {
  const char* name;
  int start;
  bool saved_states;
  std::vector<const char*> keys;
  std::vector<int> lands;  // the scene each key lands on
  int lead;                // trace lines to wait for before each key (75: a second and more)
};

const JumpCase CASES[] = {
    {"next scene three times, from saved states", 11, true, {"Right", "Next", "Right"}, {12, 13, 14}, 75},
    {"next, next, back within 2 s, home, without saved states", 2, false, {"Right", "Right", "Left", "Home"},
     {3, 4, 3, 1}, 20},
    {"back after 2 s stays in the scene", 4, true, {"Prior"}, {4}, 200},
    {"home after a start from a saved state", 13, true, {"Home"}, {1}, 20},
};

void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.name; }

// The first line at or after `from` of a landing on `scene`: a line of
// `scene` after one of another scene, or after a jump of the tick (back,
// or on by more than a second).
int landing(const std::vector<TraceLine>& live, size_t from, int scene) {
  for (size_t i = from; i < live.size(); ++i)
    if (live[i].scene == scene && (i == 0 || live[i - 1].scene != scene || live[i].tick < live[i - 1].tick ||
                                   live[i].tick - live[i - 1].tick > 70))
      return static_cast<int>(i);
  return -1;
}

// The song's words in a window follow the audio device (what it has been
// given, less the buffer being heard), which starts at the landing: they
// are words the full run has within a row's time (8 ticks) of this one.
constexpr int WORDS_WITHIN_TICKS = 8;

// The line of a landing against the full run's first line of the scene:
// the same tick, page, palette, flicker index and random draws.
void expect_lands(const TraceLine& got, const std::vector<TraceLine>& full, int want) {
  ASSERT_GE(want, 0);
  const TraceLine& first = full[static_cast<size_t>(want)];
  auto without_words = [](const std::string& text) {
    size_t pos = text.find(",\"pos\":");
    size_t page = text.find(",\"page\":");
    return pos == std::string::npos || page == std::string::npos ? text : text.substr(0, pos) + text.substr(page);
  };
  EXPECT_EQ(without_words(got.text), without_words(first.text));
  bool near = got.pos == 0 && got.row == 0 && want < WORDS_WITHIN_TICKS;  // the words before the song's first tick
  for (int i = want - WORDS_WITHIN_TICKS; i <= want + WORDS_WITHIN_TICKS; ++i)
    if (i >= 0 && i < static_cast<int>(full.size()) && full[static_cast<size_t>(i)].pos == got.pos &&
        full[static_cast<size_t>(i)].row == got.row)
      near = true;
  EXPECT_TRUE(near) << got.text << " against " << first.text;
}

class SceneJumps : public ::testing::TestWithParam<JumpCase> {};

TEST_P(SceneJumps, EachKeyLandsOnTheFullRunsFirstTickOfItsScene) {
  const JumpCase& c = GetParam();
  if (!pack_is_whole()) GTEST_SKIP() << "no data pack yet";
  if (!have_tool("xvfb-run") || !have_tool("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool missing";
  std::string full_path = shared_show_trace();
  ASSERT_FALSE(full_path.empty());
  std::vector<TraceLine> full = read_trace(full_path);
  std::string dir = make_temp_dir("scene-jumps");
  std::string cache = dir + "/cache";
  fs::create_directories(cache);
  if (c.saved_states) fs::copy(shared_state_cache(), cache, fs::copy_options::recursive);

  std::string script = "cd '" + dir + "' || exit 1; XDG_CACHE_HOME='" + cache + "' VEXIL_STATE_CACHE=" +
                       (c.saved_states ? "on" : "off") +
                       " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 '" + vexil_binary() + "' -data '" +
                       pack_dir() + "' -scene " + std::to_string(c.start) +
                       " -trace live.jsonl >stdout.txt 2>/dev/null & show=$!; "
                       "wait_lines() { for i in $(seq 1 6000); do [ -s live.jsonl ] && [ $(wc -l < live.jsonl) -gt $1 ] "
                       "&& return; sleep 0.05; done; }; "
                       "wait_lines " + std::to_string(c.lead) +
                       "; id=$(timeout 60 xdotool search --sync --name '^vexil' | head -n 1); ";
  for (const char* key : c.keys)
    script += "n=$(wc -l < live.jsonl); xdotool windowfocus --sync \"$id\" key " + std::string(key) +
              "; sleep 0.5; wait_lines $((n + " + std::to_string(c.lead) + ")); ";
  script += "xdotool windowfocus --sync \"$id\" key Escape; wait $show; echo \"code=$?\"";
  std::string out = run_under_virtual_x(script);
  EXPECT_NE(out.find("code=0"), std::string::npos) << out;

  std::vector<TraceLine> live = read_trace(dir + "/live.jsonl");
  ASSERT_FALSE(live.empty());
  expect_lands(live.front(), full, first_line_of_scene(full, c.start));
  size_t from = 1;
  for (size_t k = 0; k < c.lands.size(); ++k) {
    SCOPED_TRACE("key " + std::string(c.keys[k]));
    int at = landing(live, from, c.lands[k]);
    ASSERT_GE(at, 0) << "no landing on scene " << c.lands[k];
    expect_lands(live[static_cast<size_t>(at)], full, first_line_of_scene(full, c.lands[k]));
    from = static_cast<size_t>(at) + 1;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Keys, SceneJumps, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<JumpCase>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace vexil::testing
