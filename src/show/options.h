// The command line: five switches, and the port's own options.
#pragma once

#include <string>

namespace vexil {

void parse_options(int argc, char** argv);
[[noreturn]] void print_help();

// The port's own options (0 or 1), set by parse_options beside the five flags.
extern int opt_port_help;   // --help: the help screen and the port's options
extern int opt_version;     // --version
extern int opt_fullscreen;  // -fullscreen
extern int opt_headless;    // -headless: no window, no device, the virtual clock
// The port's options with a value, as given (empty when not given).
extern std::string opt_record;       // -record OUT: a video file (.mp4, .mkv) or a directory
extern std::string opt_record_size;  // -record-size WxH
extern std::string opt_trace;        // -trace FILE
extern std::string opt_scene;        // -scene N
extern int opt_data_given;           // -data DIR was given (the last one counts)
extern std::string opt_data;         // its DIR

// The version line of the port, then exit code 0.
[[noreturn]] void print_version();
// Every flag back to its start value and the data directory to "." (tests).
void reset_options();

}  // namespace vexil
