// The pack's thirteen mesh files and four camera flights, as a table of rows.
#pragma once

#include <string>
#include <vector>

#include "assets/camera_flight.h"
#include "assets/mesh_file.h"

namespace vexil::tools {

struct ModelFile {
  const char* name;   // file name under DIR/meshes, as the show spells it
  QvrLayout layout;   // how the loader turns the file into the show's axes
  void (*make)(std::vector<MeshObject>* objects, MeshPoint* light);
};

struct FlightFile {
  const char* name;  // file name under DIR/meshes
  int frames;        // frames the loader keeps
  FlightFrame (*path)(double t);
};

// In the order of the show's mesh loaders (vexil00.qvr first, whirl.qvr last).
extern const ModelFile MODEL_FILES[13];
// vexil00.vue, prince.vue, radio.vue, house.vue.
extern const FlightFile FLIGHT_FILES[4];

// The bytes of one mesh file and the text of one flight.
std::vector<uint8_t> model_file_bytes(const ModelFile& file);
std::string flight_file_text(const FlightFile& file);

}  // namespace vexil::tools
