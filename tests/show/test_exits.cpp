// The show's ways out, run as a child process: texts and exit codes of help, music errors, fatal, Esc and the end.
#include <SDL.h>
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"
#include "support/paths.h"
#include "support/show_process.h"
#include "vexil_version.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;

std::string banner() { return "\r\n" + title_block(false); }
std::string closing_lines() { return title_block(false); }

const char* const HELP = original_help();

const char* const MUSIC_OK = "ok\r\n . timer installed\r\n . setting up amplification...ok\r\n";

std::string player() { return std::string(sound_player_banner()) + "\r\n"; }

std::string fixture_with_song(const char* tag, const char* testdata_module) {
  std::string dir = make_temp_dir(tag);
  if (testdata_module != nullptr)
    fs::copy_file(testdata_dir() + "/xm/" + testdata_module, dir + "/groove.xm");
  return dir;
}

RunResult run_show_args(std::vector<std::string> args, const std::string& cwd = "",
                        const std::vector<std::string>& env = {}) {
  args.insert(args.begin(), vexil_binary());
  return run_program(args, cwd, env);
}

TEST(SpineExits, HelpScreensPrintTheBannerAndTheSwitchesAndExitZero) {
  struct Case {
    std::vector<std::string> args;
  };
  // -h anywhere wins, before any logging line or sound device; case is folded.
  const Case cases[] = {{{"-h"}}, {{"-log", "-h"}}, {{"-H"}}, {{"-nosound", "-setup", "-h", "-auto"}},
                        {{"-x", "-h"}}};
  for (const Case& c : cases) {
    RunResult r = run_show_args(c.args);
    EXPECT_EQ(r.code, 0) << c.args[0];
    EXPECT_EQ(r.out, banner() + HELP) << c.args[0];
  }
}

TEST(SpineExits, LongHelpAddsThePortOptionsAfterTheHelpScreen) {
  RunResult r = run_show_args({"--help"});
  EXPECT_EQ(r.code, 0);
  ASSERT_EQ(r.out.compare(0, banner().size() + std::strlen(HELP), banner() + HELP), 0) << r.out;
  std::string rest = r.out.substr(banner().size() + std::strlen(HELP));
  for (const char* option : {"--help", "--version", "-data DIR", "-fullscreen", "-headless", "Esc", "Alt+Enter"})
    EXPECT_NE(rest.find(option), std::string::npos) << option;
  EXPECT_TRUE(ends_with(rest, "\r\n"));
}

TEST(SpineExits, VersionPrintsOneLineWithTheLibrariesLoaded) {
  SDL_version sdl;
  SDL_GetVersion(&sdl);
  uint32_t openmpt = openmpt_get_library_version();
  std::string line = "vexil " VEXIL_VERSION " for Linux, SDL " + std::to_string(sdl.major) + "." +
                     std::to_string(sdl.minor) + "." + std::to_string(sdl.patch) + ", libopenmpt " +
                     std::to_string(openmpt >> 24) + "." + std::to_string((openmpt >> 16) & 0xFF) + "." +
                     std::to_string(openmpt & 0xFFFF) + "\n";
  // No banner before it, whatever else is asked; -h still wins.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"-headless", "-VERSION", "-x"}, {"--version", "-record"}}) {
    RunResult r = run_show_args(args);
    EXPECT_EQ(r.code, 0) << args[0];
    EXPECT_EQ(r.out, line) << args[0];
  }
  RunResult help = run_show_args({"--version", "-h"});
  EXPECT_EQ(help.out, banner() + HELP);
}

TEST(SpineExits, NoArgumentsPrintsTheHintAndAutodetects) {
  // No arguments: the window backend, run where no song is, with an audio
  // driver that does not exist, so the device is the silent one and the
  // run ends at the music file error before any window opens. VEXIL_DATA
  // names the empty folder, or the search would find the build's own pack.
  std::string dir = fixture_with_song("hint", nullptr);
  RunResult r = run_program({vexil_binary()}, dir, {"SDL_AUDIODRIVER=no-such-driver", "VEXIL_DATA=" + dir});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, banner() + "> try vexil -h for some help\r\n" + "\r\n> No sound autodetected\r\n" +
                       player() + " . loading music...file error\r\n");
}

TEST(SpineExits, MissingSongEndsBehindTheDotsWithExitZero) {
  struct Case {
    std::vector<std::string> mode;
    std::string device_text;
  };
  // The one switch (-x is ignored, and prints no hint) picks how the device
  // is opened; without a terminal the setup screen takes its defaults.
  const Case cases[] = {
      {{}, "\r\n> No sound autodetected\r\n"},
      {{"-x"}, "\r\n> No sound autodetected\r\n"},
      {{"-nosound"}, ""},
      {{"-setup"}, ""},
      {{"-nosound", "-auto"}, "\r\n> No sound autodetected\r\n"},
  };
  std::string dir = fixture_with_song("nosong", nullptr);
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-headless", "-data", dir};
    args.insert(args.end(), c.mode.begin(), c.mode.end());
    RunResult r = run_show_args(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, banner() + c.device_text + player() + " . loading music...file error\r\n")
        << args.size();
  }
}

TEST(SpineExits, ModulesThePlayerCannotLoadTakeTheMusicFileErrorPath) {
  for (const char* module : {"f_load_xm_invalid_instsize.xm", "f_load_xm_invalid_pattern_length.xm",
                             "f_load_xm_orders_mismatch.xm", "f_load_xm_zero_samples.xm",
                             "format_xm_pattrunc.xm"}) {
    std::string dir = fixture_with_song("badxm", module);
    RunResult r = run_show_args({"-headless", "-data", dir});
    EXPECT_EQ(r.code, 0) << module;
    EXPECT_EQ(r.out, banner() + "\r\n> No sound autodetected\r\n" + player() +
                         " . loading music...not a valid XM module\r\n")
        << module;
  }
}

TEST(SpineExits, ADataDirectoryArgumentIsNotReadAsASwitch) {
  // "-data=-h" names a directory called -h: no help screen. ("-data -h" is
  // a forgotten directory: the help screen, since -h wins.)
  std::string dir = fixture_with_song("dataarg", nullptr);
  RunResult r = run_program({vexil_binary(), "-headless", "-data=-h"}, dir);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, banner() + "\r\n> No sound autodetected\r\n" + player() +
                       " . loading music...file error\r\n");
}

TEST(SpineExits, TheSetupScreenAsksOnATerminal) {
  // On a terminal the setup screen lists the devices (only the silent one
  // without a window), the mixing rates and mono or stereo, and reads a choice
  // for each; then the start-up goes on as usual.
  std::string dir = make_temp_dir("setup");
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(vexil_binary().c_str(), vexil_binary().c_str(), "-headless", "-setup", "-data", dir.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string out;
  const char* answers[][2] = {{"device [1]: ", "1\n"}, {"rate [1]: ", "9\n"}, {"output [1]: ", "2\n"}};
  size_t next = 0;
  for (int waited = 0; waited < 200; ++waited) {
    pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[1024];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // the child has ended
    out.append(buf, static_cast<size_t>(n));
    if (next < 3 && out.find(answers[next][0]) != std::string::npos) {
      ASSERT_EQ(write(master, answers[next][1], 2), 2);
      ++next;
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  EXPECT_EQ(next, 3u) << out;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (const char* text : {"> sound setup", "1. No sound", "1. 44100 Hz", "2. mono", " . loading music...file error"})
    EXPECT_NE(out.find(text), std::string::npos) << text << " in " << out;
  EXPECT_EQ(out.find("autodetected"), std::string::npos);
}

TEST(SpineExits, AFailingLoaderEndsThroughTheFatalPathWithExitOne) {
  // A song but nothing else: the first mesh loader fails.
  std::string dir = fixture_with_song("fatal", "test_test.xm");
  RunResult r = run_show_args({"-headless", "-data", dir, "-log"});
  EXPECT_EQ(r.code, 1);
  std::string head = banner() + "\r\n> qvRender logging enabled\r\n" + "\r\n> No sound autodetected\r\n" +
                     player() + " . loading music..." + MUSIC_OK;
  EXPECT_EQ(r.out.compare(0, head.size(), head), 0) << r.out;
  EXPECT_TRUE(ends_with(r.out, "> Fatal: Error while initializing qvRender [00]\r\n\r\n")) << r.out;
}

// (Two runs giving the same bytes: ShowTrace.TwoRunsWriteTheSameBytes.)
TEST(SpineExits, TheWholeShowRunsHeadlessToTheClosingLines) {
  if (!pack_has_pictures_and_meshes()) GTEST_SKIP() << "the data pack in " << pack_dir() << " is not made yet";
  std::string dir = show_fixture("whole", false);
  RunResult first = run_show_args({"-headless", "-data", dir});
  EXPECT_EQ(first.code, 0);
  std::string head = banner() + "\r\n> No sound autodetected\r\n" + player() + " . loading music..." + MUSIC_OK;
  EXPECT_EQ(first.out.compare(0, head.size(), head), 0) << first.out;
  EXPECT_TRUE(ends_with(first.out, ".ok" + closing_lines())) << first.out;
  EXPECT_EQ(first.out.find("aborted"), std::string::npos);
}

TEST(SpineExits, StopSignalsTakeTheEscPathAtAnyTime) {
  if (!pack_has_pictures_and_meshes()) GTEST_SKIP() << "the data pack in " << pack_dir() << " is not made yet";
  std::string dir = show_fixture("signals", true);
  struct Case {
    int signal;
    const char* after;  // sent once the output holds this text
  };
  // SIGTERM at the banner arrives before the keyboard hook and is kept for it;
  // SIGINT and SIGHUP arrive while the scenes run.
  const Case cases[] = {{SIGTERM, "please read"}, {SIGINT, "Initializing qvRender"}, {SIGHUP, ".ok"}};
  for (const Case& c : cases) {
    bool sent = false;
    RunResult r = run_program({vexil_binary(), "-headless", "-data", dir}, "", {}, 900,
                              [&](pid_t pid, const std::string& out) {
                                if (!sent && out.find(c.after) != std::string::npos) {
                                  kill(pid, c.signal);
                                  sent = true;
                                }
                              });
    EXPECT_EQ(r.code, 0) << c.signal;
    EXPECT_TRUE(ends_with(r.out, ".ok" + abort_lines()))
        << c.signal << r.out;
  }
}

}  // namespace
}  // namespace vexil::testing
