// Nearest-neighbour picture zoom about the centre, copying non-zero pixels.
#pragma once

#include <cstdint>

namespace vexil {

// zoom_index selects zoom_table (source step in 1/1024 per pixel); it is
// held inside 0..359. The rectangle is kept inside the 320x200 page.
void zoom_picture(const uint8_t* source, uint8_t* dest, int32_t zoom_index, int32_t centre_x,
                  int32_t centre_y, int32_t half_height, int32_t half_width);

}  // namespace vexil
