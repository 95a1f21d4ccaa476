// The layers of src/ depend one way: a file includes its own folder and the layers its row names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// "name:below,below name:..." as the build's layer rows give them.
std::map<std::string, std::set<std::string>> parse_rows(const std::string& rows) {
  std::map<std::string, std::set<std::string>> layers;
  std::istringstream in(rows);
  std::string row;
  while (in >> row) {
    size_t colon = row.find(':');
    // The entry is made even when no names follow the colon, so "common:" gives a layer with an
    // empty set. That differs from a layer with no row at all, which layer_faults reports.
    std::set<std::string>& uses = layers[row.substr(0, colon)];
    // Without a colon, npos + 1 would wrap to 0 and the layer's own name would be read as one it
    // uses, hence the empty string.
    std::istringstream below(colon == std::string::npos ? "" : row.substr(colon + 1));
    std::string name;
    while (std::getline(below, name, ','))
      if (!name.empty()) uses.insert(name);
  }
  return layers;
}

// The folder of a line's `#include "folder/..."`, empty for any other line.
std::string included_folder(const std::string& line) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return "";
  // Blanks are skipped on both sides of the '#', so an indented "  #  include" counts as well.
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return "";
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || line[at] != '"') return "";
  const size_t slash = line.find('/', at + 1);
  const size_t quote = line.find('"', at + 1);
  // A slash past the closing quote belongs to something else: in `#include "a.h" // x/y` no folder
  // is named.
  if (slash == std::string::npos || slash > quote) return "";
  const std::string folder = line.substr(at + 1, slash - at - 1);
  // Only lower-case letters and '_' make a layer name, so "SDL2/SDL.h" yields an empty string and
  // is not checked.
  for (char c : folder)
    if (!(c >= 'a' && c <= 'z') && c != '_') return "";
  return folder;
}

// Every include of a folder of `src` that the including file's row does not
// name, and every folder that has no row, as "file:line: text".
std::vector<std::string> layer_faults(const fs::path& src,
                                      const std::map<std::string, std::set<std::string>>& layers) {
  std::vector<std::string> faults;
  for (const fs::directory_entry& dir : fs::directory_iterator(src)) {
    if (!dir.is_directory()) continue;
    const std::string layer = dir.path().filename().string();
    auto row = layers.find(layer);
    // One fault stands for the whole folder; its files are not read, since there is no row to
    // check them against.
    if (row == layers.end()) {
      faults.push_back(layer + "/: a folder with no layer row");
      continue;
    }
    // Files in nested folders are held to the row of the top folder they lie under.
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(dir.path())) {
      if (!file.is_regular_file()) continue;
      std::ifstream in(file.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        const std::string target = included_folder(line);
        if (target.empty()) continue;
        // Rows are not followed further: if show names render and render names common, show must
        // still name common to include it.
        if (target == layer || row->second.count(target) != 0) continue;
        faults.push_back(fs::relative(file.path(), src).string() + ":" + std::to_string(number) +
                         ": " + line);
      }
    }
  }
  return faults;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(Layers, EveryIncludeOfSrcFollowsTheLayerRows) {
  const auto layers = parse_rows(VEXIL_LAYER_ROWS);
  // An empty map would make the at() below throw, so the test stops here with a message.
  ASSERT_GE(layers.size(), 2u) << "no layer rows from the build";
  // The bottom of the house uses nothing: the rows are a real order.
  ASSERT_TRUE(layers.at("common").empty());
  const std::vector<std::string> faults = layer_faults(fs::path(VEXIL_SOURCE_DIR) / "src", layers);
  EXPECT_TRUE(faults.empty()) << "includes that run against the layers:\n" << joined(faults);
}

TEST(Layers, AnIncludeUpTheLayersOrIntoASiblingIsFound) {
  // The process id keeps test processes that run at the same time out of each other's tree.
  const fs::path root = fs::temp_directory_path() / ("vexil-layers-" + std::to_string(::getpid()));
  fs::remove_all(root);
  struct File {
    const char* path;
    const char* text;
  } files[] = {
      {"common/a.h", "#include \"common/b.h\"\n"},
      {"common/b.h", "// nothing\n"},
      {"render/r.cpp", "#include \"common/a.h\"\n  #include \"display/d.h\"\n"},
      {"display/d.h", "#include \"common/a.h\"\n"},
      {"show/s.cpp", "#include \"render/r.h\"\n#include \"display/d.h\"\n"},
      {"common/up.cpp", "#include <cstdio>\n\n#include \"show/s.h\"\n"},
  };
  // Includes are checked as text only, so render/r.h and show/s.h need not exist.
  for (const File& f : files) {
    fs::create_directories((root / f.path).parent_path());
    std::ofstream(root / f.path) << f.text;
  }
  // render and display both stand on common but do not name each other, which makes them siblings.
  const auto layers = parse_rows("common: render:common display:common show:render,display,common");
  std::vector<std::string> faults = layer_faults(root, layers);
  // Directory iteration has no fixed order, so the faults are sorted before the comparison.
  std::sort(faults.begin(), faults.end());
  const std::vector<std::string> expected = {
      "common/up.cpp:3: #include \"show/s.h\"",
      "render/r.cpp:2:   #include \"display/d.h\"",
  };
  EXPECT_EQ(faults, expected);
  fs::create_directories(root / "extra");
  // The two faults from above remain, and the empty folder adds the third.
  EXPECT_EQ(layer_faults(root, layers).size(), 3u) << "a folder without a row is a fault";
  fs::remove_all(root);
}

}  // namespace
