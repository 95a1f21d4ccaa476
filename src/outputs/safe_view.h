// The -safe view: the DAC as presented, held back where a change would flash above the limit.
#pragma once

#include <cstdint>

namespace vexil {

// Starts the view afresh: no frames shown yet.
void safe_view_reset();
// The DAC to present with `page` this tick in place of `dac`. Each colour
// passes as it is unless the frame would make more than FLASH_LIMIT - 1
// general or red flashes in a second over an eighth of the screen (a
// margin under the limit of FLASH_LIMIT over a quarter, for what moves on
// the page and no colour can hold); then the colours of the regions near
// that count go only part of the way from what their pixels showed. The page, the DAC
// and everything the show computes are left as they are. The pointer holds
// until the next call.
const uint8_t* safe_view_present(const uint8_t* page, const uint8_t* dac);
// How many ticks were held back since the reset.
int64_t safe_view_held_ticks();
// Of those, the ticks where even colours kept where they were would pass
// the view's own margin (a flash a second under the limit, half the area):
// the page itself changed too much, and they are shown so.
int64_t safe_view_missed_ticks();

}  // namespace vexil
