// Brightening lines and the darkening mask blit, on pixels already in a page.
#pragma once

#include <cstdint>

namespace vexil {

void blit_mask_darken(uint8_t* dest, int32_t y, int32_t x, const uint8_t* mask, int32_t width,
                      int32_t height, int32_t x_min, int32_t x_end, int32_t y_min, int32_t y_end,
                      int32_t spare);
int brighten_line_10(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t* dest, int32_t x_min,
                     int32_t x_end, int32_t y_min, int32_t y_end);
int brighten_line_20(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t* dest, int32_t x_min,
                     int32_t x_end, int32_t y_min, int32_t y_end);

}  // namespace vexil
