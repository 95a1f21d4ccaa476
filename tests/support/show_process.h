// The show as a child process (its stdout bytes, exit code, a way to signal it), and the texts of its ends.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/xm_writer.h"
#include "common/console.h"
#include "support/paths.h"

namespace vexil::testing {

// The title block of the banner and the ends: the title line, an empty line,
// the version and info lines, the contact line; with trailing_empty, one
// more empty line (the Esc path).
inline std::string title_block(bool trailing_empty) {
  std::string s = std::string(title_line()) + "\r\n\r\n> party version 1.0 [may14 1999]\r\n" +
                  "> please read vexil.nfo\r\n" + contact_line() + "\r\n";
  return trailing_empty ? s + "\r\n" : s;
}

// The original's help screen, as -h prints it after the banner.
inline const char* original_help() {
  return "\r\n> command line options:\r\n"
         " . -h      : this help screen\r\n"
         " . -nosound: silent mode\r\n"
         " . -log    : generate qvRender initalization log\r\n"
         " . -auto   : try autodetecting sound card [default]\r\n"
         " . -setup  : manual sound card setup\r\n";
}

inline std::string abort_lines() { return title_block(true) + "> [esc pressed]: aborted by user\r\n"; }

inline bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct RunResult {
  std::string out;   // everything written to stdout
  int code = -1;     // exit code, or -1 when it died of a signal or timed out
  bool timed_out = false;
  double seconds = 0;  // from start to exit
};

// Starts `argv` (argv[0] the program) with stdin from /dev/null, stderr to
// /dev/null, in `cwd` when given, with `env` entries added ("NAME=value").
// `on_output` is called with the output so far each time more arrives; it
// may send the child a signal through the pid given. The timeout only guards
// against a hang: a whole show under the sanitizers on a busy machine takes
// minutes.
inline RunResult run_program(const std::vector<std::string>& argv, const std::string& cwd = "",
                             const std::vector<std::string>& env = {}, double timeout_s = 900,
                             const std::function<void(pid_t, const std::string&)>& on_output = {}) {
  RunResult result;
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) return result;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null_in = open("/dev/null", O_RDONLY);
    int null_err = open("/dev/null", O_WRONLY);
    dup2(null_in, 0);
    dup2(pipe_fd[1], 1);
    dup2(null_err, 2);
    close(pipe_fd[0]);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipe_fd[1]);
  for (;;) {
    double left = timeout_s - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (left <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p = {pipe_fd[0], POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left * 1000) + 1);
    if (ready <= 0) continue;
    char buf[4096];
    ssize_t n = read(pipe_fd[0], buf, sizeof buf);
    if (n <= 0) break;
    result.out.append(buf, static_cast<size_t>(n));
    if (on_output) on_output(pid, result.out);
  }
  close(pipe_fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result.timed_out && WIFEXITED(status)) result.code = WEXITSTATUS(status);
  return result;
}

inline bool pack_has_pictures_and_meshes() {
  return std::filesystem::exists(pack_dir() + "/meshes") && std::filesystem::exists(pack_dir() + "/images") &&
         std::filesystem::exists(pack_dir() + "/chunks");
}

// The whole pack as the show plays it: song, pictures and meshes.
inline bool pack_is_whole() { return std::filesystem::exists(pack_dir() + "/groove.xm") && pack_has_pictures_and_meshes(); }

// A song that runs through positions 0 to 40 quickly: 64 rows at speed 1
// and 255 BPM (about 0.63 s a position), so every position and row a scene
// waits for comes, in about half a minute of show time.
inline std::vector<uint8_t> quick_song() {
  using namespace vexil::tools;
  XmSong song;
  song.channels = 2;
  song.speed = 1;
  song.bpm = 255;
  song.patterns = {xm_pattern(64, 2)};
  song.orders.assign(41, 0);
  std::vector<uint8_t> bytes;
  xm_write(&song, &bytes);
  return bytes;
}

// The pack's pictures, meshes and tables, with the pack's own song when it
// has one (or the quick song), or with a one-position song that never lets
// the first scene end (`endless`).
inline std::string show_fixture(const char* tag, bool endless) {
  std::string dir = make_temp_dir(tag);
  for (const char* sub : {"images", "meshes", "chunks"})
    std::filesystem::copy(pack_dir() + "/" + sub, dir + "/" + sub, std::filesystem::copy_options::recursive);
  if (endless) {
    std::filesystem::copy_file(testdata_dir() + "/xm/test_test.xm", dir + "/groove.xm");
  } else if (std::filesystem::exists(pack_dir() + "/groove.xm")) {
    std::filesystem::copy_file(pack_dir() + "/groove.xm", dir + "/groove.xm");
  } else {
    std::vector<uint8_t> bytes = quick_song();
    FILE* f = std::fopen((dir + "/groove.xm").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return dir;
}

}  // namespace vexil::testing
