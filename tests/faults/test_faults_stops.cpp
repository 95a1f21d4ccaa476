// The test options the damaged-data matrix stands on: -stop-after-scene ends a run after a scene, -read-log names the files each scene opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/show_runs.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;

bool pack_ready() { return fs::exists(pack_dir() + "/groove.xm") && pack_has_pictures_and_meshes(); }

#define NEED_PACK() \
  if (!pack_ready()) GTEST_SKIP() << "the data pack has no song, pictures or meshes yet"

// The runs stopped after scenes 2 and 3 trace the whole run's ticks up to
// the end of their scene, and end with exit code 0 and no closing lines.
TEST(FaultsStops, AStoppedRunPlaysThePrefixOfTheShowUpToItsScene) {
  NEED_PACK();
  std::string dir = make_temp_dir("stops");
  std::vector<RunResult> runs = run_shows_side_by_side({
      {"-headless", "-trace", dir + "/2.jsonl", "-stop-after-scene", "2"},
      {"-headless", "-trace", dir + "/3.jsonl", "-stop-after-scene", "3"},
  });
  std::string shared = shared_show_trace();
  ASSERT_FALSE(shared.empty()) << "the shared headless run failed";
  std::vector<TraceLine> full = read_trace(shared);
  for (int stop = 2; stop <= 3; ++stop) {
    const RunResult& r = runs[static_cast<size_t>(stop - 2)];
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(ends_with(r.out, title_block(false)));
    EXPECT_EQ(r.out.find("aborted"), std::string::npos);
    std::vector<TraceLine> part = read_trace(dir + "/" + std::to_string(stop) + ".jsonl");
    int next = first_line_of_scene(full, stop + 1);
    ASSERT_GT(next, 0);
    ASSERT_EQ(part.size(), static_cast<size_t>(next)) << "-stop-after-scene " << stop;
    for (size_t i = 0; i < part.size(); ++i) ASSERT_EQ(part[i].text, full[i].text) << "line " << i;
  }
}

// With -scene N, stopping after scene N-1 leaves the jump done and nothing
// traced; after 0, the start-up only.
TEST(FaultsStops, StoppingBeforeTheFirstSceneSeenTracesNothing) {
  NEED_PACK();
  std::string dir = make_temp_dir("stops-jump");
  std::vector<RunResult> runs = run_shows_side_by_side({
      {"-headless", "-trace", dir + "/a.jsonl", "-scene", "3", "-stop-after-scene", "2"},
      {"-headless", "-trace", dir + "/b.jsonl", "-stop-after-scene", "0"},
  });
  for (size_t i = 0; i < runs.size(); ++i) {
    ASSERT_EQ(runs[i].code, 0) << runs[i].out;
    EXPECT_EQ(runs[i].out.find("> Fatal"), std::string::npos) << runs[i].out;
    EXPECT_EQ(runs[i].out.find("aborted"), std::string::npos) << runs[i].out;
    EXPECT_NE(runs[i].out.find("loading music"), std::string::npos) << "the start-up did not run:\n" << runs[i].out;
  }
  EXPECT_TRUE(read_trace(dir + "/a.jsonl").empty());
  EXPECT_TRUE(read_trace(dir + "/b.jsonl").empty());
}

struct BadStop {
  std::vector<std::string> args;
  const char* message;
};

TEST(FaultsStops, ABadStopIsRefusedBeforeAnythingLoads) {
  const BadStop cases[] = {
      {{"-stop-after-scene", "15"}, "-stop-after-scene takes a scene number"},
      {{"-stop-after-scene", "-1"}, "-stop-after-scene takes a scene number"},
      {{"-stop-after-scene", "two"}, "-stop-after-scene takes a scene number"},
      {{"-scene", "5", "-stop-after-scene", "3"}, "-stop-after-scene takes a scene number"},
      {{"-read-log", "/nonexistent-dir/reads"}, "cannot create the read log"},
  };
  for (const BadStop& c : cases) {
    std::vector<std::string> argv = {vexil_binary(), "-headless", "-data", pack_dir()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Standard error is what says why; the shell joins it to the output.
    std::string command;
    for (const std::string& a : argv) command += "'" + a + "' ";
    std::string log = make_temp_dir("stops-bad") + "/err";
    RunResult r = run_program({"/bin/sh", "-c", command + "2>" + log});
    EXPECT_EQ(r.code, 1) << c.args.back();
    EXPECT_NE(read_text(log).find(c.message), std::string::npos) << c.args.back() << ": " << read_text(log);
    EXPECT_EQ(r.out.find("loading"), std::string::npos) << c.args.back() << " loaded something";
  }
}

// The read log of a run stopped after scene 1: the song and the start-up's
// colour table at scene 0, the opening's pictures at scene 1, and a file
// taken away reported as not opened.
TEST(FaultsStops, TheReadLogNamesEachFileWithTheSceneThatOpensIt) {
  NEED_PACK();
  std::string dir = make_temp_dir("stops-reads");
  // A copy of the pack without the opening's backdrop.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(pack_dir())) {
    fs::path to = fs::path(dir + "/data") / fs::path(e.path()).lexically_relative(pack_dir());
    if (e.is_directory()) fs::create_directories(to);
    if (!e.is_regular_file()) continue;
    fs::create_directories(to.parent_path());
    std::error_code ec;
    fs::create_hard_link(e.path(), to, ec);
    if (ec) fs::copy_file(e.path(), to);
  }
  fs::remove(dir + "/data/images/vexil00.gif");
  RunResult r = run_program({vexil_binary(), "-headless", "-data", dir + "/data", "-read-log", dir + "/reads",
                             "-stop-after-scene", "1"});
  ASSERT_EQ(r.code, 0) << r.out;
  std::string log = read_text(dir + "/reads");
  for (const char* line : {"scene 0 groove.xm\n", "scene 0 chunks/vexil00.tbl\n", "scene 1 images/cyberpnk.gif\n",
                           "scene 1 images/vexil00.gif (not opened)\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << " is not in the log:\n" << log;
  EXPECT_EQ(log.find("scene 2 "), std::string::npos) << "scene 2 ran";
}

}  // namespace
}  // namespace vexil::testing
