// Camera scripts: the four ".vue" loaders of camera flights.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/records.h"

namespace vexil {

extern CameraScript* vexil_script;
extern CameraScript* prince_script;
extern CameraScript* radio_script;
extern CameraScript* house_script;

enum CameraFileId { CAMERA_VEXIL00, CAMERA_PRINCE, CAMERA_RADIO, CAMERA_HOUSE, CAMERA_FILE_COUNT };

// Loads camera script `id`. 0 on success, -1 on failure.
int load_camera_script(int id, int base_offset);

// The same load from text in memory (the fuzzer, the asset tool).
int load_camera_memory(int id, const char* text, size_t size, CameraScript** out);

// Releases a script a load made and sets the pointer to null. The show never
// calls it; tools, tests and fuzzers that load again do.
void free_camera_script(CameraScript** script);

const char* camera_file_name(int id);

// Frame `index` of a camera script; null when the script has no frames. An
// index past the end (a script of one frame) reads frame index mod count.
const CameraFrame* script_frame(const CameraScript* script, int32_t index);
// The next script index: +1, back to 0 on reaching the frame count.
int32_t next_script_index(int32_t index, const CameraScript* script);

}  // namespace vexil
