// Where the tests find the sources, the build, the data pack and the public test files.
#pragma once

#include <string>

namespace vexil::testing {

std::string source_dir();    // the repository
std::string build_dir();     // the build tree (build/vexil, build/data)
std::string testdata_dir();  // the public test files beside the clone
std::string vexil_binary();  // build_dir() + "/vexil"
std::string pack_dir();      // build_dir() + "/data"

// A fresh empty directory under the build tree, unique per call.
std::string make_temp_dir(const char* tag);

}  // namespace vexil::testing
