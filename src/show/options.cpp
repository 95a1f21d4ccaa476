// The command line: one table of switches, the help screen and the version line.
#include "show/options.h"

#include <cstdio>

#include "vexil_version.h"

#include "common/files.h"
#include "common/state.h"
#include "common/console.h"
#include "platform/platform.h"

namespace vexil {

int opt_port_help = 0;
int opt_version = 0;
int opt_fullscreen = 0;
int opt_headless = 0;
int opt_safe = 0;
std::string opt_record;
std::string opt_record_size;
std::string opt_trace;
std::string opt_record_quality;
std::string opt_record_preset;
std::string opt_record_chroma;
int opt_record_lossless = 0;
int opt_record_overwrite = 0;
std::string opt_scale;
std::string opt_shotdir;
std::string opt_scene;
std::string opt_stop_after_scene;
std::string opt_read_log;
int opt_saved_states = 0;
int opt_data_given = 0;
std::string opt_data;
int opt_list_scenes = 0;
std::string opt_error;

namespace {

void set_help(const char*) { opt_help = 1; }
void set_nosound(const char*) {
  opt_nosound = 1;
  opt_auto = 0;
  opt_setup = 0;
}
void set_log(const char*) { opt_log = 1; }
void set_auto(const char*) { opt_auto = 1; }  // the other two are left alone
void set_setup(const char*) {
  opt_auto = 0;
  opt_nosound = 0;
  opt_setup = 1;
}
void set_port_help(const char*) {
  opt_help = 1;
  opt_port_help = 1;
}
void set_version(const char*) { opt_version = 1; }
void set_data(const char* dir) {
  opt_data_given = 1;
  opt_data = dir;
  set_data_dir(dir);
}
void set_fullscreen(const char*) { opt_fullscreen = 1; }
void set_headless(const char*) { opt_headless = 1; }
void set_safe(const char*) { opt_safe = 1; }
void set_record(const char* out) { opt_record = out; }
void set_record_size(const char* size) { opt_record_size = size; }
void set_trace(const char* file) { opt_trace = file; }
void set_record_quality(const char* crf) { opt_record_quality = crf; }
void set_record_preset(const char* name) { opt_record_preset = name; }
void set_record_chroma(const char* chroma) { opt_record_chroma = chroma; }
void set_record_lossless(const char*) { opt_record_lossless = 1; }
void set_record_overwrite(const char*) { opt_record_overwrite = 1; }
void set_scale(const char* how) { opt_scale = how; }
void set_shotdir(const char* dir) { opt_shotdir = dir; }
void set_scene(const char* number) { opt_scene = number; }
void set_stop_after_scene(const char* number) { opt_stop_after_scene = number; }
void set_read_log(const char* file) { opt_read_log = file; }
void set_saved_states(const char*) { opt_saved_states = 1; }
void set_list_scenes(const char*) { opt_list_scenes = 1; }

struct OptionRow {
  const char* name;
  const char* value;  // what the value is (OUT, FILE); null for a switch
  void (*apply)(const char* value);
  bool port;          // the port's own, listed by --help only
  const char* help;   // the help screen's line; none for the test options
};

// The five switches in the order they are compared, then the port's own.
const OptionRow OPTIONS[] = {
    {"-h", nullptr, set_help, false, " . -h      : this help screen\r\n"},
    {"-nosound", nullptr, set_nosound, false, " . -nosound: silent mode\r\n"},
    {"-log", nullptr, set_log, false, " . -log    : generate qvRender initalization log\r\n"},
    {"-auto", nullptr, set_auto, false, " . -auto   : try autodetecting sound card [default]\r\n"},
    {"-setup", nullptr, set_setup, false, " . -setup  : manual sound card setup\r\n"},
    {"--help", nullptr, set_port_help, true, " . --help     : this help screen and the port's options\r\n"},
    {"--version", nullptr, set_version, true,
     " . --version  : one line: the port's version and the SDL and libopenmpt it runs with\r\n"},
    {"--list-scenes", nullptr, set_list_scenes, true,
     " . --list-scenes: each scene's number, name, first song position and length\r\n"
     "                at the pack's song (the show is run unseen to measure them)\r\n"},
    {"-data", "DIR", set_data, true, " . -data DIR  : read every data file (and write the log) in DIR\r\n"},
    {"-fullscreen", nullptr, set_fullscreen, true, " . -fullscreen: start fullscreen\r\n"},
    {"-headless", nullptr, set_headless, true,
     " . -headless  : no window and no sound device; the show runs as fast as it can\r\n"},
    {"-record", "OUT", set_record, true,
     " . -record OUT: record the show, headless, one frame per tick: OUT.mp4 or OUT.mkv\r\n"
     "                (H.264, AAC) or OUT.webm (VP9, Opus) through ffmpeg; OUT/ or an\r\n"
     "                empty folder gets PNG frames and audio.wav. Nothing is replaced\r\n"},
    {"-record-size", "WxH", set_record_size, true,
     " . -record-size WxH: the recording's size, up to 3840x2880\r\n"
     "                (default 960x720, 4:3 as the screen showed it; 1280x960 is another)\r\n"},
    {"-record-quality", "N", set_record_quality, true,
     " . -record-quality N: the encoder's CRF, lower is better and larger\r\n"
     "                (H.264 0 to 51, default 18; VP9 0 to 63, default 30)\r\n"},
    {"-record-preset", "NAME", set_record_preset, true,
     " . -record-preset NAME: x264's preset, ultrafast to veryslow (default veryfast)\r\n"},
    {"-record-chroma", "444", set_record_chroma, true,
     " . -record-chroma 444: full colour resolution (High 4:4:4; not every player)\r\n"},
    {"-record-lossless", nullptr, set_record_lossless, true,
     " . -record-lossless: the 320x200 page itself, bit-exact, shown at 4:3\r\n"},
    {"-record-overwrite", nullptr, set_record_overwrite, true,
     " . -record-overwrite: replace an existing OUT, or write into a filled folder\r\n"},
    {"-scale", "HOW", set_scale, true,
     " . -scale HOW : sharp (whole pixels, then smoothly to the size; default) or\r\n"
     "                nearest, in the window and in recordings\r\n"},
    {"-shotdir", "DIR", set_shotdir, true,
     " . -shotdir DIR: F12's screenshots go into DIR (default: the current folder)\r\n"},
    {"-safe", nullptr, set_safe, true,
     " . -safe      : no more than 3 flashes a second in what the window and -record show\r\n"},
    {"-trace", "FILE", set_trace, true,
     " . -trace FILE: one line per tick: scene, song position and row, screen digests\r\n"},
    {"-scene", "N", set_scene, true,
     " . -scene N   : start at scene N (1 to 14, or its name: \"glass ball\", glass-ball);\r\n"
     "                the scenes before it run unseen and unheard\r\n"},
    // Options for the tests and the review tool: not on the help screen.
    {"-stop-after-scene", "N", set_stop_after_scene, true, nullptr},
    {"-read-log", "FILE", set_read_log, true, nullptr},
    {"-saved-states", nullptr, set_saved_states, true, nullptr},
};

char folded(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whole strings, with A to Z folded to lower case on both sides.
bool same_folded(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (folded(*a) != folded(*b)) return false;
    if (*a == '\0') return true;
  }
}

// The five switches are whole strings, folded. The port's options are
// folded too, with one dash or two ("-scene", "--scene", "-version"), and
// one with a value also takes it after "=" ("--scene=7"); `inline_value`
// is then what follows the "=", else null.
bool names_row(const char* arg, const OptionRow& row, const char** inline_value) {
  *inline_value = nullptr;
  if (!row.port) return same_folded(arg, row.name);
  if (arg[0] != '-') return false;
  const char* a = arg + (arg[1] == '-' ? 2 : 1);
  const char* n = row.name + (row.name[1] == '-' ? 2 : 1);
  for (;; ++a, ++n) {
    if (*n == '\0') {
      if (*a == '=' && row.value != nullptr) *inline_value = a + 1;
      return *a == '\0' || *inline_value != nullptr;
    }
    if (folded(*a) != folded(*n)) return false;
  }
}

bool names_any_row(const char* arg) {
  const char* ignored;
  for (const OptionRow& row : OPTIONS)
    if (names_row(arg, row, &ignored)) return true;
  return false;
}

// One argument as the command line reads it: the row it names (null for
// none), the value for a row with one, and how many arguments both take.
struct Reading {
  const OptionRow* row = nullptr;
  const char* value = nullptr;
  int used = 1;
  std::string problem;  // a value missing, empty or an option itself: the line refusing it
};

Reading read_argument(int argc, char** argv, int i) {
  Reading r;
  const char* inline_value = nullptr;
  for (const OptionRow& row : OPTIONS) {
    if (!names_row(argv[i], row, &inline_value)) continue;
    r.row = &row;
    break;
  }
  if (r.row == nullptr || r.row->value == nullptr) return r;
  const char* name = r.row->name;
  const char* what = r.row->value;
  char line[512];
  if (inline_value != nullptr) {
    r.value = inline_value;
  } else if (i + 1 < argc && argv[i + 1] != nullptr && !names_any_row(argv[i + 1])) {
    r.value = argv[i + 1];
    r.used = 2;
  } else if (i + 1 < argc && argv[i + 1] != nullptr) {
    // A forgotten value: the next option is never taken for it.
    std::snprintf(line, sizeof line, "%s needs %s before the option \"%s\" (a value that starts with a dash goes as %s=%s)",
                  name, what, argv[i + 1], name, argv[i + 1]);
    r.problem = line;
    return r;
  } else {
    std::snprintf(line, sizeof line, "%s needs %s after it: %s %s, or %s=%s", name, what, name, what, name, what);
    r.problem = line;
    return r;
  }
  if (r.value[0] == '\0') {
    std::snprintf(line, sizeof line, "%s was given an empty %s", name, what);
    r.problem = line;
  }
  return r;
}

// Every argument, the program's own name included, against every row; the
// first refused value is kept in opt_error, unknown options are named on
// stderr when `warn` is set.
void read_command_line(int argc, char** argv, bool warn) {
  for (int i = 0; i < argc;) {
    if (argv[i] == nullptr) {
      ++i;
      continue;
    }
    Reading r = read_argument(argc, argv, i);
    if (r.row == nullptr) {
      // The original ignored what it did not know, so the show still starts.
      if (warn && i > 0 && argv[i][0] == '-')
        std::fprintf(stderr, "vexil: unknown option \"%s\" ignored (--help lists the options)\n", argv[i]);
    } else if (!r.problem.empty()) {
      if (opt_error.empty()) opt_error = r.problem;
    } else {
      r.row->apply(r.value);
    }
    i += r.used;
  }
}

}  // namespace

void parse_options(int argc, char** argv) {
  if (argc < 2) {
    console_printf("> try vexil -h for some help\r\n");
    return;
  }
  read_command_line(argc, argv, true);
}

void peek_options(int argc, char** argv) { read_command_line(argc, argv, false); }

void print_help() {
  console_printf("\r\n> command line options:\r\n");
  for (const OptionRow& row : OPTIONS)
    if (!row.port && row.help != nullptr) console_printf("%s", row.help);
  if (opt_port_help != 0) {
    console_printf("\r\n> options of this port:\r\n");
    for (const OptionRow& row : OPTIONS)
      if (row.port && row.help != nullptr) console_printf("%s", row.help);
    console_printf("\r\n> an option's value also goes after \"=\": -scene=7, --record=show.mp4\r\n");
    // The rows the window's F1 list shows.
    console_printf("\r\n> keys in the window:\r\n");
    for (const WindowKeyRow& row : WINDOW_KEYS) console_printf(" . %-11s: %s\r\n", row.keys, row.does);
    console_printf("  Screenshots go into -shotdir or the current directory.\r\n");
    console_printf("\r\n> photosensitivity: the show flashes, as the original did, faster than\r\n"
                   "  three times a second over much of the screen. -safe holds the colours\r\n"
                   "  back wherever a change would flash more often.\r\n");
  } else {
    // The original's help bytes stay as they were on stdout.
    std::fprintf(stderr, "vexil: --help also lists the options and keys of this port\n");
  }
  platform_exit(0);
}

void print_version() {
  console_printf("vexil " VEXIL_VERSION " for Linux, %s\n", platform_library_versions());
  platform_exit(0);
}

void reset_options() {
  opt_help = 0;
  opt_log = 0;
  opt_auto = 1;
  opt_setup = 0;
  opt_nosound = 0;
  opt_port_help = 0;
  opt_version = 0;
  opt_fullscreen = 0;
  opt_headless = 0;
  opt_safe = 0;
  opt_record.clear();
  opt_record_size.clear();
  opt_record_quality.clear();
  opt_record_preset.clear();
  opt_record_chroma.clear();
  opt_record_lossless = 0;
  opt_record_overwrite = 0;
  opt_scale.clear();
  opt_shotdir.clear();
  opt_trace.clear();
  opt_scene.clear();
  opt_stop_after_scene.clear();
  opt_read_log.clear();
  opt_saved_states = 0;
  opt_data_given = 0;
  opt_data.clear();
  opt_list_scenes = 0;
  opt_error.clear();
  set_data_dir(".");
}

}  // namespace vexil
