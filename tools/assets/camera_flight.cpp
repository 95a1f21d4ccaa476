// Camera flights: sampled loops written as ".vue" frame, transform and camera lines.
#include "assets/camera_flight.h"

#include <cstdio>

namespace vexil::tools {

std::vector<FlightFrame> flight_loop(int count, FlightFrame (*path)(double t)) {
  std::vector<FlightFrame> frames;
  for (int i = 0; i < count; ++i) frames.push_back(path(static_cast<double>(i) / count));
  return frames;
}

std::string vue_text(const std::vector<FlightFrame>& frames) {
  std::string text;
  char line[256];
  size_t blocks = frames.empty() ? 0 : frames.size() + 1;
  for (size_t i = 0; i < blocks; ++i) {
    const FlightFrame& f = frames[i % frames.size()];
    std::snprintf(line, sizeof line, "frame %zu\n", i);
    text += line;
    // Translation, rotation and scale of the camera node; the show reads none of them.
    std::snprintf(line, sizeof line, "transform %.4f %.4f %.4f 0.0000 0.0000 0.0000 1.0000 1.0000 1.0000\n", f.eye.x,
                  f.eye.z, f.eye.y);
    text += line;
    // Eye, target, then roll and field of view (stored by the loader, read by nothing).
    std::snprintf(line, sizeof line, "camera %.4f %.4f %.4f %.4f %.4f %.4f 0.0000 45.0000\n", f.eye.x, f.eye.z, f.eye.y,
                  f.target.x, f.target.z, f.target.y);
    text += line;
  }
  return text;
}

}  // namespace vexil::tools
