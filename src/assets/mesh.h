// Mesh files: the thirteen ".qvr" loaders, one routine driven by a table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/records.h"

namespace vexil {

extern MeshSet vexil_set;
extern MeshSet spike_set;
extern MeshSet star_set;
extern MeshSet prince_set;
extern MeshSet brain_set;
extern MeshSet starpth_set;
extern MeshSet ball_set;
extern MeshSet radio_set;
extern MeshSet puzzle_set;
extern MeshSet dual_set;
extern MeshSet amorph_set;
extern MeshSet house_set;
extern MeshSet whirl_set;

enum MeshFileId {
  MESH_VEXIL00, MESH_SPIKE, MESH_STAR, MESH_PRINCE, MESH_BRAIN, MESH_STARPTH, MESH_3DBALL,
  MESH_RADIO, MESH_PUZZLE, MESH_DUAL, MESH_AMORPH, MESH_HOUSE, MESH_WHIRL, MESH_FILE_COUNT
};

// Loads mesh file `id` into its set. 0 on success, -1 on failure.
int load_mesh_file(int id, int base_offset);

// The same load from bytes in memory into `out` (the fuzzer, the asset tool).
int load_mesh_memory(int id, const uint8_t* data, size_t size, MeshSet* out);

// Releases what a load put in `set` and clears it. The show never calls it
// (its sets live for the whole run); tools, tests and fuzzers that load
// again do.
void free_mesh_set(MeshSet* set);

// DOS name of mesh file `id` ("meshes\vexil00.qvr").
const char* mesh_file_name(int id);

}  // namespace vexil
