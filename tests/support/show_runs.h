// Whole-show runs of the data pack as child processes, started side by side, and their traces read back.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>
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

// The key of the shared run: the size and time of the program and of every
// file of the pack.
inline uint64_t shared_run_key() {
  namespace fs = std::filesystem;
  auto stamp = [](const std::string& path) {
    struct stat st = {};
    if (stat(path.c_str(), &st) != 0) return std::string("-");
    return std::to_string(st.st_size) + "." + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
  };
  std::string key = stamp(vexil_binary());
  std::vector<std::string> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(pack_dir()))
    if (e.is_regular_file()) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) key += " " + f + " " + stamp(f);
  uint64_t h = 1469598103934665603ull;  // FNV-1a of the key
  for (char c : key) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return h;
}

// The saved scene states the shared run leaves: its XDG_CACHE_HOME.
inline std::string shared_state_cache() {
  char name[64];
  std::snprintf(name, sizeof name, "/test-cache/states-%016llx", static_cast<unsigned long long>(shared_run_key()));
  return build_dir() + name;
}

// The trace of one whole headless run of the pack, made once and shared by
// every test that needs it (each CTest test is a process of its own): kept
// under the build tree, named after the size and time of the program and of
// every file of the pack, so a new build or pack makes it again. A lock
// lets one test make it while the others wait. The run also leaves
// every scene's saved state in shared_state_cache(). Empty when the run fails.
inline std::string shared_show_trace() {
  namespace fs = std::filesystem;
  const uint64_t h = shared_run_key();
  std::string dir = build_dir() + "/test-cache";
  fs::create_directories(dir);
  char name[64];
  std::snprintf(name, sizeof name, "/show-trace-%016llx.jsonl", static_cast<unsigned long long>(h));
  std::string path = dir + name;
  const std::string states = shared_state_cache();
  int lock = open((dir + "/show-trace.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (lock >= 0) flock(lock, LOCK_EX);
  struct stat st = {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !fs::is_directory(states)) {
    // The traces and states of earlier builds or packs go.
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
      const std::string file = e.path().filename().string();
      if (file.rfind("show-trace-", 0) == 0 || file.rfind("states-", 0) == 0) fs::remove_all(e.path(), ec);
    }
    std::string part = path + ".part" + std::to_string(getpid());
    RunResult r = run_program({vexil_binary(), "-data", pack_dir(), "-headless", "-trace", part}, "",
                              {"XDG_CACHE_HOME=" + states, "VEXIL_STATE_CACHE=on"}, WHOLE_SHOW_TIMEOUT_S);
    if (r.code == 0)
      fs::rename(part, path, ec);
    else
      fs::remove(part, ec);
  }
  if (lock >= 0) close(lock);  // also lets the lock go
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : std::string();
}

// The environment of a run with saved scene states in `cache` (its XDG_CACHE_HOME).
inline std::vector<std::string> state_cache_env(const std::string& cache) {
  return {"XDG_CACHE_HOME=" + cache, "VEXIL_STATE_CACHE=on"};
}

// The file of `scene`'s saved state in `cache`, named after `owner` ("" for
// the show, "review-" for the review); "" when there is none.
inline std::string saved_state_file(const std::string& cache, int scene, const char* owner = "") {
  namespace fs = std::filesystem;
  char prefix[48];
  std::snprintf(prefix, sizeof prefix, "%sscene-%02d-", owner, scene);
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(cache + "/vexil", ec))
    if (e.path().filename().string().rfind(prefix, 0) == 0 && e.path().extension() == ".state")
      return e.path().string();
  return "";
}

// `cache` filled with every scene's state of the show: the shared run's,
// else one whole run made here. False when that run fails.
inline bool fill_state_cache(const std::string& cache, int scenes) {
  namespace fs = std::filesystem;
  fs::create_directories(cache);
  std::error_code ec;
  fs::copy(shared_state_cache(), cache, fs::copy_options::recursive, ec);
  for (int n = 1; n <= scenes; ++n) {
    if (!saved_state_file(cache, n).empty()) continue;
    RunResult r = run_program({vexil_binary(), "-data", pack_dir(), "-headless"}, "", state_cache_env(cache),
                              WHOLE_SHOW_TIMEOUT_S);
    return r.code == 0;
  }
  return true;
}

// A fresh copy of the cache `from` at `to`, for a case that changes it.
inline std::string copy_state_cache(const std::string& from, const std::string& to) {
  std::filesystem::remove_all(to);
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
  return to;
}

// Flips the byte `from_end` bytes before the end of `path`.
inline void flip_byte_from_end(const std::string& path, long from_end) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekg(-from_end, std::ios::end);
  char c = 0;
  f.read(&c, 1);
  c = static_cast<char>(~c);
  f.seekp(-from_end, std::ios::end);
  f.write(&c, 1);
}

// `argv` with its standard error read too, after its output in one stream.
inline RunResult run_with_stderr(std::vector<std::string> argv, const std::vector<std::string>& env) {
  argv.insert(argv.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"});
  return run_program(argv, "", env, WHOLE_SHOW_TIMEOUT_S);
}

inline bool have_tool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs the shell `script` under a virtual X server of its own (xvfb-run),
// at most `timeout_s`; returns what it wrote to stdout and stderr.
inline std::string run_under_virtual_x(const std::string& script, int timeout_s = 600) {
  std::string escaped;
  for (char c : script) {
    if (c == '"' || c == '$' || c == '\\' || c == '`') escaped += '\\';
    escaped += c;
  }
  std::string command = "timeout " + std::to_string(timeout_s) +
                        " xvfb-run -a -s '-screen 0 1280x1024x24' sh -c \"" + escaped + "\" 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return "popen failed";
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  pclose(p);
  return out;
}

// The index of the first line of `scene`, or -1.
inline int first_line_of_scene(const std::vector<TraceLine>& trace, int scene) {
  for (size_t i = 0; i < trace.size(); ++i)
    if (trace[i].scene == scene) return static_cast<int>(i);
  return -1;
}

}  // namespace vexil::testing
