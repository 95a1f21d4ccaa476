// The port's outputs of a run: the trace, the recording and its progress line, and screenshots.
#pragma once

#include <string>

namespace vexil {

// The port's options as the command line gave them (empty when not given).
struct PortOptions {
  std::string record;       // -record OUT
  std::string record_size;  // -record-size WxH
  std::string record_quality;  // -record-quality N
  std::string record_preset;   // -record-preset NAME
  std::string record_chroma;   // -record-chroma 444 (or 420)
  bool record_lossless = false;
  bool record_overwrite = false;
  std::string scale;    // -scale sharp|nearest
  std::string shotdir;  // -shotdir DIR
  std::string trace;        // -trace FILE
  std::string read_log;     // -read-log FILE: "scene N path" for every data file the show asks for
  bool screenshots = false;  // F12, in a window the show opened itself
  bool safe = false;              // -safe: the presented picture keeps below the flash limit
};

// Checks the values of -record and its settings, -scale, -shotdir and
// -trace, takes OUT for the run (refused when it exists), opens the trace
// and the read log; a bad value, a video asked for with no
// ffmpeg on the machine, or a trace that cannot be created ends the program
// here with a message on standard error and exit code 1, before anything is
// loaded. Hands the platform the observers of what is open, F12's, and
// -safe's filter of the presented picture.
void check_port_options(const PortOptions& options);
// Opens the recording (after the music start, which fixes the mixing rate)
// and hands the platform the observers and the exit hook that close it.
// Ends the program with exit code 1 when the output cannot be opened.
void open_port_outputs();
// "vexil: " and the formatted message on standard error, then exit code 1.
[[noreturn]] void refuse(const char* format, const char* value);

}  // namespace vexil
