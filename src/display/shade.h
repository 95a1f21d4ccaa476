// Brightening lines and the darkening mask blit, on pixels already in a page.
#pragma once

#include <cstdint>

namespace vexil {

void blit_mask_darken(uint8_t* dest, int32_t y, int32_t x, const uint8_t* mask, int32_t width,
                      int32_t height, int32_t x_min, int32_t x_end, int32_t y_min, int32_t y_end,
                      int32_t spare);

// The darkened colour of every pixel of a page, as blit_mask_darken gives
// it: out[i] = light_table[page[i] * 256 + 200].
void darken_page(const uint8_t* page, uint8_t* out);
// blit_mask_darken with the darkened colours at hand: where the mask byte
// is not 0, the pixel takes the byte at the same place of `darkened` (a
// page made by darken_page). The same as blit_mask_darken when `darkened`
// was made from dest as it stands.
void blit_mask_select(uint8_t* dest, int32_t y, int32_t x, const uint8_t* mask, int32_t width,
                      int32_t height, int32_t x_min, int32_t x_end, int32_t y_min, int32_t y_end,
                      const uint8_t* darkened);
int brighten_line_10(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t* dest, int32_t x_min,
                     int32_t x_end, int32_t y_min, int32_t y_end);
int brighten_line_20(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t* dest, int32_t x_min,
                     int32_t x_end, int32_t y_min, int32_t y_end);

}  // namespace vexil
