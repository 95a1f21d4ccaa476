// Stop signals at every moment of the show on a terminal, and standard output that goes away.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "assets/xm_writer.h"
#include "support/paths.h"
#include "support/show_process.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Positions 0 to 38 as quick as the quick song; position 39 jumps back to
// its own start at row 16, so the closing scene's last picture, which waits
// for row 32 of position 39, stays on the screen until the show is stopped.
std::vector<uint8_t> endless_closing_song() {
  using namespace vexil::tools;
  XmSong song;
  song.channels = 2;
  song.speed = 1;
  song.bpm = 255;
  XmPattern loop = xm_pattern(64, 2);
  xm_cell(&loop, 2, 16, 0)->effect = 0x0B;
  xm_cell(&loop, 2, 16, 0)->param = 39;
  song.patterns = {xm_pattern(64, 2), loop};
  song.orders.assign(39, 0);
  song.orders.push_back(1);
  std::vector<uint8_t> bytes;
  xm_write(&song, &bytes);
  return bytes;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The pack's pictures, meshes and tables (hard links) with a song of our own.
std::string fixture(const char* tag, const std::vector<uint8_t>& song) {
  std::string dir = make_temp_dir(tag);
  for (const char* sub : {"images", "meshes", "chunks"}) {
    fs::create_directories(dir + "/" + sub);
    for (const fs::directory_entry& e : fs::directory_iterator(pack_dir() + "/" + sub)) {
      std::error_code ec;
      fs::create_hard_link(e.path(), dir + "/" + sub + "/" + e.path().filename().string(), ec);
      if (ec) fs::copy_file(e.path(), dir + "/" + sub + "/" + e.path().filename().string());
    }
  }
  write_file(dir + "/groove.xm", song);
  return dir;
}

enum Moment { DURING_STARTUP, IN_A_SCENE, IN_THE_CLOSING_SCENE };
const char* const MOMENT_NAMES[] = {"during start-up", "in scene 2", "in the closing scene"};

struct TerminalRun {
  std::string out;       // as the terminal received it
  int code = -1;         // -1: died of a signal or timed out
  bool sent = false;     // the signal went out at its moment
  bool quiet_before = false;  // echo and canonical input were off when it went (the hook was in)
  bool restored = false;      // both back on after the exit
  bool timed_out = false;
};

// The show on a terminal of its own (a pseudo-terminal whose foreground it
// is), with `sig` sent at `moment`: when the start-up prints its movie
// heading, when scene 2 opens its first picture, or when the closing scene
// opens its last end picture.
TerminalRun run_on_terminal(const std::string& dir, const std::vector<std::string>& args, Moment moment,
                            int sig, const std::vector<std::string>& env) {
  TerminalRun r;
  int watch = inotify_init1(IN_NONBLOCK);
  inotify_add_watch(watch, (dir + "/images").c_str(), IN_OPEN);
  const char* trigger_file = moment == IN_A_SCENE ? "dravopt.gif" : "end3.gif";
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    int null_err = open("/dev/null", O_WRONLY);
    dup2(null_err, 2);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    std::string bin = vexil_binary();
    argv.push_back(const_cast<char*>(bin.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  auto start = Clock::now();
  bool exited = false;
  int status = 0;
  while (!exited) {
    if (std::chrono::duration<double>(Clock::now() - start).count() > 120) {
      r.timed_out = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    pollfd fds[2] = {{master, POLLIN, 0}, {watch, POLLIN, 0}};
    poll(fds, 2, 20);
    char buf[4096];
    if (fds[0].revents & POLLIN) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) r.out.append(buf, static_cast<size_t>(n));
    }
    bool due = false;
    if (moment == DURING_STARTUP) due = r.out.find("> Loading movies") != std::string::npos;
    ssize_t n = read(watch, buf, sizeof buf);
    for (ssize_t at = 0; n > 0 && at < n;) {
      const inotify_event* e = reinterpret_cast<const inotify_event*>(buf + at);
      if (moment != DURING_STARTUP && e->len > 0 && std::strcmp(e->name, trigger_file) == 0) due = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
    if (due && !r.sent) {
      termios t;
      if (tcgetattr(master, &t) == 0) r.quiet_before = (t.c_lflag & (ECHO | ICANON)) == 0;
      kill(pid, sig);
      r.sent = true;
    }
    if (waitpid(pid, &status, WNOHANG) == pid) exited = true;
  }
  // What is left on the terminal, then its state after the show.
  for (;;) {
    char buf[4096];
    pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) break;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    r.out.append(buf, static_cast<size_t>(n));
  }
  termios t;
  if (tcgetattr(master, &t) == 0) r.restored = (t.c_lflag & ECHO) != 0 && (t.c_lflag & ICANON) != 0;
  close(master);
  close(watch);
  if (!r.timed_out && WIFEXITED(status)) r.code = WEXITSTATUS(status);
  return r;
}

// The terminal turns each "\n" into "\r\n": the show's "\r\n" arrives as "\r\r\n".
std::string as_sent(std::string s) {
  std::string plain;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 3, "\r\r\n") == 0) continue;
    plain += s[i];
  }
  return plain;
}

bool pack_ready() { return pack_has_pictures_and_meshes(); }

// Every stop signal at every moment, on the window with SDL's dummy video and
// audio drivers: the real clock and a real audio device. Each run ends in the
// Esc path with exit code 0, and leaves the terminal as it found it.
TEST(FaultsSignals, EveryStopSignalAtEveryMomentTakesTheEscPathAndRestoresTheTerminal) {
  if (!pack_ready()) GTEST_SKIP() << "the data pack in " << pack_dir() << " is not made yet";
  struct Case {
    Moment moment;
    int sig;
  };
  std::vector<Case> cases;
  for (Moment m : {DURING_STARTUP, IN_A_SCENE, IN_THE_CLOSING_SCENE})
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) cases.push_back({m, sig});
  std::string dir = fixture("signals", endless_closing_song());
  std::vector<TerminalRun> runs(cases.size());
  std::vector<std::thread> threads;
  // The nine runs at once: the closing scene comes after some 25 s of song.
  for (size_t i = 0; i < cases.size(); ++i)
    threads.emplace_back([&, i] {
      runs[i] = run_on_terminal(dir, {"-data", dir}, cases[i].moment, cases[i].sig,
                                {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < cases.size(); ++i) {
    const TerminalRun& r = runs[i];
    std::string what = std::string(strsignal(cases[i].sig)) + " " + MOMENT_NAMES[cases[i].moment];
    std::string out = as_sent(r.out);
    EXPECT_TRUE(r.sent) << what << ": its moment never came\n" << out;
    EXPECT_FALSE(r.timed_out) << what;
    EXPECT_EQ(r.code, 0) << what;
    EXPECT_TRUE(ends_with(out, abort_lines())) << what << "\n" << out;
    EXPECT_EQ(out.find("> Fatal"), std::string::npos) << what;
    EXPECT_TRUE(r.restored) << what << ": echo or line input left off";
    // Once the keyboard was hooked the terminal was quiet: the test sees the change.
    if (cases[i].moment != DURING_STARTUP) {
      EXPECT_TRUE(r.quiet_before) << what;
    }
  }
}

// Standard output closed under the show: no SIGPIPE death, no crash, the
// same exit code as with a reader.
TEST(FaultsSignals, StandardOutputThatGoesAwayDoesNotStopTheShow) {
  if (!pack_ready()) GTEST_SKIP() << "the data pack in " << pack_dir() << " is not made yet";
  std::string dir = fixture("pipe", quick_song());
  std::string broken = fixture("pipe-fatal", quick_song());
  fs::remove(broken + "/meshes/Star.qvr");
  enum Way { CLOSED_AT_ONCE, CLOSED_AFTER_THE_BANNER, NO_STDOUT };
  struct Case {
    Way way;
    const std::string* data;
    int code;
  };
  const Case cases[] = {{CLOSED_AT_ONCE, &dir, 0}, {CLOSED_AFTER_THE_BANNER, &dir, 0}, {NO_STDOUT, &dir, 0},
                        {CLOSED_AT_ONCE, &broken, 1}, {CLOSED_AFTER_THE_BANNER, &broken, 1}};
  for (const Case& c : cases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string err_path = make_temp_dir("pipe-err") + "/stderr";
    pid_t pid = fork();
    if (pid == 0) {
      int null_in = open("/dev/null", O_RDONLY);
      int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null_in, 0);
      dup2(err, 2);
      if (c.way == NO_STDOUT)
        close(1);
      else
        dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      std::string bin = vexil_binary();
      execl(bin.c_str(), bin.c_str(), "-headless", "-data", c.data->c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (c.way == CLOSED_AFTER_THE_BANNER) {
      std::string got;
      char buf[256];
      while (got.find("please read") == std::string::npos) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
      }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string err;
    if (FILE* f = std::fopen(err_path.c_str(), "rb")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) err.append(buf, n);
      std::fclose(f);
    }
    ASSERT_TRUE(WIFEXITED(status)) << "way " << c.way << ": died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.code) << "way " << c.way;
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace vexil::testing
