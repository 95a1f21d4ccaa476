// vexil-review on a short stretch of the pack: report, timeline and tick table made, thresholds, bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/paths.h"

namespace vexil::testing {
namespace {

// The stretch reviewed: the opening's first 800 ticks, which hold its beat flashes.
const char* const STRETCH = " -stop-tick 800";

int review(const std::string& args) {
  std::string cmd = build_dir() + "/vexil-review -data " + pack_dir() + " " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

uint32_t be32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 | static_cast<uint8_t>(s[at + 3]);
}

// The largest general flash count of any second in ticks.csv.
float worst_flashes(const std::string& csv) {
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // the header
  float worst = -1;
  while (std::getline(in, line)) {
    int tick, scene;
    unsigned pos, row;
    float luma, changed, flashes;
    if (std::sscanf(line.c_str(), "%d,%d,%u,%u,%f,%f,%f", &tick, &scene, &pos, &row, &luma, &changed, &flashes) == 7)
      worst = std::max(worst, flashes);
  }
  return worst;
}

TEST(Review, MakesReportTimelineAndTicksOfAStretch) {
  std::string dir = make_temp_dir("review");
  ASSERT_EQ(review("-out " + dir + " -csv" + STRETCH), 0);
  std::string report = read_file(dir + "/report.md");
  EXPECT_NE(report.find("| 1 opening | 1-800 (800) |"), std::string::npos) << report;
  EXPECT_EQ(report.find("| 2 star"), std::string::npos);
  // The opening draws a 3D subject: its row gives how much of it shows.
  size_t row = report.find("| 1 opening |");
  ASSERT_NE(row, std::string::npos);
  std::string line = report.substr(row, report.find('\n', row) - row);
  EXPECT_NE(line.find(" %, "), std::string::npos) << line;
  std::string png = read_file(dir + "/timeline.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(be32(png, 16), 1600u);  // the width in the header
  EXPECT_GT(be32(png, 20), 300u);
  std::string csv = read_file(dir + "/ticks.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 801);
}

TEST(Review, ExitCodeFollowsTheThresholdsGiven) {
  std::string dir = make_temp_dir("review_limits");
  ASSERT_EQ(review("-out " + dir + " -csv" + STRETCH), 0);
  float worst = worst_flashes(read_file(dir + "/ticks.csv"));
  ASSERT_GT(worst, 0.0f) << "the stretch has no flash to hold a threshold to";
  char at[32], under[32];
  std::snprintf(at, sizeof at, "%.1f", worst);
  std::snprintf(under, sizeof under, "%.1f", worst - 0.5f);
  EXPECT_EQ(review("-out " + dir + STRETCH + " -max-flashes " + at), 0);
  EXPECT_EQ(review("-out " + dir + STRETCH + " -max-flashes " + under), 1);
  EXPECT_EQ(review("-out " + dir + STRETCH + " -max-still 0 -stop-tick 300"), 0);
  // As -safe presents it, the same stretch keeps to three flashes a second.
  EXPECT_EQ(review("-out " + dir + STRETCH + " -safe -max-flashes 3 -max-red-flashes 3"), 0);
}

TEST(Review, RefusesBadInput) {
  std::string dir = make_temp_dir("review_bad");
  const char* const bad[] = {
      "-stop-scene 0", "-stop-scene 15", "-stop-tick x", "-max-flashes -1", "-min-cover 2", "-width 10",
      "-max-dark", "-frobnicate", "-jobs 0", "-jobs 65", "-jobs x",
  };
  for (const char* args : bad) EXPECT_EQ(review("-out " + dir + " " + args), 2) << args;
  EXPECT_EQ(review("-out " + dir + "/missing" + STRETCH), 2);
  // A data directory without the pack: the show's own fatal path, no report.
  std::string empty = make_temp_dir("review_empty");
  EXPECT_NE(review("-data " + empty + " -out " + dir + STRETCH), 0);
  EXPECT_FALSE(std::ifstream(dir + "/report.md").good());
}

TEST(Review, NeverWritesThroughASymlink) {
  std::string dir = make_temp_dir("review_link");
  std::string target = dir + "/target";
  { std::ofstream(target) << "kept"; }
  ASSERT_EQ(::symlink(target.c_str(), (dir + "/report.md").c_str()), 0);
  EXPECT_EQ(review("-out " + dir + " -stop-tick 10"), 2);
  EXPECT_EQ(read_file(target), "kept");
}

}  // namespace
}  // namespace vexil::testing
