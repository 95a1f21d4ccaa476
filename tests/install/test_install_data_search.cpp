// Finding the data pack: the places in their order, what counts as a pack, and the line when none holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "install/install_run.h"
#include "show/data_search.h"
#include "support/paths.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;

// Checks the search for the data pack at two levels. The first tests call data_search_places and
// data_pack_present directly, for the order of the places and for what makes a folder a pack. The
// later ones start the real program through run_captured, from a folder without a pack and with
// the environment variables set for the case, and read from its music line and stderr which pack
// was taken. A missing pack shows as a file error on stdout, not in the exit code.
void touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(DataSearch, PlacesRunFromTheCurrentFolderToTheBuildTreeTheInstalledPackAndTheXdgFolders) {
  // The trailing slash of "/b/" is dropped, the relative and empty entries are skipped, and the
  // second "/a" adds nothing, so five entries give two places.
  std::vector<std::string> places = data_search_places("/opt/v/bin", "/a:/b/:relative::/a");
  std::vector<std::string> expected = {".", "/opt/v/bin/data", "/opt/v/share/vexil", "/a/vexil", "/b/vexil"};
  EXPECT_EQ(places, expected);
}

TEST(DataSearch, WithoutXdgDataDirsTheStandardFoldersAreSearched) {
  // The cast gives both list elements one type; a bare nullptr beside a string literal would not
  // compile.
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    std::vector<std::string> places = data_search_places("/usr/bin", unset);
    // /usr/share/vexil is both the installed pack's place beside /usr/bin and a standard folder;
    // it is listed once, at its earlier position.
    std::vector<std::string> expected = {".", "/usr/bin/data", "/usr/share/vexil", "/usr/local/share/vexil"};
    EXPECT_EQ(places, expected);
  }
}

TEST(DataSearch, APackIsTheSongAndThePicturesFolderInAnyCase) {
  std::string dir = make_temp_dir("pack");
  EXPECT_FALSE(data_pack_present(dir));
  touch(dir + "/GROOVE.XM");
  EXPECT_FALSE(data_pack_present(dir));
  touch(dir + "/images");  // a file of that name is not the folder
  EXPECT_FALSE(data_pack_present(dir));
  // Removed first, so that only one entry matches the folder's name when case is ignored.
  fs::remove(dir + "/images");
  fs::create_directory(dir + "/Images");
  EXPECT_TRUE(data_pack_present(dir));
  EXPECT_FALSE(data_pack_present(dir + "/missing"));
  EXPECT_TRUE(data_pack_present(pack_dir()));
}

// A copy of the show in a folder of its own, with no pack beside it.
std::string lone_binary() {
  // The build tree has a pack that the program finds from its own location, so a test without any
  // pack needs the binary elsewhere.
  std::string dir = make_temp_dir("lone");
  fs::copy_file(build_dir() + "/vexil", dir + "/vexil");
  return dir + "/vexil";
}

TEST(DataSearch, WhenNoPlaceHoldsThePackOneLineNamesThemAllAndStdoutIsUnchanged) {
  std::string show = lone_binary();
  std::string cwd = make_temp_dir("nopack");
  std::string bin_dir = fs::path(show).parent_path().string();
  // Both variables are set so that a pack named in the caller's environment or installed on this
  // machine cannot be found.
  Ran r = run_captured({show, "-headless"}, cwd, {"VEXIL_DATA=", "XDG_DATA_DIRS=/nonexistent-vexil-xdg"});
  EXPECT_EQ(r.code, 0);
  const std::string tail = " . loading music...file error\r\n";
  // The size test keeps the subtraction from wrapping on short output. Comparing the end shows
  // that nothing follows the music line.
  EXPECT_TRUE(r.out.size() > tail.size() && r.out.compare(r.out.size() - tail.size(), tail.size(), tail) == 0)
      << r.out;
  ASSERT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // The current folder must appear by its full path, not as the "." of the search list.
  for (const std::string& place : {cwd, bin_dir + "/data", std::string("/nonexistent-vexil-xdg/vexil"),
                                   std::string("-data DIR")})
    EXPECT_NE(r.err.find(place), std::string::npos) << place << " in " << r.err;
}

TEST(DataSearch, AFolderGivenWithoutThePackIsNamedAndNotSearchedPast) {
  std::string cwd = make_temp_dir("typo");
  // This binary would find the build tree's pack if it searched on, so the file error proves that
  // it stopped at the folder given.
  Ran given = run_captured({build_dir() + "/vexil", "-headless", "-data", "/typo-vexil"}, cwd, {"VEXIL_DATA="});
  EXPECT_EQ(given.code, 0);
  EXPECT_NE(given.out.find("loading music...file error\r\n"), std::string::npos) << given.out;
  EXPECT_NE(given.err.find("/typo-vexil"), std::string::npos) << given.err;
  EXPECT_NE(given.err.find("-data"), std::string::npos) << given.err;
  Ran env = run_captured({build_dir() + "/vexil", "-headless"}, cwd, {"VEXIL_DATA=/typo-vexil-env"});
  EXPECT_EQ(env.code, 0);
  EXPECT_NE(env.out.find("loading music...file error\r\n"), std::string::npos) << env.out;
  EXPECT_NE(env.err.find("/typo-vexil-env"), std::string::npos) << env.err;
  EXPECT_NE(env.err.find("VEXIL_DATA"), std::string::npos) << env.err;
}

TEST(DataSearch, TheBuildsShowFindsTheBuildTreesPackFromAnyFolderAndVexilDataWinsOverIt) {
  std::string cwd = make_temp_dir("anywhere");
  // The music line shows which pack was taken: the build's song loads, the
  // empty folder's does not.
  Ran found = run_captured({build_dir() + "/vexil", "-headless", "-scene", "14"}, cwd, {"VEXIL_DATA="}, 600);
  EXPECT_EQ(found.code, 0);
  EXPECT_NE(found.out.find(" . loading music...ok\r\n"), std::string::npos) << found.out;
  EXPECT_EQ(found.err.find("no data pack"), std::string::npos) << found.err;
  std::string empty = make_temp_dir("emptypack");
  // The folder exists but is empty, and it still wins over the complete pack that the run above
  // found.
  Ran env = run_captured({build_dir() + "/vexil", "-headless"}, cwd, {"VEXIL_DATA=" + empty});
  EXPECT_NE(env.out.find("loading music...file error\r\n"), std::string::npos) << env.out;
}

}  // namespace
}  // namespace vexil::testing
