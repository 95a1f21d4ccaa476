// The running flicker value and the stored-angle steps of the scenes.
#include "effects/flicker.h"

#include "display/screen.h"
#include "effects/tables.h"

namespace vexil {

namespace {

// The next flicker_index: +1, from 199 back to 0.
void advance_flicker_index() {
  ++flicker_index;
  if (flicker_index >= 200) flicker_index = 0;
}

}  // namespace

void flicker_step(uint8_t* dest, const uint8_t* source) {
  palette_scale(dest, source, flicker_table[flicker_index]);
  advance_flicker_index();
}

float add_angle_step(float a, float step) { return a + step; }

float wrap_stored_angle(float a) {
  if (static_cast<double>(a) >= 6.28) a = a + -6.28f;
  return a;
}

}  // namespace vexil
