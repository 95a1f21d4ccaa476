// The command line: the five switches, how they combine, the hint, and the port's options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"
#include "common/state.h"
#include "show/options.h"

namespace vexil {
namespace {

struct Flags {
  int help, log, auto_, setup, nosound;
  bool operator==(const Flags& o) const {
    return help == o.help && log == o.log && auto_ == o.auto_ && setup == o.setup && nosound == o.nosound;
  }
};

std::ostream& operator<<(std::ostream& os, const Flags& f) {
  return os << "{h=" << f.help << " log=" << f.log << " auto=" << f.auto_ << " setup=" << f.setup
            << " nosound=" << f.nosound << "}";
}

// Parses `args` after the program's name; returns the flags and the console text.
Flags parse(const std::vector<std::string>& args, std::string* printed = nullptr) {
  reset_options();
  std::vector<std::string> storage = {"vexil"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  ::testing::internal::CaptureStdout();
  parse_options(static_cast<int>(argv.size()), argv.data());
  std::string out = ::testing::internal::GetCapturedStdout();
  if (printed != nullptr) *printed = out;
  return Flags{opt_help, opt_log, opt_auto, opt_setup, opt_nosound};
}

// The music mode start-up picks: autodetection first, then setup, then silent.
const char* music_mode(const Flags& f) {
  if (f.auto_) return "auto";
  if (f.setup) return "setup";
  if (f.nosound) return "silent";
  return "none";
}

TEST(SpineOptions, SwitchTableCases) {
  struct Case {
    std::vector<std::string> args;
    Flags flags;
    const char* mode;
  };
  const Case cases[] = {
      {{"-h"}, {1, 0, 1, 0, 0}, "auto"},
      {{"-nosound"}, {0, 0, 0, 0, 1}, "silent"},
      {{"-log"}, {0, 1, 1, 0, 0}, "auto"},
      {{"-auto"}, {0, 0, 1, 0, 0}, "auto"},
      {{"-setup"}, {0, 0, 0, 1, 0}, "setup"},
      // Case folded on both sides, whole strings only.
      {{"-LOG", "-Setup"}, {0, 1, 0, 1, 0}, "setup"},
      {{"-NOSOUND"}, {0, 0, 0, 0, 1}, "silent"},
      {{"-logs", "-h2", "nosound", "-"}, {0, 0, 1, 0, 0}, "auto"},
      // -auto after -nosound brings autodetection back; before it, it is cancelled.
      {{"-nosound", "-auto"}, {0, 0, 1, 0, 1}, "auto"},
      {{"-auto", "-nosound"}, {0, 0, 0, 0, 1}, "silent"},
      // -nosound and -setup cancel each other: the later wins.
      {{"-setup", "-nosound"}, {0, 0, 0, 0, 1}, "silent"},
      {{"-nosound", "-setup"}, {0, 0, 0, 1, 0}, "setup"},
      {{"-setup", "-auto"}, {0, 0, 1, 1, 0}, "auto"},
      {{"-log", "-h"}, {1, 1, 1, 0, 0}, "auto"},
      // Unknown arguments are ignored without a message.
      {{"-x"}, {0, 0, 1, 0, 0}, "auto"},
  };
  for (const Case& c : cases) {
    std::string printed;
    Flags f = parse(c.args, &printed);
    std::string name = c.args.empty() ? "" : c.args[0] + "...";
    EXPECT_EQ(f, c.flags) << name;
    EXPECT_STREQ(music_mode(f), c.mode) << name;
    EXPECT_EQ(printed, "") << name;  // the hint is only for an empty command line
    EXPECT_NE(f.auto_ + f.setup + f.nosound, 0) << name;
  }
}

TEST(SpineOptions, AnEmptyCommandLinePrintsTheHintAndKeepsTheDefaults) {
  std::string printed;
  Flags f = parse({}, &printed);
  EXPECT_EQ(printed, "> try vexil -h for some help\r\n");
  EXPECT_EQ(f, (Flags{0, 0, 1, 0, 0}));
}

TEST(SpineOptions, TheProgramsOwnNameIsComparedToo) {
  reset_options();
  std::string name = "-NoSound";
  std::string other = "-x";
  char* argv[] = {name.data(), other.data()};
  ::testing::internal::CaptureStdout();
  parse_options(2, argv);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(opt_nosound, 1);
  EXPECT_EQ(opt_auto, 0);
}

TEST(SpineOptions, PortOptions) {
  struct Case {
    std::vector<std::string> args;
    int port_help, version, fullscreen, headless, help;
    const char* data;
  };
  const Case cases[] = {
      {{"--help"}, 1, 0, 0, 0, 1, "."},
      {{"--VERSION"}, 0, 1, 0, 0, 0, "."},
      {{"-fullscreen", "-headless"}, 0, 0, 1, 1, 0, "."},
      {{"-data", "/tmp/pack"}, 0, 0, 0, 0, 0, "/tmp/pack"},
      // The directory of -data is never matched as a switch.
      {{"-data", "-h"}, 0, 0, 0, 0, 0, "-h"},
      {{"-data", "-headless", "-log"}, 0, 0, 0, 0, 0, "-headless"},
      // -data as the last argument has nothing to take and is ignored.
      {{"-headless", "-data"}, 0, 0, 0, 1, 0, "."},
  };
  for (const Case& c : cases) {
    parse(c.args);
    EXPECT_EQ(opt_port_help, c.port_help) << c.args[0];
    EXPECT_EQ(opt_version, c.version) << c.args[0];
    EXPECT_EQ(opt_fullscreen, c.fullscreen) << c.args[0];
    EXPECT_EQ(opt_headless, c.headless) << c.args[0];
    EXPECT_EQ(opt_help, c.help) << c.args[0];
    EXPECT_STREQ(data_dir(), c.data) << c.args[0];
  }
  parse({"-data", "/tmp/pack", "-log"});
  EXPECT_EQ(opt_log, 1);
  reset_options();
}

}  // namespace
}  // namespace vexil
