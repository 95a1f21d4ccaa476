// Kernels and per-frame steps of scenes 5 to 9 that the tests call directly.
#pragma once

#include <cstdint>

namespace vexil {

// Scene 7: the picture `source` (320x200), turned by `angle` whole degrees and
// scaled by zoom_table[zoom_index] (1024 is natural size), written into the
// 320-wide `dest` about its centre (160, 100) wherever dest holds `key` and
// the picture is not 0. Angles outside 0..359 are taken modulo 360, the zoom
// index and the half sizes are held inside their tables and the page.
void rotozoom_keyed(const uint8_t* source, uint8_t* dest, uint8_t key, int32_t angle,
                    int32_t zoom_index, int32_t half_height, int32_t half_width);

// Scene 9: one frame's size pulse of the blob, the four tests in order.
void pulse_blob_size(float* size, int32_t* growing);

}  // namespace vexil
