// The command line: one table of switches, the help screen and the version line.
#include "show/options.h"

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
int opt_data_given = 0;
std::string opt_data;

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

struct OptionRow {
  const char* name;
  bool takes_value;  // the next argument is the value, never a switch itself
  void (*apply)(const char* value);
  bool port;         // the port's own, listed by --help only
  const char* help;  // the help screen's line; none for the test options
};

// The five switches in the order they are compared, then the port's own.
const OptionRow OPTIONS[] = {
    {"-h", false, set_help, false, " . -h      : this help screen\r\n"},
    {"-nosound", false, set_nosound, false, " . -nosound: silent mode\r\n"},
    {"-log", false, set_log, false, " . -log    : generate qvRender initalization log\r\n"},
    {"-auto", false, set_auto, false, " . -auto   : try autodetecting sound card [default]\r\n"},
    {"-setup", false, set_setup, false, " . -setup  : manual sound card setup\r\n"},
    {"--help", false, set_port_help, true, " . --help     : this help screen and the port's options\r\n"},
    {"--version", false, set_version, true, " . --version  : the port's version\r\n"},
    {"-data", true, set_data, true, " . -data DIR  : read every data file (and write the log) in DIR\r\n"},
    {"-fullscreen", false, set_fullscreen, true, " . -fullscreen: start fullscreen\r\n"},
    {"-headless", false, set_headless, true,
     " . -headless  : no window and no sound device; the show runs as fast as it can\r\n"},
    {"-record", true, set_record, true,
     " . -record OUT: record the show, headless, one frame per tick: OUT.mp4 or OUT.mkv\r\n"
     "                (H.264, AAC) or OUT.webm (VP9, Opus) through ffmpeg; OUT/ or an\r\n"
     "                empty folder gets PNG frames and audio.wav. Nothing is replaced\r\n"},
    {"-record-size", true, set_record_size, true,
     " . -record-size WxH: the recording's size, up to 3840x2880\r\n"
     "                (default 960x720, 4:3 as the screen showed it; 1280x960 is another)\r\n"},
    {"-record-quality", true, set_record_quality, true,
     " . -record-quality N: the encoder's CRF, lower is better and larger\r\n"
     "                (H.264 0 to 51, default 18; VP9 0 to 63, default 30)\r\n"},
    {"-record-preset", true, set_record_preset, true,
     " . -record-preset NAME: x264's preset, ultrafast to veryslow (default veryfast)\r\n"},
    {"-record-chroma", true, set_record_chroma, true,
     " . -record-chroma 444: full colour resolution (High 4:4:4; not every player)\r\n"},
    {"-record-lossless", false, set_record_lossless, true,
     " . -record-lossless: the 320x200 page itself, bit-exact, shown at 4:3\r\n"},
    {"-record-overwrite", false, set_record_overwrite, true,
     " . -record-overwrite: replace an existing OUT, or write into a filled folder\r\n"},
    {"-scale", true, set_scale, true,
     " . -scale HOW : sharp (whole pixels, then smoothly to the size; default) or\r\n"
     "                nearest, in the window and in recordings\r\n"},
    {"-shotdir", true, set_shotdir, true,
     " . -shotdir DIR: F12's screenshots go into DIR (default: the current folder)\r\n"},
    {"-safe", false, set_safe, true,
     " . -safe      : no more than 3 flashes a second in what the window and -record show\r\n"},
    {"-trace", true, set_trace, true,
     " . -trace FILE: one line per tick: scene, song position and row, screen digests\r\n"},
    {"-scene", true, set_scene, true,
     " . -scene N   : start at scene N (1 to 14); the scenes before it run unseen and unheard\r\n"},
    // Options for the tests and the review tool: not on the help screen.
    {"-stop-after-scene", true, set_stop_after_scene, true, nullptr},
    {"-read-log", true, set_read_log, true, nullptr},
};

// Whole strings, with A to Z folded to lower case on both sides.
bool same_folded(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

}  // namespace

void parse_options(int argc, char** argv) {
  if (argc < 2) {
    console_printf("> try vexil -h for some help\r\n");
    return;
  }
  // Every argument, the program's own name included, against every switch.
  for (int i = 0; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    for (const OptionRow& row : OPTIONS) {
      if (!same_folded(argv[i], row.name)) continue;
      if (row.takes_value) {
        if (i + 1 < argc && argv[i + 1] != nullptr) row.apply(argv[++i]);
        break;
      }
      row.apply(nullptr);
    }
  }
}

void print_help() {
  console_printf("\r\n> command line options:\r\n");
  for (const OptionRow& row : OPTIONS)
    if (!row.port && row.help != nullptr) console_printf("%s", row.help);
  if (opt_port_help != 0) {
    console_printf("\r\n> options of this port:\r\n");
    for (const OptionRow& row : OPTIONS)
      if (row.port && row.help != nullptr) console_printf("%s", row.help);
    console_printf("\r\n> keys: Esc ends the show, Alt+Enter toggles fullscreen,\r\n"
                   "  F12 writes a screenshot (vexil-NNNN.png) into -shotdir or the current folder\r\n");
    console_printf("\r\n> photosensitivity: the show flashes, as the original did, faster than\r\n"
                   "  three times a second over much of the screen. -safe holds the colours\r\n"
                   "  back wherever a change would flash more often.\r\n");
  }
  platform_exit(0);
}

void print_version() {
  console_printf("\r\n> vexil " VEXIL_VERSION " for Linux (SDL2, libopenmpt)\r\n");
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
  opt_data_given = 0;
  opt_data.clear();
  set_data_dir(".");
}

}  // namespace vexil
