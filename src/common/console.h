// Console text: exact bytes on standard output.
#pragma once

namespace vexil {

// printf to standard output, flushed; write errors are ignored.
void console_printf(const char* format, ...);
// While held, console text is kept instead of written: a run that answers
// with something else (a list) and shows its console only when it fails.
void console_hold();
// Ends the hold; with `write`, the kept text goes out now, else it is dropped.
void console_release(bool write);
// True when standard output is a terminal (text mode clears it then).
bool stdout_is_terminal();

// The title banner line, an empty line, the version line, the info line and
// the contact line; with trailing_empty, an empty line after the contact line.
void print_title_block(bool trailing_empty);

// The title banner line, the version string and the contact line, without
// line ends (the log header uses them).
const char* title_line();
const char* version_text();
const char* contact_line();

}  // namespace vexil
