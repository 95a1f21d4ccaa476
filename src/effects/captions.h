// Captions that shake: a keyed sprite drawn a random few pixels above and left of its place.
#pragma once

#include <cstdint>

namespace vexil {

// A caption that shakes: the column draws its random number first, then the
// row, each (demo_rand() mod 10) below its base. Keyed on 0 into frame_buf,
// clipped to the page.
void draw_caption(const uint8_t* sprite, int32_t width, int32_t height, int32_t base_col,
                  int32_t base_row);

}  // namespace vexil
