// libFuzzer target: the camera script loader over any text; the first byte picks the script's row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "assets/camera.h"
#include "fuzz_log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_log_to_nowhere();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int id = data[0] % vexil::CAMERA_FILE_COUNT;
  vexil::CameraScript* script = nullptr;
  if (vexil::load_camera_memory(id, reinterpret_cast<const char*>(data + 1), size - 1, &script) != 0) return 0;
  if (script == nullptr || script->frame_count < 1) std::abort();
  // Every frame's word is terminated within its field.
  for (int i = 0; i < script->frame_count; ++i) {
    bool terminated = false;
    for (char c : script->frames[i].word) terminated |= c == '\0';
    if (!terminated) std::abort();
  }
  vexil::free_camera_script(&script);
  return 0;
}
