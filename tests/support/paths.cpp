// Paths of the test environment, fixed when the build was configured.
#include "support/paths.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

namespace vexil::testing {

// Every path is built from three directories compiled in as macros, with the scratch directories
// under the build tree.
std::string source_dir() { return VEXIL_SOURCE_DIR; }
std::string build_dir() { return VEXIL_BUILD_DIR; }
std::string testdata_dir() { return VEXIL_TESTDATA_DIR; }
std::string vexil_binary() { return build_dir() + "/vexil"; }
std::string pack_dir() { return build_dir() + "/data"; }

std::string make_temp_dir(const char* tag) {
  static std::atomic<int> counter{0};
  std::string root = build_dir() + "/test-tmp";
  std::filesystem::create_directories(root);
  // The process id separates tests running at once and the counter separates calls within one:
  // tag-1234-0, then tag-1234-1.
  std::string dir = root + "/" + tag + "-" + std::to_string(getpid()) + "-" +
                    std::to_string(counter.fetch_add(1));
  // Process ids come round again, so a directory left by an earlier run is emptied.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace vexil::testing
