// Saved scene states: -scene N from a saved state or without one joins a full run's trace exactly, for every scene, and so does the trace made by scenes in parallel; damaged, foreign and stale state files are ignored and replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/show_runs.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;

constexpr int SCENES = 14;
constexpr double RUN_TIMEOUT_S = 600;

// Without a saved state every scene before N is played unseen, so the
// runs for every N add up to seven whole shows: the sanitizer build keeps
// three of them (the golden run's -scene checks cover the same path).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
const std::vector<int> WITHOUT_SCENES = {2, 9, 14};
#else
const std::vector<int> WITHOUT_SCENES = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
#endif

std::vector<TraceLine> scene_lines(const std::vector<TraceLine>& trace, int scene) {
  std::vector<TraceLine> out;
  for (const TraceLine& line : trace)
    if (line.scene == scene) out.push_back(line);
  return out;
}

// The run of one scene alone, `-scene N -stop-after-scene N`.
std::vector<std::string> one_scene(int scene, const std::string& trace) {
  return {"-headless", "-scene", std::to_string(scene), "-stop-after-scene", std::to_string(scene), "-trace", trace};
}

// The scenes -saved-states lists as saved.
int saved_scenes(const std::string& cache) {
  RunResult r = run_program({vexil_binary(), "-saved-states", "-data", pack_dir()}, "", state_cache_env(cache), 60);
  int saved = 0;
  for (int k = 1; k <= SCENES; ++k)
    saved += r.out.find("scene " + std::to_string(k) + " saved\n") != std::string::npos;
  return saved;
}

struct Shared {
  std::string skip;
  std::string dir;
  std::string cache;  // filled with every scene's state by the first runs
  std::vector<TraceLine> full;
};
Shared g_shared;

class SceneStates : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string full = shared_show_trace();
    if (full.empty()) {
      g_shared.skip = "the shared whole-show run failed";
      return;
    }
    g_shared.full = read_trace(full);
    g_shared.dir = make_temp_dir("scene-states");
    g_shared.cache = g_shared.dir + "/cache";
    if (!fill_state_cache(g_shared.cache, SCENES)) g_shared.skip = "the run that saves the states failed";
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (!g_shared.dir.empty()) fs::remove_all(g_shared.dir, ec);
  }
  void SetUp() override {
    if (!g_shared.skip.empty()) GTEST_SKIP() << g_shared.skip;
  }
};

// Runs `scenes` one scene each, side by side, with `env`; returns their traces.
std::map<int, std::vector<TraceLine>> run_scenes(const std::vector<int>& scenes, const std::string& tag,
                                                const std::vector<std::string>& env) {
  std::vector<std::vector<std::string>> runs;
  for (int n : scenes) runs.push_back(one_scene(n, g_shared.dir + "/" + tag + std::to_string(n) + ".jsonl"));
  std::vector<RunResult> results = run_shows_side_by_side(runs, env);
  std::map<int, std::vector<TraceLine>> traces;
  for (size_t i = 0; i < scenes.size(); ++i) {
    EXPECT_EQ(results[i].code, 0) << tag << " scene " << scenes[i];
    traces[scenes[i]] = read_trace(g_shared.dir + "/" + tag + std::to_string(scenes[i]) + ".jsonl");
  }
  return traces;
}

void expect_joins_full_run(const std::vector<TraceLine>& got, int scene, const std::string& how) {
  std::vector<TraceLine> want = scene_lines(g_shared.full, scene);
  ASSERT_FALSE(want.empty());
  ASSERT_EQ(got.size(), want.size()) << how << " scene " << scene;
  for (size_t i = 0; i < want.size(); ++i)
    ASSERT_EQ(got[i].text, want[i].text) << how << " scene " << scene << ", line " << i;
}

TEST_F(SceneStates, EveryScenesStartIsSavedOnce) {
  for (int n = 1; n <= SCENES; ++n) {
    std::string path = saved_state_file(g_shared.cache, n);
    ASSERT_FALSE(path.empty()) << "scene " << n;
    struct stat st = {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
  }
  struct stat dir = {};
  ASSERT_EQ(stat((g_shared.cache + "/vexil").c_str(), &dir), 0);
  EXPECT_EQ(dir.st_mode & 0777, 0700u);
  // No temporary file is left behind.
  for (const fs::directory_entry& e : fs::directory_iterator(g_shared.cache + "/vexil"))
    EXPECT_EQ(e.path().extension(), ".state") << e.path();
}

TEST_F(SceneStates, EverySceneFromItsSavedStateJoinsTheFullRun) {
  std::vector<int> all;
  for (int n = 1; n <= SCENES; ++n) all.push_back(n);
  std::map<int, std::vector<TraceLine>> traces = run_scenes(all, "with", state_cache_env(g_shared.cache));
  for (int n : all) expect_joins_full_run(traces[n], n, "with a saved state");
}

TEST_F(SceneStates, EverySceneWithoutSavedStatesJoinsTheFullRun) {
  std::map<int, std::vector<TraceLine>> traces = run_scenes(WITHOUT_SCENES, "without", {"VEXIL_STATE_CACHE=off"});
  for (int n : WITHOUT_SCENES) expect_joins_full_run(traces[n], n, "without saved states");
}

// A damaged or foreign file of scene 4's state: the run falls back to the
// state before it, joins the full run all the same, and leaves a good file.
struct Damage {
  const char* name;
  void (*apply)(const std::string& path);
  bool replaced;  // the run writes a good file in its place
};

void overwrite_at(const std::string& path, long offset, const std::string& bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(offset, offset < 0 ? std::ios::end : std::ios::beg);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const Damage DAMAGES[] = {
    {"truncated", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }, true},
    {"empty", [](const std::string& p) { fs::resize_file(p, 0); }, true},
    {"one byte longer", [](const std::string& p) { std::ofstream(p, std::ios::app | std::ios::binary) << 'x'; }, true},
    {"a flipped body byte", [](const std::string& p) { flip_byte_from_end(p, 1000); }, true},
    {"another magic", [](const std::string& p) { overwrite_at(p, 0, "NOTSTATE"); }, true},
    // The program's digest follows the magic, the format and the scene.
    {"another program", [](const std::string& p) { overwrite_at(p, 16, "\x01\x02\x03\x04"); }, true},
    {"another scene's header", [](const std::string& p) { overwrite_at(p, 12, std::string("\x05\0\0\0", 4)); }, true},
    {"a directory", [](const std::string& p) { fs::remove(p); fs::create_directory(p); }, false},
};

TEST_F(SceneStates, DamagedOrForeignStateFilesAreIgnoredAndReplaced) {
  constexpr int SCENE = 4;
  for (const Damage& d : DAMAGES) {
    SCOPED_TRACE(d.name);
    std::string cache = copy_state_cache(g_shared.cache, g_shared.dir + "/damaged");
    std::string path = saved_state_file(cache, SCENE);
    ASSERT_FALSE(path.empty());
    std::ifstream in(path, std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    d.apply(path);
    std::string trace = g_shared.dir + "/damaged.jsonl";
    RunResult r = run_program({vexil_binary(), "-data", pack_dir(), "-headless", "-scene", std::to_string(SCENE),
                               "-stop-after-scene", std::to_string(SCENE), "-trace", trace},
                              "", state_cache_env(cache), RUN_TIMEOUT_S);
    ASSERT_EQ(r.code, 0);
    expect_joins_full_run(read_trace(trace), SCENE, d.name);
    if (!d.replaced) continue;
    std::ifstream again(path, std::ios::binary);
    std::string now((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(now == good) << "the damaged file was not replaced by the state a run writes";
  }
}

TEST_F(SceneStates, ALinkedFileIsNeverWrittenThrough) {
  std::string cache = copy_state_cache(g_shared.cache, g_shared.dir + "/linked");
  std::string path = saved_state_file(cache, 3);
  std::string outside = g_shared.dir + "/outside";
  std::ofstream(outside) << "precious";
  fs::remove(path);
  fs::create_symlink(outside, path);
  std::string trace = g_shared.dir + "/linked.jsonl";
  RunResult r = run_program({vexil_binary(), "-data", pack_dir(), "-headless", "-scene", "3", "-stop-after-scene",
                             "3", "-trace", trace}, "", state_cache_env(cache), RUN_TIMEOUT_S);
  ASSERT_EQ(r.code, 0);
  expect_joins_full_run(read_trace(trace), 3, "past a linked state file");
  EXPECT_EQ(read_text(outside), "precious");
}

std::string wav_samples(const std::string& path) {
  std::string all = read_text(path);
  return all.size() > 44 ? all.substr(44) : std::string();  // past the canonical header
}

// The audio recorded after a restore is the full mix a run that was heard
// from further back renders: the song was loaded afresh and mixed in full
// up to the state, not drafted.
TEST_F(SceneStates, AudioRecordedFromARestoredStateIsTheFullMix) {
  std::string from_four = g_shared.dir + "/from-four/";
  std::string from_three = g_shared.dir + "/from-three/";
  std::vector<RunResult> r = run_shows_side_by_side(
      {{"-scene", "4", "-stop-after-scene", "4", "-record-size", "320x200", "-record", from_four},
       {"-scene", "3", "-stop-after-scene", "4", "-record-size", "320x200", "-record", from_three}},
      state_cache_env(g_shared.cache));
  ASSERT_EQ(r[0].code, 0);
  ASSERT_EQ(r[1].code, 0);
  std::string four = wav_samples(from_four + "audio.wav");
  std::string three = wav_samples(from_three + "audio.wav");
  ASSERT_FALSE(four.empty());
  ASSERT_GT(three.size(), four.size());
  EXPECT_TRUE(three.compare(three.size() - four.size(), four.size(), four) == 0);
}

// Where no cache can be had the show plays as without one.
struct NoCache {
  const char* name;
  void (*make)(const std::string& base);  // XDG_CACHE_HOME is base + "/xdg"
};

const NoCache NO_CACHES[] = {
    {"a file where the cache would be", [](const std::string& b) { std::ofstream(b + "/xdg") << "x"; }},
    {"a link to another directory",
     [](const std::string& b) {
       fs::create_directories(b + "/xdg");
       fs::create_directories(b + "/elsewhere");
       fs::create_directory_symlink(b + "/elsewhere", b + "/xdg/vexil");
     }},
};

TEST_F(SceneStates, NoUsableCacheDirectoryMeansNoSavedStates) {
  for (const NoCache& c : NO_CACHES) {
    SCOPED_TRACE(c.name);
    std::string base = g_shared.dir + "/nocache";
    fs::remove_all(base);
    fs::create_directories(base);
    c.make(base);
    std::string trace = base + "/run.jsonl";
    RunResult r = run_program({vexil_binary(), "-data", pack_dir(), "-headless", "-scene", "2", "-stop-after-scene",
                               "2", "-trace", trace}, "", state_cache_env(base + "/xdg"), RUN_TIMEOUT_S);
    ASSERT_EQ(r.code, 0);
    expect_joins_full_run(read_trace(trace), 2, c.name);
    if (fs::is_directory(base + "/elsewhere")) {
      EXPECT_TRUE(fs::is_empty(base + "/elsewhere"));
    }
  }
}

TEST_F(SceneStates, SavedStatesListsEverySceneOfAFullRunAndNoneOfAnEmptyCache) {
  EXPECT_EQ(saved_scenes(g_shared.cache), SCENES);
  std::string empty = g_shared.dir + "/empty";
  fs::create_directories(empty);
  RunResult r = run_program({vexil_binary(), "-saved-states", "-data", pack_dir()}, "", state_cache_env(empty), 60);
  EXPECT_EQ(r.code, 0);
  for (int k = 1; k <= SCENES; ++k) EXPECT_NE(r.out.find("scene " + std::to_string(k) + " none\n"), std::string::npos) << k;
  // It answers alone: no banner before its lines.
  EXPECT_EQ(r.out.rfind("scene 1 none\n", 0), 0u) << r.out;
}

// What the cache holds before the script runs, and what the script says.
struct CacheCase {
  const char* name;
  void (*prepare)(const std::string& cache);
  const char* says;
};

const char* const PARALLEL = "traced from their saved states";
const char* const SEQUENTIAL = "one sequential run makes the trace and saves them";

const CacheCase CACHE_CASES[] = {
    {"every state saved", [](const std::string&) {}, PARALLEL},
    {"scene 5's state missing", [](const std::string& c) { fs::remove(saved_state_file(c, 5)); }, SEQUENTIAL},
    // The header still fits: scene 6's run finds the body damaged and plays
    // on unseen from scene 5's state, to the same lines.
    {"scene 6's state damaged", [](const std::string& c) { flip_byte_from_end(saved_state_file(c, 6), 1000); }, PARALLEL},
};

// scripts/trace_parallel.sh: the scenes traced side by side from their
// states and joined are one run's trace, byte for byte.
TEST_F(SceneStates, TraceByScenesInParallelIsTheTraceOfOneRun) {
  for (const CacheCase& c : CACHE_CASES) {
    SCOPED_TRACE(c.name);
    std::string cache = copy_state_cache(g_shared.cache, g_shared.dir + "/case");
    c.prepare(cache);
    std::string out = g_shared.dir + "/joined.jsonl";
    fs::remove(out);
    RunResult r = run_with_stderr({"/bin/bash", source_dir() + "/scripts/trace_parallel.sh", "-j", "3", "-data",
                                   pack_dir(), "-program", vexil_binary(), out},
                                  state_cache_env(cache));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    std::string joined = read_text(out);
    std::string full = read_text(shared_show_trace());
    ASSERT_EQ(joined.size(), full.size());
    EXPECT_TRUE(joined == full) << "the joined trace differs from one run's";
    // Whichever way it went, every state is there for the next, as a full run saves it.
    for (int k = 1; k <= SCENES; ++k)
      EXPECT_TRUE(read_text(saved_state_file(cache, k)) == read_text(saved_state_file(g_shared.cache, k))) << "scene " << k;
  }
}

}  // namespace
}  // namespace vexil::testing
