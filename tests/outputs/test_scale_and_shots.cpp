// The sharp and nearest scalings of the page, and screenshots into -shotdir under names nobody has taken.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "outputs/capture.h"
#include "outputs/screenshot.h"
#include "platform/platform.h"
#include "support/paths.h"

namespace vexil {
namespace {

namespace fs = std::filesystem;

// Colour 1 white, colour 0 black: the page in stripes one pixel wide, across
// (rows alternate) or down (columns alternate).
std::vector<uint8_t> stripes(bool rows) {
  std::vector<uint8_t> page(64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) page[y * 320 + x] = static_cast<uint8_t>(((rows ? y : x) & 1) != 0);
  return page;
}

std::vector<uint8_t> white_dac() {
  std::vector<uint8_t> dac(768, 0);
  dac[3] = dac[4] = dac[5] = 63;
  return dac;
}

// How much of each page row (or column) the output shows: the sum of its
// share of every output row, read from the stripes' brightness.
std::vector<double> coverage(int scale, int width, int height, bool rows) {
  std::vector<uint8_t> page = stripes(rows), dac = white_dac();
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  page_to_rgb_scaled(page.data(), dac.data(), width, height, scale, rgb.data());
  int count = rows ? 200 : 320, out = rows ? height : width;
  std::vector<double> cover(static_cast<size_t>(count), 0.0);
  // Along the stripes' other axis every output pixel is the same; read one line.
  std::vector<double> white(static_cast<size_t>(out));
  for (int i = 0; i < out; ++i) white[static_cast<size_t>(i)] = rgb[(rows ? static_cast<size_t>(i) * width : i) * 3] / 255.0;
  // Output pixel i lies between page pixels k and k + 1, one white and one black.
  double per = static_cast<double>(out) / count;
  for (int i = 0; i < out; ++i) {
    int k = static_cast<int>((i + 0.5) / per);
    bool k_white = (k & 1) != 0;
    double share_k = k_white ? white[static_cast<size_t>(i)] : 1.0 - white[static_cast<size_t>(i)];
    cover[static_cast<size_t>(k)] += share_k;
    int other = (i + 0.5) / per - k < 0.5 ? k - 1 : k + 1;
    if (other >= 0 && other < count) cover[static_cast<size_t>(other)] += 1.0 - share_k;
  }
  return cover;
}

// The largest difference between a page pixel's size in the output and the
// size all of them should have (the first and last have one neighbour only).
double worst_size_error(int scale, int width, int height, bool rows) {
  std::vector<double> cover = coverage(scale, width, height, rows);
  double want = rows ? height / 200.0 : width / 320.0, worst = 0;
  for (size_t k = 1; k + 1 < cover.size(); ++k) worst = std::max(worst, std::fabs(cover[k] - want));
  return worst;
}

// Sharp: within a sixth of an output pixel (the linear step is not quite
// an area average); nearest: whole output pixels, so up to one off where
// the size is not a whole multiple.
TEST(Scale, SharpGivesEveryPagePixelTheSameSize) {
  struct Case {
    int width, height;
    bool whole_columns, whole_rows;  // a whole multiple of the page each way
  } cases[] = {{960, 720, true, false},  {1280, 960, true, false}, {1440, 1080, false, false},
               {3840, 2880, true, false}, {640, 480, true, false},  {320, 200, true, true}};
  for (const Case& c : cases) {
    for (bool rows : {false, true}) {
      std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + (rows ? " rows" : " columns");
      EXPECT_LT(worst_size_error(SCALE_SHARP, c.width, c.height, rows), 0.17) << what;
      double nearest = worst_size_error(SCALE_NEAREST, c.width, c.height, rows);
      if (rows ? c.whole_rows : c.whole_columns)
        EXPECT_EQ(nearest, 0.0) << what;
      else
        EXPECT_GE(nearest, 0.5) << what;
    }
  }
}

TEST(Scale, NearestGivesWholeOutputPixelsOfUnevenCount) {
  std::vector<double> cover = coverage(SCALE_NEAREST, 960, 720, true);
  int threes = 0, fours = 0;
  for (double c : cover) {
    threes += c == 3.0;
    fours += c == 4.0;
  }
  // 3.6 rows a page row: as 3 and 4 whole rows, 2 of every 5 rows 3.
  EXPECT_EQ(threes + fours, 200);
  EXPECT_EQ(threes, 80);
}

TEST(Scale, ASizeOfWholeMultiplesIsTheSameBothWays) {
  std::vector<uint8_t> page(64000), dac(768);
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 7 + i / 320);
  for (size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(i % 64);
  for (int factor : {1, 2, 3, 4}) {
    int w = 320 * factor, h = 200 * factor;
    std::vector<uint8_t> sharp(static_cast<size_t>(w) * h * 3), nearest(sharp.size());
    page_to_rgb_scaled(page.data(), dac.data(), w, h, SCALE_SHARP, sharp.data());
    page_to_rgb_scaled(page.data(), dac.data(), w, h, SCALE_NEAREST, nearest.data());
    EXPECT_EQ(sharp, nearest) << factor;
  }
}

TEST(Screenshot, ANumberTakenByAnythingIsSkipped) {
  std::string dir = testing::make_temp_dir("shotdir");
  std::string victim = testing::make_temp_dir("shotdir-victim") + "/target.png";
  // 1: a dangling link; 2: a folder; 3: the small name only; 4: a link to a file.
  fs::create_symlink(victim, dir + "/vexil-0001.png");
  fs::create_directory(dir + "/vexil-0002.png");
  std::ofstream(dir + "/vexil-0003-320x200.png") << "someone else's";
  std::ofstream(dir + "/kept") << "kept";
  fs::create_symlink(dir + "/kept", dir + "/vexil-0004-320x200.png");
  std::vector<uint8_t> page = stripes(true), dac = white_dac();
  std::string path = save_screenshot(page.data(), dac.data(), dir.c_str(), SCALE_SHARP);
  EXPECT_EQ(path, dir + "/vexil-0005.png");
  EXPECT_EQ(screenshot_small_name(path), dir + "/vexil-0005-320x200.png");
  EXPECT_TRUE(fs::is_regular_file(dir + "/vexil-0005-320x200.png"));
  EXPECT_FALSE(fs::exists(victim));
  std::ifstream kept(dir + "/kept");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "kept");
}

TEST(Screenshot, NoFolderMeansTheCurrentOne) {
  std::string dir = testing::make_temp_dir("shotdir-cwd");
  std::string was = fs::current_path().string();
  fs::current_path(dir);
  std::vector<uint8_t> page = stripes(false), dac = white_dac();
  std::string path = save_screenshot(page.data(), dac.data(), nullptr, SCALE_NEAREST);
  fs::current_path(was);
  EXPECT_EQ(path, "vexil-0001.png");
  EXPECT_TRUE(fs::is_regular_file(dir + "/vexil-0001.png"));
  EXPECT_TRUE(fs::is_regular_file(dir + "/vexil-0001-320x200.png"));
}

}  // namespace
}  // namespace vexil
