// Whole-show runs of the data pack as child processes, started side by side, and their traces read back.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/paths.h"
#include "support/show_process.h"

namespace vexil::testing {

// A whole show takes seconds in a Release build and a minute or more under
// the sanitizers.
constexpr double WHOLE_SHOW_TIMEOUT_S = 1200;

// One line of a trace, as the show writes it.
struct TraceLine {
  int tick = 0, scene = 0;
  unsigned pos = 0, row = 0;
  std::string page, dac;
  std::string text;  // the whole line, without its line feed
};

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

inline std::vector<TraceLine> read_trace(const std::string& path) {
  std::vector<TraceLine> lines;
  std::ifstream in(path, std::ios::binary);
  std::string text;
  while (std::getline(in, text)) {
    TraceLine line;
    char page[17] = {0}, dac[17] = {0};
    if (std::sscanf(text.c_str(), "{\"tick\":%d,\"scene\":%d,\"pos\":%u,\"row\":%u,\"page\":\"%16[0-9a-f]\",\"dac\":\"%16[0-9a-f]\"",
                    &line.tick, &line.scene, &line.pos, &line.row, page, dac) != 6)
      continue;
    line.page = page;
    line.dac = dac;
    line.text = text;
    lines.push_back(line);
  }
  return lines;
}

// Runs every argument list (after the program) at once, each as
// `vexil -data PACK args...`, and waits for all of them.
inline std::vector<RunResult> run_shows_side_by_side(const std::vector<std::vector<std::string>>& runs,
                                                     const std::vector<std::string>& env = {}) {
  std::vector<RunResult> results(runs.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < runs.size(); ++i) {
    threads.emplace_back([&, i] {
      std::vector<std::string> argv = {vexil_binary(), "-data", pack_dir()};
      argv.insert(argv.end(), runs[i].begin(), runs[i].end());
      results[i] = run_program(argv, "", env, WHOLE_SHOW_TIMEOUT_S);
    });
  }
  for (std::thread& t : threads) t.join();
  return results;
}

// The index of the first line of `scene`, or -1.
inline int first_line_of_scene(const std::vector<TraceLine>& trace, int scene) {
  for (size_t i = 0; i < trace.size(); ++i)
    if (trace[i].scene == scene) return static_cast<int>(i);
  return -1;
}

}  // namespace vexil::testing
