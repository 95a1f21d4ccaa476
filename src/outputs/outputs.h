// The port's outputs of a run: the trace, the recording and its progress line, and screenshots.
#pragma once

#include <string>

namespace vexil {

// Checks the values of -record (OUT, empty when not recording), -record-size
// and -trace and opens the trace; a bad value, a video asked for with no
// ffmpeg on the machine, or a trace that cannot be created ends the program
// here with a message on standard error and exit code 1, before anything is
// loaded. Hands the platform the observers of what is open, F12's when
// `screenshots` (a window the show opened itself), and with `safe` the
// filter that keeps the presented picture below the flash limit.
void check_port_options(const std::string& record, const std::string& record_size,
                        const std::string& trace, bool screenshots, bool safe);
// Opens the recording (after the music start, which fixes the mixing rate)
// and hands the platform the observers and the exit hook that close it.
// Ends the program with exit code 1 when the output cannot be opened.
void open_port_outputs();
// "vexil: " and the formatted message on standard error, then exit code 1.
[[noreturn]] void refuse(const char* format, const char* value);

}  // namespace vexil
