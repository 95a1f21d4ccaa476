// The command line: the five switches, how they combine, the hint, and the port's options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"
#include "common/state.h"
#include "show/options.h"
#include "show/scene_list.h"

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

// Parses `args` after the program's name; returns the flags, the console
// text and what went to stderr.
Flags parse(const std::vector<std::string>& args, std::string* printed = nullptr, std::string* warned = nullptr) {
  reset_options();
  std::vector<std::string> storage = {"vexil"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  parse_options(static_cast<int>(argv.size()), argv.data());
  std::string err = ::testing::internal::GetCapturedStderr();
  std::string out = ::testing::internal::GetCapturedStdout();
  if (printed != nullptr) *printed = out;
  if (warned != nullptr) *warned = err;
  return Flags{opt_help, opt_log, opt_auto, opt_setup, opt_nosound};
}

std::string unknown(const char* arg) {
  return std::string("vexil: unknown option \"") + arg + "\" ignored (--help lists the options)\n";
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
      // The five are whole words: no second dash, no value.
      {{"--nosound", "-log=1"}, {0, 0, 1, 0, 0}, "auto"},
      // -auto after -nosound brings autodetection back; before it, it is cancelled.
      {{"-nosound", "-auto"}, {0, 0, 1, 0, 1}, "auto"},
      {{"-auto", "-nosound"}, {0, 0, 0, 0, 1}, "silent"},
      // -nosound and -setup cancel each other: the later wins.
      {{"-setup", "-nosound"}, {0, 0, 0, 0, 1}, "silent"},
      {{"-nosound", "-setup"}, {0, 0, 0, 1, 0}, "setup"},
      {{"-setup", "-auto"}, {0, 0, 1, 1, 0}, "auto"},
      {{"-log", "-h"}, {1, 1, 1, 0, 0}, "auto"},
      // Unknown arguments are ignored, with a warning on stderr only.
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

TEST(SpineOptions, EachUnknownOptionGetsOneWarningLineAndNothingElseChanges) {
  struct Case {
    std::vector<std::string> args;
    std::string warned;
  };
  const Case cases[] = {
      {{"--halp"}, unknown("--halp")},
      {{"-v", "-nosound", "-V"}, unknown("-v") + unknown("-V")},
      {{"-logs", "-h2", "nosound", "-"}, unknown("-logs") + unknown("-h2") + unknown("-")},
      // Not an option at all: ignored without a word, as the original did.
      {{"nosound", "show.mp4"}, ""},
      {{"-headless=1", "--data"}, unknown("-headless=1")},
      {{"-nosound", "--headless", "-Safe"}, ""},
  };
  for (const Case& c : cases) {
    std::string printed, warned;
    parse(c.args, &printed, &warned);
    EXPECT_EQ(warned, c.warned) << c.args[0];
    EXPECT_EQ(printed, "") << c.args[0];
  }
  // The program's own name is compared, but never warned about.
  reset_options();
  std::string name = "-vexil", other = "-log";
  char* argv[] = {name.data(), other.data()};
  ::testing::internal::CaptureStderr();
  parse_options(2, argv);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(opt_log, 1);
}

TEST(SpineOptions, AValueMissingEmptyOrAnOptionIsRefusedNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // opt_error; empty when every value was taken
    std::string trace;  // -trace's value as taken
  };
  const Case cases[] = {
      {{"-trace", "t.jsonl"}, "", "t.jsonl"},
      {{"--trace=t.jsonl"}, "", "t.jsonl"},
      {{"-TRACE=t.jsonl"}, "", "t.jsonl"},
      {{"--trace", "t.jsonl"}, "", "t.jsonl"},
      // After "=" the value is taken whatever it looks like.
      {{"-trace=-headless"}, "", "-headless"},
      {{"-trace=a=b"}, "", "a=b"},
      {{"-headless", "-trace"}, "-trace needs FILE after it: -trace FILE, or -trace=FILE", ""},
      {{"-trace", ""}, "-trace was given an empty FILE", ""},
      {{"--trace="}, "-trace was given an empty FILE", ""},
      {{"-trace", "-headless"},
       "-trace needs FILE before the option \"-headless\" (a value that starts with a dash goes as -trace=-headless)",
       ""},
      {{"-trace", "--scene=3"},
       "-trace needs FILE before the option \"--scene=3\" (a value that starts with a dash goes as -trace=--scene=3)",
       ""},
      // The first refusal is the one kept.
      {{"-record", "-scene"}, "-record needs OUT before the option \"-scene\" (a value that starts with a dash goes as -record=-scene)", ""},
      {{"-record-size", "-data="}, "-record-size needs WxH before the option \"-data=\" (a value that starts with a dash goes as -record-size=-data=)", ""},
      {{"-stop-after-scene"}, "-stop-after-scene needs N after it: -stop-after-scene N, or -stop-after-scene=N", ""},
  };
  for (const Case& c : cases) {
    std::string warned;
    parse(c.args, nullptr, &warned);
    EXPECT_EQ(opt_error, c.error) << c.args[0];
    EXPECT_EQ(opt_trace, c.trace) << c.args[0];
    EXPECT_EQ(warned, "") << c.args[0];
  }
  reset_options();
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
      {{"--data=/tmp/pack", "--headless"}, 0, 0, 0, 1, 0, "/tmp/pack"},
      {{"-version", "-Help"}, 1, 1, 0, 0, 1, "."},
      // An option where the directory of -data should be is not taken for
      // it: it is read as itself, and the missing value refused.
      {{"-data", "-h"}, 0, 0, 0, 0, 1, "."},
      {{"-data", "-headless", "-log"}, 0, 0, 0, 1, 0, "."},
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

TEST(SpineOptions, AScenesNumberOrNameFoldedWithDashesForSpaces) {
  struct Case {
    const char* text;
    int scene;
  };
  const Case cases[] = {
      {"7", 7},           {"glass ball", 7}, {"Glass-Ball", 7}, {"GLASS_BALL", 7},  {"1", 1},
      {"opening", 1},     {"14", 14},        {"closing", 14},   {"rotozoom-house", 13},
      {"feedback blob", 9},
      // Neither a scene's number nor its whole name.
      {"0", 0},           {"15", 0},         {"-1", 0},         {"", 0},            {"7x", 0},
      {"glassball", 0},   {"glass ball ", 0}, {"glass", 0},     {"glass  ball", 0}, {"closing2", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(scene_from_text(c.text), c.scene) << c.text;
  EXPECT_EQ(scene_name_list().rfind("opening, star, spike, ", 0), 0u);
  EXPECT_NE(scene_name_list().find(", rotozoom house, closing"), std::string::npos);
}

}  // namespace
}  // namespace vexil
