// The sound kit's own reading of an XM file's structure, before any player sees it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexil::platform {

// The kit's XM loader reads the file's structure strictly before the player
// sees it: every header and every pattern's cells inside the file, the order
// list inside the song header. A module that fails here is not played, even
// where the player itself would make do with it.
bool xm_structure_ok(const uint8_t* data, size_t size);

}  // namespace vexil::platform
