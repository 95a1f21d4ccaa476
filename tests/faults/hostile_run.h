// The show as a child process under hostile conditions: its own process group, stdout and stderr kept, a hard time bound.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/paths.h"

namespace vexil::testing {

struct HostileRun {
  int code = -1;  // exit code; -1 when it died of a signal or was killed at the bound
  bool timed_out = false;
  double seconds = 0;
  std::string out, err;
};

enum StdoutKind { STDOUT_FILE, STDOUT_CLOSED, STDOUT_UNREAD_PIPE };

struct HostileOptions {
  std::vector<std::string> env;  // "NAME=value", added to the child's environment
  double bound_s = 60;           // the child's whole process group is killed after this
  StdoutKind stdout_kind = STDOUT_FILE;
  // Called every 50 ms while the child runs, with the seconds since the
  // start, its stdout so far (none for a pipe) and the bytes waiting in
  // the pipe nobody reads; may signal the child.
  std::function<void(pid_t, double, const std::string&, int)> while_running;
  bool as_nobody = false;  // the child runs as user and group 65534
};

inline HostileOptions bounded(double seconds) {
  HostileOptions options;
  options.bound_s = seconds;
  return options;
}

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Runs build/vexil with `args`; stdin is /dev/null.
inline HostileRun run_hostile(const std::vector<std::string>& args, const HostileOptions& options = {}) {
  HostileRun result;
  std::string dir = make_temp_dir("hostile_io");
  std::string out_path = dir + "/stdout", err_path = dir + "/stderr";
  int unread[2] = {-1, -1};
  if (options.stdout_kind == STDOUT_UNREAD_PIPE && pipe(unread) != 0) return result;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(err, 2);
    if (options.stdout_kind == STDOUT_FILE) dup2(out, 1);
    if (options.stdout_kind == STDOUT_UNREAD_PIPE) dup2(unread[1], 1);
    for (int fd = 3; fd < 64; ++fd) close(fd);
    if (options.stdout_kind == STDOUT_CLOSED) close(1);
    if (options.as_nobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
    for (const std::string& e : options.env) putenv(const_cast<char*>(e.c_str()));
    std::vector<std::string> argv = {vexil_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
  }
  setpgid(pid, pid);
  if (unread[1] >= 0) close(unread[1]);
  int status = 0;
  for (;;) {
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (t > options.bound_s) {
      result.timed_out = true;
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    if (options.while_running) {
      int queued = 0;
      if (unread[0] >= 0) ioctl(unread[0], FIONREAD, &queued);
      options.while_running(pid, t, options.stdout_kind == STDOUT_FILE ? slurp(out_path) : std::string(), queued);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (unread[0] >= 0) close(unread[0]);
  if (!result.timed_out && WIFEXITED(status)) result.code = WEXITSTATUS(status);
  result.out = slurp(out_path);
  result.err = slurp(err_path);
  return result;
}

// A data pack of the build's own pictures, meshes and tables, and the song
// given (a file to copy), in a fresh folder.
inline std::string hostile_pack(const char* tag, const std::string& song = "") {
  namespace fs = std::filesystem;
  std::string dir = make_temp_dir(tag);
  for (const char* sub : {"images", "meshes", "chunks"})
    fs::copy(pack_dir() + "/" + sub, dir + "/" + sub, fs::copy_options::recursive);
  fs::copy_file(song.empty() ? pack_dir() + "/groove.xm" : song, dir + "/groove.xm");
  return dir;
}

inline bool ends_with_text(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

inline bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

}  // namespace vexil::testing
