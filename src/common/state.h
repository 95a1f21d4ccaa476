// Option flags, the render log and the scene counter shared across subsystems.
#pragma once

#include <cstdint>
#include <cstdio>

namespace vexil {

// Option flags of the command line, 0 or 1.
extern int opt_help;
extern int opt_log;
extern int opt_auto;
extern int opt_setup;
extern int opt_nosound;

// The render log, open only during start-up and only with -log.
extern FILE* log_file;

// Writes to log_file as a DOS text-mode stream would: every "\n" reaches the
// disk as "\r\n". Does nothing when the log is not open.
void log_printf(const char* format, ...);

// The scene being played, 1..14 (0 before the first scene starts).
extern int current_scene;

}  // namespace vexil
