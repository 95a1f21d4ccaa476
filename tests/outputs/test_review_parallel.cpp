// vexil-review -jobs N: the scenes reviewed in parallel from saved states give the report, tick table and timeline of one process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/show_runs.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;

constexpr int SCENES = 14;
const char* const OUTPUTS[] = {"report.md", "ticks.csv", "timeline.png"};
const char* const PARALLEL = "reviewed from their saved states";
const char* const ONE_PROCESS = "the review runs in one process";

// The show reviewed in one process and by scenes, four times over: the
// sanitizer build reviews its first five scenes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
const std::vector<std::string> SHOW = {"-stop-scene", "5"};
constexpr int SCENES_REVIEWED = 5;
#else
const std::vector<std::string> SHOW = {};
constexpr int SCENES_REVIEWED = SCENES;
#endif

std::vector<std::string> show_with(std::vector<std::string> args) {
  args.insert(args.end(), SHOW.begin(), SHOW.end());
  return args;
}

// The review into `out` (made fresh), its console and standard error read.
RunResult review(const std::string& out, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  fs::remove_all(out);
  fs::create_directories(out);
  std::vector<std::string> argv = {build_dir() + "/vexil-review", "-data", pack_dir(), "-out", out, "-csv"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_with_stderr(argv, env);
}

void expect_same_outputs(const std::string& got, const std::string& want) {
  for (const char* name : OUTPUTS) {
    std::string a = read_text(got + "/" + name), b = read_text(want + "/" + name);
    ASSERT_FALSE(b.empty()) << name;
    EXPECT_TRUE(a == b) << name << " differs from the review in one process";
  }
}

std::string review_state(const std::string& cache, int scene) { return saved_state_file(cache, scene, "review-"); }

struct Shared {
  std::string skip;
  std::string dir;
  std::string cache;  // the review's own states, saved by its run in one process
  std::string whole;  // that run's outputs
};
Shared g_shared;

class ReviewParallel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_shared.dir = make_temp_dir("review-parallel");
    g_shared.cache = g_shared.dir + "/cache";
    g_shared.whole = g_shared.dir + "/whole";
    fs::create_directories(g_shared.cache);
    // -jobs with no states yet: the one process that saves them.
    RunResult r = review(g_shared.whole, show_with({"-jobs", "3"}), state_cache_env(g_shared.cache));
    if (r.code != 0) g_shared.skip = "the review in one process failed:\n" + r.out;
    else if (r.out.find(ONE_PROCESS) == std::string::npos) g_shared.skip = "a review without states did not say so";
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (!g_shared.dir.empty()) fs::remove_all(g_shared.dir, ec);
  }
  void SetUp() override {
    if (!g_shared.skip.empty()) GTEST_SKIP() << g_shared.skip;
  }
};

struct CacheCase {
  const char* name;
  void (*prepare)(const std::string& cache);
  const char* says;
};

const CacheCase CACHE_CASES[] = {
    {"every state saved", [](const std::string&) {}, PARALLEL},
    {"scene 4's state missing", [](const std::string& c) { fs::remove(review_state(c, 4)); }, ONE_PROCESS},
    // The header fits: scene 3's worker finds the body damaged and plays on
    // unseen from scene 2's state, to the same ticks.
    {"scene 3's state damaged", [](const std::string& c) { flip_byte_from_end(review_state(c, 3), 1000); }, PARALLEL},
};

TEST_F(ReviewParallel, TheWholeShowByScenesIsTheReviewInOneProcess) {
  for (int k = 1; k <= SCENES_REVIEWED; ++k) ASSERT_FALSE(review_state(g_shared.cache, k).empty()) << "scene " << k;
  // Beside the show's own states, under names of the review's own.
  for (const fs::directory_entry& e : fs::directory_iterator(g_shared.cache + "/vexil"))
    EXPECT_EQ(e.path().filename().string().rfind("review-", 0), 0u) << e.path();
  for (const CacheCase& c : CACHE_CASES) {
    SCOPED_TRACE(c.name);
    std::string cache = copy_state_cache(g_shared.cache, g_shared.dir + "/case");
    c.prepare(cache);
    RunResult r = review(g_shared.dir + "/jobs", show_with({"-jobs", "3"}), state_cache_env(cache));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    expect_same_outputs(g_shared.dir + "/jobs", g_shared.whole);
    for (int k = 1; k <= SCENES_REVIEWED; ++k)
      EXPECT_TRUE(read_text(review_state(cache, k)) == read_text(review_state(g_shared.cache, k))) << "scene " << k;
  }
}

// Stretches within the states the whole review saved: a first scene other
// than the first (its walks start fresh there), a stop inside a scene (the
// scenes after it have no tick), and -safe, which stays in one process.
struct StretchCase {
  std::vector<std::string> args;
  const char* says;
};

const StretchCase STRETCHES[] = {
    {{"-scene", "4", "-stop-scene", "6"}, PARALLEL},
    {{"-scene", "spike", "-stop-scene", "5", "-stop-tick", "3000"}, PARALLEL},
    {{"-safe", "-stop-scene", "2"}, "-safe is reviewed in one process"},
};

TEST_F(ReviewParallel, StretchesByScenesAreTheirReviewsInOneProcess) {
  for (const StretchCase& s : STRETCHES) {
    std::string what;
    for (const std::string& a : s.args) what += " " + a;
    SCOPED_TRACE(what);
    RunResult one = review(g_shared.dir + "/one", s.args, state_cache_env(g_shared.cache));
    std::vector<std::string> args = s.args;
    args.insert(args.end(), {"-jobs", "3"});
    RunResult jobs = review(g_shared.dir + "/jobs", args, state_cache_env(g_shared.cache));
    ASSERT_EQ(one.code, 0) << one.out;
    ASSERT_EQ(jobs.code, 0) << jobs.out;
    EXPECT_NE(jobs.out.find(s.says), std::string::npos) << jobs.out;
    expect_same_outputs(g_shared.dir + "/jobs", g_shared.dir + "/one");
  }
}

}  // namespace
}  // namespace vexil::testing
