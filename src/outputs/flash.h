// Frame analysis of the shown picture: relative luminance, changed pixels, and general and red flashes.
#pragma once

#include <cstdint>

#include "common/page.h"

namespace vexil {

// How the flash rules are read here (photosensitivity guidance for
// general and red flashes):
//  - Luminance is relative luminance of the colour each pixel shows: the
//    DAC's 6 bits spread to 8 as the window does, sRGB to linear light, then
//    0.2126 R + 0.7152 G + 0.0722 B.
//  - Flashes are counted per region, not per pixel: the screen is 16 x 10
//    regions of 20 x 20 pixels, and a region's state is the mean linear
//    light of its pixels. A texture sliding past a pixel swings that pixel
//    from dark to bright and back, but it is motion, not a flash; a whole
//    region (a fortieth of the width, a tenth of the height) going bright
//    and dark is.
//  - A transition of a region is a swing of its luminance of at least 0.1
//    from the last extreme it reached, against the swing before, where the
//    darker of the two states is below 0.8. A swing is followed over as many
//    ticks as it takes: a fade is one transition once it has gone 0.1,
//    however many ticks it spans, and wobbles smaller than 0.1 never count.
//    A flash is two transitions (a pair of opposing changes), so counts come
//    in halves.
//  - A red transition is the same walk on the red value 320 * max(0, R - G
//    - B) of the region's mean linear light, with a swing of more than 20,
//    counted when one of its two ends is a saturated red (R / (R + G + B) at
//    least 0.8).
//  - The count of a second is taken over the last FLASH_WINDOW_TICKS ticks
//    (one second less 27 microseconds of the 70.0019 Hz tick). The screen
//    flashes N times in that second when at least a quarter of the regions
//    (40 of 160) made 2N transitions or more each in it, wherever they lie:
//    the quarter may be one block or scattered.
constexpr int FLASH_WINDOW_TICKS = 70;
constexpr int FLASH_REGION = 20;  // pixels a side
constexpr int FLASH_REGIONS_X = SCREEN_W / FLASH_REGION;
constexpr int FLASH_REGIONS_Y = SCREEN_H / FLASH_REGION;
constexpr int FLASH_REGIONS = FLASH_REGIONS_X * FLASH_REGIONS_Y;
constexpr int FLASH_QUARTER = FLASH_REGIONS / 4;
constexpr int FLASH_LIMIT = 3;  // flashes a second that the guidance allows

// Luminance and the red value in fixed point: 1.0 is LUMA_ONE, the red
// value's 1 is RED_ONE.
constexpr int LUMA_ONE = 65535;
constexpr int LUMA_SWING = 6554;  // 0.1
constexpr int LUMA_DARK = 52428;  // 0.8: the darker state must be below it
constexpr int RED_ONE = 100;
constexpr int RED_SWING = 2000;   // 20, which a swing must exceed

// What one DAC shows, colour by colour.
struct DacLook {
  uint32_t key[256];     // the three 6-bit components: equal keys, equal colours
  uint16_t luma[256];    // relative luminance, LUMA_ONE for white
  uint16_t linear[256][3];  // linear-light red, green, blue, LUMA_ONE for full
  // Luminance, red and half of green + blue in fields of 21 bits, so that
  // one add sums all three over a row of a region (20 * 65535 < 2^21).
  uint64_t packed[256];
};
void dac_look(const uint8_t* dac, DacLook* look);
// sRGB to linear light of an 8-bit component, and back (rounded).
float srgb8_to_linear(uint8_t v8);
uint8_t linear_to_srgb8(float linear);
// Linear light (0..1) of a 6-bit DAC level as shown.
float dac6_to_linear(uint32_t v6);

// One region's walk: the last extreme and the way it went.
struct RegionWalk {
  int32_t ext = 0;
  int8_t dir = 0;        // +1 rising, -1 falling, 0 no transition yet
  uint8_t saturated = 0;  // the red walk: the extreme is a saturated red
};

// What a frame shows, region by region.
struct RegionStates {
  int32_t luma[FLASH_REGIONS];
  int32_t red[FLASH_REGIONS];
  uint8_t saturated[FLASH_REGIONS];
};
void region_states(const uint8_t* page, const DacLook& look, RegionStates* out);

// The walks and the sliding one-second counts.
struct FlashCounter {
  int64_t ticks = 0;
  RegionWalk luma[FLASH_REGIONS];
  RegionWalk red[FLASH_REGIONS];
  uint8_t luma_count[FLASH_REGIONS];  // transitions in the window
  uint8_t red_count[FLASH_REGIONS];
  uint8_t luma_ring[FLASH_WINDOW_TICKS][FLASH_REGIONS];  // a transition at that tick
  uint8_t red_ring[FLASH_WINDOW_TICKS][FLASH_REGIONS];
  uint8_t page[PAGE_BYTES];  // the page and colours shown at the tick before
  uint32_t key[256];
  int32_t index_count[256];  // pixels of each index on that page
};

struct FlashFrame {
  float mean_luma;      // 0..1
  float changed;        // fraction of the pixels whose colour differs from the tick before
  float flashes;        // general flashes in the second ending here, over a quarter of the screen
  float red_flashes;
  float over_area;      // fraction of the screen flashing more than FLASH_LIMIT times in that second
  float red_over_area;
  int transitions;      // regions that made a general transition at this tick
  uint8_t index_used[256];  // 1 where some pixel shows the colour index
};

void flash_reset(FlashCounter* counter);
// One tick: the page under the DAC as shown.
void flash_frame(FlashCounter* counter, const uint8_t* page, const uint8_t* dac, FlashFrame* out);

// Steps of flash_frame, for the limiter that tries a frame before showing it.
// flash_begin drops the transitions that leave the window; flash_try counts
// the regions that would then have made more than 2 * limit transitions in
// the window (general and red) if `states` were shown, changing nothing;
// flash_commit shows the page under `look`.
void flash_begin(FlashCounter* counter);
void flash_try(const FlashCounter& counter, const RegionStates& states, int limit, int* over, int* red_over);
void flash_commit(FlashCounter* counter, const uint8_t* page, const DacLook& look, FlashFrame* out);
// flash_commit in two halves, for an analysis whose ticks are measured in
// other processes: flash_measure takes what needs the page (its regions,
// and the pixels whose colour changed since the page before, which this
// page becomes); flash_walk steps the walks and the window on those
// figures alone and fills `out` but for index_used.
int flash_measure(FlashCounter* counter, const uint8_t* page, const DacLook& look, RegionStates* states);
void flash_walk(FlashCounter* counter, const RegionStates& states, int changed, FlashFrame* out);
// The pixels whose colour differs between two pages under their looks.
int changed_between(const uint8_t* before, const DacLook& before_look, const uint8_t* page, const DacLook& look);

// The walk's rule: would `value` from the walk's extreme be a transition?
inline bool luma_transition(int value, const RegionWalk& w) {
  if (w.dir >= 0 && w.ext - value >= LUMA_SWING && value < LUMA_DARK) return true;
  if (w.dir <= 0 && value - w.ext >= LUMA_SWING && w.ext < LUMA_DARK) return true;
  return false;
}
// The red walk turns on every swing of more than 20; the turn counts as a
// red transition when one of its ends is a saturated red.
inline bool red_swing(int value, const RegionWalk& w) {
  if (w.dir >= 0 && w.ext - value > RED_SWING) return true;
  if (w.dir <= 0 && value - w.ext > RED_SWING) return true;
  return false;
}

}  // namespace vexil
