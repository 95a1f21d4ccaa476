// The X connection dying under a live run: the abort lines and a distinct exit code, not Xlib's own exit.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "faults/hostile_run.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// An X server of the test's own, killed by the test or at the end.
struct DyingDisplay {
  pid_t pid = -1;
  std::string name;
  // The server picks a free display number itself and writes it to a pipe:
  // runs in parallel never share one.
  bool start() {
    int numbers[2];
    if (pipe(numbers) != 0) return false;
    pid = fork();
    if (pid == 0) {
      close(numbers[0]);
      int null_fd = open("/dev/null", O_WRONLY);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      std::string fd = std::to_string(numbers[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             nullptr);
      _exit(127);
    }
    close(numbers[1]);
    std::string text;
    pollfd p = {numbers[0], POLLIN, 0};
    char buf[32];
    while (text.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
      ssize_t n = read(numbers[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    close(numbers[0]);
    if (text.find('\n') == std::string::npos) {
      kill_now();
      return false;
    }
    name = ":" + text.substr(0, text.find('\n'));
    return true;
  }
  void kill_now() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~DyingDisplay() { kill_now(); }
};

struct DisplayLoss {
  const char* tag;
  bool kill_server;   // else the window is destroyed by another client
  const char* message;
};

void PrintTo(const DisplayLoss& c, std::ostream* os) { *os << c.tag; }

class HostileDisplay : public ::testing::TestWithParam<DisplayLoss> {};

TEST_P(HostileDisplay, TakesTheEscPathsEndWithExitCodeThree) {
  DisplayLoss c = GetParam();
  if (!have("Xvfb") || (!c.kill_server && !have("xdotool"))) GTEST_SKIP() << "Xvfb or xdotool missing";
  DyingDisplay display;
  ASSERT_TRUE(display.start()) << "Xvfb did not start";
  HostileOptions options;
  options.env = {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"};
  options.bound_s = 90;
  double killed = -1, started = -1;
  // Live once start-up has printed its last dots; the window is open then.
  options.while_running = [&](pid_t, double t, const std::string& out, int) {
    size_t at = out.find("Initializing qvRender");
    if (started < 0 && at != std::string::npos && out.find(".ok", at) != std::string::npos) started = t;
    if (killed < 0 && started >= 0 && t > started + 1.5) {
      if (c.kill_server)
        display.kill_now();
      else
        std::system(("DISPLAY=" + display.name +
                     " timeout 20 sh -c 'xdotool windowclose $(xdotool search --sync --name \"^vexil( |$)\" | head -n 1)'")
                        .c_str());
      killed = t;
    }
  };
  HostileRun run = run_hostile({"-data", pack_dir(), "-nosound"}, options);
  ASSERT_FALSE(run.timed_out);
  ASSERT_GT(killed, 0) << run.out << run.err;
  EXPECT_LT(run.seconds - killed, 10.0);
  EXPECT_EQ(run.code, 3) << run.err;
  EXPECT_TRUE(contains(run.err, c.message)) << run.err;
  EXPECT_TRUE(ends_with_text(run.out, "> [esc pressed]: aborted by user\r\n")) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Losses, HostileDisplay,
                         ::testing::Values(DisplayLoss{"server killed", true, "the connection to the display was lost"},
                                           DisplayLoss{"window destroyed", false, "the window was lost"}));

}  // namespace
}  // namespace vexil::testing
