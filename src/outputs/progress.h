// The progress line of a capture on standard error.
#pragma once

#include <cstdint>

namespace vexil {

// Starts the progress line; it stays quiet when standard error is not a terminal.
void progress_start();
// Called at each tick boundary; redraws the line a few times a second.
void progress_tick(int32_t tick);
// Ends the line with a newline (when one was drawn).
void progress_finish();

}  // namespace vexil
