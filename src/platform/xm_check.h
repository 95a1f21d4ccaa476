// The sound kit's own reading of an XM file, before any player sees it, and its error codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexil::platform {

// The kit's XM loader reads the file's structure strictly before the player
// sees it: every header and every pattern's cells inside the file, the order
// list inside the song header. A module that fails here is not played, even
// where the player itself would make do with it.
bool xm_structure_ok(const uint8_t* data, size_t size);

// The kit's error codes.
constexpr int SOUND_ERR_FILE = 1;       // the module file cannot be read
constexpr int SOUND_ERR_MODULE = 2;     // the kit or the player refuses it
constexpr int SOUND_ERR_NO_MODULE = 3;  // playback without a module
constexpr int SOUND_ERR_DEVICE = 4;     // the chosen device does not open

// The whole DOS-named module file under the data directory (at most 64 MiB)
// into `data`, its structure checked: 0, or SOUND_ERR_FILE or SOUND_ERR_MODULE.
int read_xm_module(const char* file_name, std::vector<uint8_t>* data);

// The kit's line for an error code on the console.
void print_sound_error(int code);

}  // namespace vexil::platform
