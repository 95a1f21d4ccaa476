// The flicker of the scenes: the palette scaled by the running flicker value, and the stored-angle steps.
#pragma once

#include <cstdint>

namespace vexil {

// The flicker step that ends a scene's frame: `dest` becomes `source` scaled
// by this frame's flicker value, then flicker_index moves on. The palette
// made here is uploaded at the end of the next frame.
void flicker_step(uint8_t* dest, const uint8_t* source);

// The angle steps of scenes that store every sum first and test the stored
// float afterwards (unlike advance_angle, which tests the unrounded sum).
float add_angle_step(float a, float step);  // the float sum
float wrap_stored_angle(float a);           // + -6.2800002 once a >= 6.28

}  // namespace vexil
