// The command line: five switches, and the port's own options.
#pragma once

#include <string>

namespace vexil {

void parse_options(int argc, char** argv);
// Sets the same flags as parse_options without a word: no hint, no warning
// (what the command line asks for before the banner is printed).
void peek_options(int argc, char** argv);
[[noreturn]] void print_help();

// The port's own options (0 or 1), set by parse_options beside the five flags.
extern int opt_port_help;   // --help: the help screen and the port's options
extern int opt_version;     // --version
extern int opt_fullscreen;  // -fullscreen
extern int opt_headless;    // -headless: no window, no device, the virtual clock
extern int opt_safe;        // -safe: the presented picture keeps below the flash limit
// The port's options with a value, as given (empty when not given).
extern std::string opt_record;       // -record OUT: a video file (.mp4, .mkv) or a directory
extern std::string opt_record_size;  // -record-size WxH
extern std::string opt_trace;        // -trace FILE
extern std::string opt_record_quality;  // -record-quality N
extern std::string opt_record_preset;   // -record-preset NAME
extern std::string opt_record_chroma;   // -record-chroma 444
extern int opt_record_lossless;         // -record-lossless
extern int opt_record_overwrite;        // -record-overwrite
extern std::string opt_scale;           // -scale sharp|nearest
extern std::string opt_shotdir;         // -shotdir DIR
extern std::string opt_scene;        // -scene N
// Test and review options, left off the help screen.
extern std::string opt_stop_after_scene;  // -stop-after-scene N: exit 0 once scene N has played
extern std::string opt_read_log;          // -read-log FILE: "scene N path" for every data file opened
extern int opt_saved_states;              // -saved-states: which scenes have a saved state, then exit 0
extern int opt_data_given;           // -data DIR was given (the last one counts)
extern std::string opt_data;         // its DIR
extern int opt_list_scenes;          // --list-scenes
// The first value refused (missing, empty or an option itself), as the line
// that says so; empty when every value was given.
extern std::string opt_error;

// The version line of the port (with the libraries it runs with), then exit code 0.
[[noreturn]] void print_version();
// Every flag back to its start value and the data directory to "." (tests).
void reset_options();

}  // namespace vexil
