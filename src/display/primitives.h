// Clipped pixel writes and the keyed sprite copy on 320-wide pages.
#pragma once

#include <cstdint>

namespace vexil {

// Clip bounds: x_min <= x < x_end, y_min <= y < y_end.
void put_pixel_clipped(int32_t x, int32_t y, uint8_t colour, uint8_t* page, int32_t x_min,
                       int32_t x_end, int32_t y_min, int32_t y_end);

// Copies sprite bytes above key, in groups of four (rows of the rounded-up width).
void blit_keyed(uint8_t* page, int32_t top, int32_t left, const uint8_t* sprite, int32_t width,
                int32_t height, int32_t x_min, int32_t x_end, int32_t y_min, int32_t y_end,
                int32_t key);

}  // namespace vexil
