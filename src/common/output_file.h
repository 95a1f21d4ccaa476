// Files the program writes: opened without following a final link, and failed writes kept for the end of the run.
#pragma once

#include <cstdio>

namespace vexil {

// Descriptors 0, 1 and 2 that are closed are opened on /dev/null, so that no
// file opened later takes their place. Call first of all.
void hold_standard_descriptors();

enum OutputFlags {
  // A name the program made up (inside the data directory, a recording's
  // folder): a final symbolic link is refused, and so is anything but a
  // regular file. Without it the name is the user's and may be a link, a
  // pipe or a device they chose; a folder is refused all the same.
  OUTPUT_OWN_NAME = 1,
  OUTPUT_EXCLUSIVE = 2,  // the file must not exist yet
};

// Opens `path` for writing, created with mode 0666 (less the umask), and
// truncated unless exclusive. Never waits for a reader of a FIFO. Returns
// the descriptor (close-on-exec), or -1 with errno set.
int open_output_fd(const char* path, int flags);
// The same as a stdio stream ("wb"); null on failure.
FILE* open_output_file(const char* path, int flags);

// A write to `name` that failed (a short write, a full disk, a closed
// reader): the first one of each name is kept, with errno's text, and
// printed by report_write_failures.
void note_write_failure(const char* name, int error);
int write_failure_count();
// Prints each failed write kept so far on stderr ("vexil: writing NAME
// failed: ...") and forgets them; returns how many there were.
int report_write_failures();

// Pipes and sockets that output goes to (stdout, stderr, the trace) stop
// waiting for their reader: used once a stop is asked for, so that the way
// out never blocks on a reader that has gone away. Safe in a signal handler.
void register_blocking_output(int fd);
void stop_blocking_outputs();

}  // namespace vexil
