// The port's outputs of a run: the trace, the recording and its progress line, and the scene to start from.
#pragma once

namespace vexil {

// Checks the values of -record, -record-size, -trace and -scene and opens the
// trace; a bad value, a video asked for with no ffmpeg on the machine, or a
// trace that cannot be created ends the program here with a message on
// standard error and exit code 1, before anything is loaded.
void check_port_options();
// Opens the recording (after the music start, which fixes the mixing rate)
// and hands the platform the observers and the exit hook that close it.
// Ends the program with exit code 1 when the output cannot be opened.
void open_port_outputs();
// The scene the show is seen from: -scene N, else 1.
int first_live_scene();
// The last scene played before the show ends with exit code 0: -stop-after-scene N
// (0: none, the start-up only; 14 by default).
int last_scene_to_play();

}  // namespace vexil
