// Child processes for the install tests: stdout and stderr apart, an exit code, a time limit.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/paths.h"

namespace vexil::testing {

struct Ran {
  std::string out, err;
  int code = -1;  // -1: killed by a signal or by the time limit
  bool timed_out = false;
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs argv (argv[0] a path, or a name looked up in PATH) in cwd (when not
// empty) with `env` entries set ("NAME=value"; "NAME=" empties one), stdin
// from /dev/null; both outputs go to files under the build tree, read back.
inline Ran run_captured(const std::vector<std::string>& argv, const std::string& cwd = "",
                        const std::vector<std::string>& env = {}, double timeout_s = 120) {
  std::string dir = make_temp_dir("run");
  std::string out_path = dir + "/out", err_path = dir + "/err";
  Ran ran;
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  auto start = std::chrono::steady_clock::now();
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > timeout_s) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ran.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!ran.timed_out && WIFEXITED(status)) ran.code = WEXITSTATUS(status);
  ran.out = slurp(out_path);
  ran.err = slurp(err_path);
  return ran;
}

}  // namespace vexil::testing
