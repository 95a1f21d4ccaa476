// Camera flights: eye and target per frame, written as ".vue" text.
#pragma once

#include <string>
#include <vector>

#include "assets/mesh_file.h"

namespace vexil::tools {

// One frame of a flight, in the show's axes (y up).
struct FlightFrame {
  MeshPoint eye;
  MeshPoint target;
};

// A closed loop of `count` frames: frame i sits at phase t = i / count of
// `path`, so the frame after the last is the first again.
std::vector<FlightFrame> flight_loop(int count, FlightFrame (*path)(double t));

// The ".vue" text of a flight: one "frame", "transform" and "camera" line per
// frame, the camera's y and z written in the file's axes (exchanged). The
// loader counts one frame less than the file has frame lines and never reads
// the last camera line, so one more block, a copy of the first, closes the file.
std::string vue_text(const std::vector<FlightFrame>& frames);

}  // namespace vexil::tools
