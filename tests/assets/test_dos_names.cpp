// DOS names under the data directory: backslashes, case folding, names kept inside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/files.h"
#include "support/paths.h"

namespace vexil {
namespace {

// Checks how DOS-style names become paths under the data directory. A temporary tree is built with
// touch, resolve_data_path is run over a table of names and expected paths, and open_data_file is
// tried on one name that resolves and one that is refused. An empty expected path means the name
// is refused, as happens when it climbs out with ".." or starts at the root.
void touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(DataFiles, DosNamesMapOntoTheDataDirectory) {
  std::string dir = testing::make_temp_dir("files");
  std::filesystem::create_directories(dir + "/images");
  std::filesystem::create_directories(dir + "/Meshes");
  touch(dir + "/images/cred00.gif");
  touch(dir + "/Meshes/Star.qvr");
  // Differs from the file above in case alone, so the tree needs a case-sensitive file system; it
  // shows that an exact match is preferred to a folded one.
  touch(dir + "/Meshes/star.QVR");
  touch(dir + "/groove.xm");
  set_data_dir(dir.c_str());
  struct Case {
    const char* dos;
    std::string expected;  // empty: refused
  } cases[] = {
      {"images\\cred00.gif", dir + "/images/cred00.gif"},
      {"IMAGES\\CRED00.GIF", dir + "/images/cred00.gif"},
      {"images/cred00.gif", dir + "/images/cred00.gif"},
      {"meshes\\Star.qvr", dir + "/Meshes/Star.qvr"},   // the exact spelling wins
      {"meshes\\star.QVR", dir + "/Meshes/star.QVR"},
      {"groove.xm", dir + "/groove.xm"},
      {".\\groove.xm", dir + "/groove.xm"},
      {"images\\missing.gif", dir + "/images/missing.gif"},  // kept, for files to be made
      {"qvrender.log", dir + "/qvrender.log"},
      {"..\\etc\\passwd", ""},
      {"images\\..\\..\\x", ""},
      {"\\etc\\passwd", ""},
      {"/etc/passwd", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_data_path(c.dos), c.expected) << c.dos;
  FILE* f = open_data_file("IMAGES\\Cred00.Gif", "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(open_data_file("..\\x", "rb"), nullptr);
  // The data directory is global, so it is set back for later tests.
  set_data_dir(".");
}

}  // namespace
}  // namespace vexil
