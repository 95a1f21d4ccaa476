// The -safe view: the DAC as presented, held back where a change would flash above the limit.
#pragma once

#include <cstdint>

namespace vexil {

// Starts the view afresh: no frames shown yet.
void safe_view_reset();
// The DAC to present with `page` this tick in place of `dac`. Each colour
// passes as it is unless the frame would make more than FLASH_LIMIT general
// or red flashes in a second over a quarter of the screen; then the colours
// of the pixels that would flash once too often move only part of the way
// from what those pixels showed, short of a transition. The page, the DAC
// and everything the show computes are left as they are. The pointer holds
// until the next call.
const uint8_t* safe_view_present(const uint8_t* page, const uint8_t* dac);
// How many ticks were held back since the reset.
int64_t safe_view_held_ticks();

}  // namespace vexil
