// The progress line of a capture on standard error.
#pragma once

#include <cstdint>

namespace vexil {

// Starts the progress line; when standard error is not a terminal it
// prints a whole line each time the show passes another tenth.
void progress_start();
// Called at each tick boundary; redraws the line a few times a second.
// The speed counts from the first tick it is given.
void progress_tick(int32_t tick);
// Ends the line with a newline (when one was drawn).
void progress_finish();

}  // namespace vexil
