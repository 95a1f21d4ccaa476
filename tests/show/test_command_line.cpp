// The command line as a user meets it, run as a child process: exit codes, stdout and stderr of each answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "install/install_run.h"
#include "support/paths.h"
#include "support/show_process.h"
#include "support/show_runs.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;

std::string banner() { return "\r\n" + title_block(false); }

const char* const HELP = original_help();

// The start-up's last console line ends so (after it the first scene starts).
const char* const STARTED = "> Initializing qvRender";

// A child that never hangs the suite: a start-up is a fraction of a second,
// the bound is for a loaded machine under the sanitizers.
constexpr double START_UP_BOUND_S = 120;

// The data pack's tables, pictures and meshes with the quick song: a whole
// show in about a tenth of the pack's ticks.
std::string quick_show_dir() {
  std::string dir = make_temp_dir("quick-show");
  for (const char* sub : {"images", "meshes", "chunks"})
    fs::copy(pack_dir() + "/" + sub, dir + "/" + sub, fs::copy_options::recursive);
  std::vector<uint8_t> bytes = quick_song();
  FILE* f = std::fopen((dir + "/groove.xm").c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return dir;
}

struct Case {
  std::vector<std::string> args;  // after "vexil -data PACK"
  int code;
  std::string err;                 // stderr, whole
  std::string out_starts;          // stdout begins with this
  const char* out_has;             // and holds this, or must not (when `started` is false)
  bool started;                    // the start-up ran to its end
};

TEST(CommandLine, EachCommandLineGetsItsExitCodeAndItsLines) {
  if (!pack_is_whole()) GTEST_SKIP() << "no data pack yet";
  const std::string unknown_halp = "vexil: unknown option \"--halp\" ignored (--help lists the options)\n";
  const std::string names =
      "opening, star, spike, picture fade, prince, brain, glass ball, radio, feedback blob, puzzle floor, "
      "split screen, whirl, rotozoom house, closing";
  const Case cases[] = {
      // Unknown options: one line each, and the show still starts.
      {{"-headless", "--halp", "-stop-after-scene", "0"}, 0, unknown_halp, banner(), STARTED, true},
      {{"-headless", "-v", "-stop-after-scene=0", "--Halp"}, 0,
       "vexil: unknown option \"-v\" ignored (--help lists the options)\n"
       "vexil: unknown option \"--Halp\" ignored (--help lists the options)\n",
       banner(), STARTED, true},
      // The port's options with one dash or two, and "=".
      {{"--headless", "--stop-after-scene", "0"}, 0, "", banner(), STARTED, true},
      {{"-headless", "-scene=star", "-stop-after-scene=opening"}, 0, "", banner(), STARTED, true},
      {{"-headless", "--scene", "Star", "-stop-after-scene", "1"}, 0, "", banner(), STARTED, true},
      // A value left out: refused before anything loads (nothing after the banner).
      {{"-headless", "-record"}, 1, "vexil: -record needs OUT after it: -record OUT, or -record=OUT\n", banner(),
       " . loading music", false},
      {{"-headless", "-trace", "", "-stop-after-scene", "0"}, 1, "vexil: -trace was given an empty FILE\n", banner(),
       " . loading music", false},
      {{"-headless", "--trace=", "-stop-after-scene", "0"}, 1, "vexil: -trace was given an empty FILE\n", banner(),
       " . loading music", false},
      {{"-headless", "-scene", "-stop-after-scene", "0"}, 1,
       "vexil: -scene needs N before the option \"-stop-after-scene\" (a value that starts with a dash goes as "
       "-scene=-stop-after-scene)\n",
       banner(), " . loading music", false},
      {{"-record-size", "-headless"}, 1,
       "vexil: -record-size needs WxH before the option \"-headless\" (a value that starts with a dash goes as "
       "-record-size=-headless)\n",
       banner(), " . loading music", false},
      {{"-headless", "-scene", "glassball"}, 1,
       "vexil: -scene takes a scene number from 1 to 14 or a scene's name (" + names + "), not \"glassball\"\n",
       banner(), " . loading music", false},
      // -h wins over a refused value, as over everything.
      {{"-record", "-h"}, 0, "vexil: --help also lists the options and keys of this port\n", banner() + HELP,
       " . loading music", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {vexil_binary(), "-data", pack_dir()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string name;
    for (const std::string& a : c.args) name += " [" + a + "]";
    Ran r = run_captured(argv, "", {}, START_UP_BOUND_S);
    ASSERT_FALSE(r.timed_out) << name;
    EXPECT_EQ(r.code, c.code) << name << "\n" << r.err;
    EXPECT_EQ(r.err, c.err) << name;
    EXPECT_EQ(r.out.rfind(c.out_starts, 0), 0u) << name << "\n" << r.out;
    EXPECT_EQ(r.out.find(c.out_has) != std::string::npos, c.started) << name << "\n" << r.out;
  }
}

TEST(CommandLine, ShortHelpKeepsTheOriginalsBytesAndPointsToLongHelpOnStderr) {
  Ran r = run_captured({vexil_binary(), "-h"}, "", {}, START_UP_BOUND_S);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, banner() + HELP);
  EXPECT_EQ(r.err, "vexil: --help also lists the options and keys of this port\n");
  Ran long_help = run_captured({vexil_binary(), "--help"}, "", {}, START_UP_BOUND_S);
  EXPECT_EQ(long_help.code, 0);
  EXPECT_EQ(long_help.err, "");
  for (const char* text : {" . --list-scenes:", "-scene=7", "glass-ball"})
    EXPECT_NE(long_help.out.find(text), std::string::npos) << text;
}

TEST(CommandLine, WithoutADisplayTheWindowIsRefusedBeforeTheShowPlays) {
  if (!pack_is_whole()) GTEST_SKIP() << "no data pack yet";
  // A name without "=" takes the variable out of the child's environment.
  Ran r = run_captured({vexil_binary(), "-data", pack_dir()}, "",
                       {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy"}, START_UP_BOUND_S);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("vexil: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("run with -headless to play without a window, or -record OUT to make a video\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(ends_with(r.out, "> Fatal: Could not open the screen! [SDL]\r\n\r\n")) << r.out;

  // Asked for by name, the invisible driver is what the caller chose.
  Ran dummy = run_captured({vexil_binary(), "-data", pack_dir(), "-stop-after-scene", "0"}, "",
                           {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
                           START_UP_BOUND_S);
  EXPECT_EQ(dummy.code, 0) << dummy.err;
  EXPECT_EQ(dummy.err.find("no display"), std::string::npos) << dummy.err;
}

// "%2d  %-14s  order %2d[ row R]  %7.2f s  %5d ticks  (ticks A-B)"
struct ListLine {
  int scene = 0, order = -1, row = 0, ticks = 0, first = 0, last = 0;
  std::string name, seconds;
};

std::vector<ListLine> read_list(const std::string& out) {
  std::vector<ListLine> lines;
  std::istringstream in(out);
  std::string text;
  while (std::getline(in, text)) {
    ListLine l;
    char name[32] = {0};
    if (std::sscanf(text.c_str(), "%2d  %14c  order %d", &l.scene, name, &l.order) != 3) break;
    l.name = name;
    while (!l.name.empty() && l.name.back() == ' ') l.name.pop_back();
    size_t at = text.find(" row ");
    if (at != std::string::npos) l.row = std::atoi(text.c_str() + at + 5);
    size_t length = text.find(" s  ");
    l.seconds = text.substr(text.rfind(' ', length - 1) + 1, length - text.rfind(' ', length - 1) - 1);
    if (std::sscanf(text.c_str() + length, " s %d ticks  (ticks %d-%d)", &l.ticks, &l.first, &l.last) != 3) break;
    lines.push_back(l);
  }
  return lines;
}

TEST(CommandLine, TheSceneListIsReadOffTheSongOfThePackInUse) {
  if (!pack_has_pictures_and_meshes()) GTEST_SKIP() << "no data pack yet";
  std::string dir = quick_show_dir();
  // Outside the pack: a file added to it is another pack to the saved states.
  const std::string work = make_temp_dir("scene-list");
  const std::string trace_path = work + "/trace.jsonl";
  // The traced run saves every scene's state first: the list must still
  // play the whole show, not start from the last state it finds.
  const std::vector<std::string> states = {"XDG_CACHE_HOME=" + work + "/xdg", "VEXIL_STATE_CACHE=on"};
  Ran traced = run_captured({vexil_binary(), "-data", dir, "-headless", "-trace", trace_path}, "", states,
                            WHOLE_SHOW_TIMEOUT_S);
  ASSERT_TRUE(fs::exists(work + "/xdg/vexil")) << traced.err;
  Ran list = run_captured({vexil_binary(), "-data", dir, "--list-scenes", "-scene", "4", "-trace", dir + "/no"}, "",
                          states, WHOLE_SHOW_TIMEOUT_S);
  ASSERT_EQ(list.code, 0) << list.err;
  ASSERT_EQ(traced.code, 0) << traced.err;
  EXPECT_EQ(list.err, "");
  // Nothing but the list: no banner, no start-up lines; -scene and -trace
  // do not apply to it.
  EXPECT_EQ(list.out.find("\r"), std::string::npos) << list.out;
  EXPECT_FALSE(fs::exists(dir + "/no"));
  std::vector<ListLine> lines = read_list(list.out);
  ASSERT_EQ(lines.size(), 14u) << list.out;
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 14) << list.out;

  // Each scene's ticks are those of its lines in the trace of a run of the
  // same pack; its song position the words it found at its start, which
  // are the words of the trace's line before its first.
  std::vector<TraceLine> trace = read_trace(trace_path);
  ASSERT_FALSE(trace.empty());
  const char* const names[] = {"opening", "star",         "spike", "picture fade",   "prince",
                               "brain",   "glass ball",   "radio", "feedback blob",  "puzzle floor",
                               "split screen", "whirl",   "rotozoom house",          "closing"};
  for (int s = 1; s <= 14; ++s) {
    const ListLine& l = lines[static_cast<size_t>(s - 1)];
    EXPECT_EQ(l.scene, s);
    EXPECT_EQ(l.name, names[s - 1]);
    int first = first_line_of_scene(trace, s);
    ASSERT_GE(first, 0) << s;
    int end = s < 14 ? first_line_of_scene(trace, s + 1) : static_cast<int>(trace.size());
    EXPECT_EQ(l.first, trace[static_cast<size_t>(first)].tick) << s;
    EXPECT_EQ(l.last, trace[static_cast<size_t>(end - 1)].tick) << s;
    EXPECT_EQ(l.ticks, end - first) << s;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", (end - first) * 17045.0 / 1193182.0);
    EXPECT_EQ(l.seconds, seconds) << s;
    if (first > 0) {
      const TraceLine& before = trace[static_cast<size_t>(first - 1)];
      EXPECT_EQ(l.order, static_cast<int>(before.pos)) << s;
      EXPECT_EQ(l.row, before.row > 0 ? static_cast<int>(before.row) - 1 : 0) << s;
    }
  }
}

TEST(CommandLine, TheSceneListOfAShowThatCannotRunIsRefused) {
  // No song: the start-up ends at the music file error, and its held
  // console text comes out after all.
  std::string dir = make_temp_dir("no-song-list");
  Ran r = run_captured({vexil_binary(), "-data", dir, "--list-scenes"}, "", {}, START_UP_BOUND_S);
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(ends_with(r.err, "vexil: --list-scenes: the show stopped before its end, so there is no list\n"))
      << r.err;
  EXPECT_TRUE(ends_with(r.out, " . loading music...file error\r\n")) << r.out;
  EXPECT_EQ(r.out.find("vexil - "), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vexil::testing
