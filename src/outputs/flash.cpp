// Luminance and flash counting of shown frames: walks of 20x20 regions over a sliding one-second window.
#include "outputs/flash.h"

#include <cmath>
#include <cstring>

#include "common/dac.h"

namespace vexil {

namespace {

// A real key has 18 bits, at most 0x3FFFF, so this value differs from every colour's key.
constexpr uint32_t NO_KEY = 0xFFFFFFFFu;
constexpr int REGION_PIXELS = FLASH_REGION * FLASH_REGION;

// The regions with `count` transitions or more in the window.
int at_least(const uint8_t* count, int at) {
  int n = 0;
  for (int r = 0; r < FLASH_REGIONS; ++r) n += count[r] >= at;
  return n;
}

// The most transitions that a quarter of the regions made each.
int quarter_transitions(const uint8_t* count) {
  int hist[FLASH_WINDOW_TICKS + 1] = {};
  for (int r = 0; r < FLASH_REGIONS; ++r) ++hist[count[r]];
  int n = 0;
  for (int k = FLASH_WINDOW_TICKS; k > 0; --k) {
    n += hist[k];
    if (n >= FLASH_QUARTER) return k;
  }
  return 0;
}

// One step of a walk; true on a turn.
bool step_luma(RegionWalk* w, int value) {
  // Going further the same way only moves the extreme. A change too small to turn leaves the
  // extreme alone, so a slow fade adds up: from 10000 with no direction yet, 13000 does nothing
  // and 16554 turns.
  if ((w->dir > 0 && value > w->ext) || (w->dir < 0 && value < w->ext)) {
    w->ext = value;
    return false;
  }
  if (!luma_transition(value, *w)) return false;
  // The direction is taken against the old extreme, so it must be set before ext is overwritten.
  w->dir = static_cast<int8_t>(value > w->ext ? 1 : -1);
  w->ext = value;
  return true;
}

// Unlike step_luma, this can turn and still return false: the walk follows every swing, but only
// one with a saturated end is counted. The flag always belongs to the stored extreme and moves
// with it.
bool step_red(RegionWalk* w, int value, uint8_t saturated) {
  if ((w->dir > 0 && value > w->ext) || (w->dir < 0 && value < w->ext)) {
    w->ext = value;
    w->saturated = saturated;
    return false;
  }
  if (!red_swing(value, *w)) return false;
  bool counts = (saturated | w->saturated) != 0;
  w->dir = static_cast<int8_t>(value > w->ext ? 1 : -1);
  w->ext = value;
  w->saturated = saturated;
  return counts;
}

}  // namespace

float srgb8_to_linear(uint8_t v8) {
  float c = static_cast<float>(v8) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

uint8_t linear_to_srgb8(float linear) {
  // Written as a negation so that NaN also gives 0.
  if (!(linear > 0.0f)) return 0;
  if (linear >= 1.0f) return 255;
  float c = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
  return static_cast<uint8_t>(std::lround(c * 255.0f));
}

namespace {

// The 64 levels of a component as shown, in linear light.
struct Levels {
  float linear[64];
  uint16_t fixed[64];
};
// Built once, on the first call, and only read afterwards.
const Levels& levels() {
  static const Levels table = [] {
    Levels t;
    for (int v = 0; v < 64; ++v) {
      t.linear[v] = srgb8_to_linear(dac_to_8bit(static_cast<uint8_t>(v)));
      t.fixed[v] = static_cast<uint16_t>(std::lround(t.linear[v] * LUMA_ONE));
    }
    return t;
  }();
  return table;
}

}  // namespace

float dac6_to_linear(uint32_t v6) { return levels().linear[v6 & 63]; }

void dac_look(const uint8_t* dac, DacLook* look) {
  const uint16_t* level = levels().fixed;
  for (int c = 0; c < 256; ++c) {
    int r6 = dac[c * 3] & 63, g6 = dac[c * 3 + 1] & 63, b6 = dac[c * 3 + 2] & 63;
    look->key[c] = static_cast<uint32_t>((r6 << 12) | (g6 << 6) | b6);
    look->linear[c][0] = level[r6];
    look->linear[c][1] = level[g6];
    look->linear[c][2] = level[b6];
    // Rounding in the weighted sum may take white slightly past LUMA_ONE; the clamp below keeps
    // the value within 16 bits.
    double y = 0.2126 * level[r6] + 0.7152 * level[g6] + 0.0722 * level[b6];
    look->luma[c] = static_cast<uint16_t>(std::lround(y < LUMA_ONE ? y : LUMA_ONE));
    // Green and blue are halved because 20 pixels of their full sum could reach 2621400, past the
    // 2097152 that a field holds. The shifts 21 and 42 must agree with FIELD.
    look->packed[c] = look->luma[c] | (uint64_t{level[r6]} << 21) | (uint64_t{(level[g6] + level[b6]) / 2u} << 42);
  }
}

namespace {

constexpr int FIELD = 21;
constexpr uint64_t FIELD_MASK = (uint64_t{1} << FIELD) - 1;

// The region sums of a page under a look.
void scan(const uint8_t* page, const DacLook& look, RegionStates* out) {
  int64_t luma[FLASH_REGIONS] = {}, red[FLASH_REGIONS] = {}, rest[FLASH_REGIONS] = {};
  for (int y = 0; y < SCREEN_H; ++y) {
    const uint8_t* row = page + y * SCREEN_W;
    // Regions are numbered row by row: the pixel at x 130, y 45 is in region 2 * 16 + 6 = 38.
    int base = (y / FLASH_REGION) * FLASH_REGIONS_X;
    for (int rx = 0; rx < FLASH_REGIONS_X; ++rx) {
      uint64_t sum = 0;
      const uint8_t* p = row + rx * FLASH_REGION;
      // The packed sum starts afresh for each row of a region: all 400 pixels together would carry
      // from one field into the next.
      for (int x = 0; x < FLASH_REGION; ++x) sum += look.packed[p[x]];
      luma[base + rx] += static_cast<int64_t>(sum & FIELD_MASK);
      red[base + rx] += static_cast<int64_t>((sum >> FIELD) & FIELD_MASK);
      // Doubling undoes the halving in dac_look, give or take the unit lost on an odd green +
      // blue.
      rest[base + rx] += static_cast<int64_t>((sum >> (2 * FIELD)) & FIELD_MASK) * 2;
    }
  }
  for (int i = 0; i < FLASH_REGIONS; ++i) {
    out->luma[i] = static_cast<int32_t>(luma[i] / REGION_PIXELS);
    // 320 * max(0, R - G - B), with R, G, B the region's mean linear light.
    int64_t excess = red[i] - rest[i];
    // Mean red 0.5 with green + blue 0.1 gives 320 * 0.4 = 128, stored as 12800. The product needs
    // 64 bits.
    out->red[i] = excess > 0 ? static_cast<int32_t>(excess * 320 * RED_ONE / (static_cast<int64_t>(REGION_PIXELS) * LUMA_ONE)) : 0;
    int64_t all = red[i] + rest[i];
    // R / (R + G + B) >= 0.8 without a division; a black region is not saturated.
    out->saturated[i] = all > 0 && red[i] * 5 >= all * 4 ? 1 : 0;
  }
}

// The pixels whose colour changed since the page before, which becomes
// this one. Only the bytes that differ are looked at one by one; a pixel
// that kept its index changed when the DAC changed that colour, and those
// are counted by index from the pixels of each index.
int changed_pixels(FlashCounter* counter, const uint8_t* page, const DacLook& look) {
  int changed = 0;
  int32_t moved_to[256] = {};
  int32_t* count = counter->index_count;
  const uint32_t* before = counter->key;
  uint8_t* prev = counter->page;
  for (int w = 0; w < PAGE_BYTES; w += 8) {
    uint64_t a, b;
    std::memcpy(&a, page + w, 8);
    std::memcpy(&b, prev + w, 8);
    if (a == b) continue;
    for (int k = w; k < w + 8; ++k) {
      uint8_t now = page[k], was = prev[k];
      if (now == was) continue;
      --count[was];
      ++count[now];
      ++moved_to[now];
      // Compared by colour: a pixel that moves to another index showing the same colour has not
      // changed.
      changed += look.key[now] != before[was];
    }
    std::memcpy(prev + w, &a, 8);
  }
  // Pixels that moved to an index were judged above, so they are taken off here. If index 5
  // changed colour and 30 of its 100 pixels have just arrived, 70 are added.
  for (int c = 0; c < 256; ++c)
    if (look.key[c] != before[c]) changed += count[c] - moved_to[c];
  // Only now may the old keys go, since `before` points at them.
  std::memcpy(counter->key, look.key, sizeof look.key);
  return changed;
}

}  // namespace

void region_states(const uint8_t* page, const DacLook& look, RegionStates* out) { scan(page, look, out); }

void flash_reset(FlashCounter* counter) {
  counter->ticks = 0;
  for (int r = 0; r < FLASH_REGIONS; ++r) {
    counter->luma[r] = RegionWalk();
    counter->red[r] = RegionWalk();
  }
  std::memset(counter->luma_count, 0, sizeof counter->luma_count);
  std::memset(counter->red_count, 0, sizeof counter->red_count);
  std::memset(counter->luma_ring, 0, sizeof counter->luma_ring);
  std::memset(counter->red_ring, 0, sizeof counter->red_ring);
  std::memset(counter->page, 0, sizeof counter->page);
  // The cleared page is all index 0, and index_count must agree with it or the first page would
  // drive that count below zero.
  for (uint32_t& k : counter->key) k = NO_KEY;
  std::memset(counter->index_count, 0, sizeof counter->index_count);
  counter->index_count[0] = PAGE_BYTES;
}

// The slot about to be reused holds the marks of 70 ticks ago: tick 70 reuses slot 0. Each count
// stays the sum of its region's marks in the ring, so this must run before flash_walk on every
// tick. Repeating it before the walk changes nothing, as the slot is then zero.
void flash_begin(FlashCounter* counter) {
  int slot = static_cast<int>(counter->ticks % FLASH_WINDOW_TICKS);
  for (int r = 0; r < FLASH_REGIONS; ++r) {
    counter->luma_count[r] = static_cast<uint8_t>(counter->luma_count[r] - counter->luma_ring[slot][r]);
    counter->red_count[r] = static_cast<uint8_t>(counter->red_count[r] - counter->red_ring[slot][r]);
    counter->luma_ring[slot][r] = 0;
    counter->red_ring[slot][r] = 0;
  }
}

void flash_try(const FlashCounter& counter, const RegionStates& states, int limit, int* over, int* red_over) {
  int luma_over = 0, reds_over = 0;
  bool first = counter.ticks == 0;
  for (int r = 0; r < FLASH_REGIONS; ++r) {
    // Applies the test of step_luma without moving the walk. With limit 3, six transitions pass
    // and a seventh puts the region over. On the first tick the walks have no extreme yet, so
    // nothing can turn.
    int n = counter.luma_count[r] + (!first && luma_transition(states.luma[r], counter.luma[r]) ? 1 : 0);
    luma_over += n > 2 * limit;
    const RegionWalk& w = counter.red[r];
    bool red_turn = !first && red_swing(states.red[r], w) && (states.saturated[r] | w.saturated) != 0;
    reds_over += counter.red_count[r] + (red_turn ? 1 : 0) > 2 * limit;
  }
  *over = luma_over;
  *red_over = reds_over;
}

void flash_commit(FlashCounter* counter, const uint8_t* page, const DacLook& look, FlashFrame* out) {
  RegionStates states;
  int changed = flash_measure(counter, page, look, &states);
  flash_walk(counter, states, changed, out);
  if (out == nullptr) return;
  // Read after flash_measure has brought index_count up to this page.
  for (int c = 0; c < 256; ++c) out->index_used[c] = counter->index_count[c] > 0;
}

// Replaces the counter's previous page and keys, so it is called once per shown page, in order;
// the tick count and the walks stay as they are.
int flash_measure(FlashCounter* counter, const uint8_t* page, const DacLook& look, RegionStates* states) {
  scan(page, look, states);
  return changed_pixels(counter, page, look);
}

void flash_walk(FlashCounter* counter, const RegionStates& states, int changed, FlashFrame* out) {
  bool first = counter->ticks == 0;
  int slot = static_cast<int>(counter->ticks % FLASH_WINDOW_TICKS);
  int transitions = 0;
  for (int r = 0; r < FLASH_REGIONS; ++r) {
    // The first page only sets the starting extremes; the direction stays 0, so the first
    // transition may go either way.
    if (first) {
      counter->luma[r].ext = states.luma[r];
      counter->red[r].ext = states.red[r];
      counter->red[r].saturated = states.saturated[r];
      continue;
    }
    if (step_luma(&counter->luma[r], states.luma[r])) {
      counter->luma_ring[slot][r] = 1;
      ++counter->luma_count[r];
      ++transitions;
    }
    if (step_red(&counter->red[r], states.red[r], states.saturated[r])) {
      counter->red_ring[slot][r] = 1;
      ++counter->red_count[r];
    }
  }
  ++counter->ticks;
  // There was no page before, and against NO_KEY every pixel would count as changed.
  if (first) changed = 0;
  // Without `out` the walks, window and tick count have still advanced.
  if (out == nullptr) return;
  double sum = 0.0;
  for (int r = 0; r < FLASH_REGIONS; ++r) sum += states.luma[r];
  out->mean_luma = static_cast<float>(sum / (static_cast<double>(FLASH_REGIONS) * LUMA_ONE));
  out->changed = static_cast<float>(changed) / PAGE_BYTES;
  out->flashes = static_cast<float>(quarter_transitions(counter->luma_count)) / 2.0f;
  out->red_flashes = static_cast<float>(quarter_transitions(counter->red_count)) / 2.0f;
  // More than three flashes means seven transitions or more, that is 3.5 flashes.
  out->over_area = static_cast<float>(at_least(counter->luma_count, 2 * FLASH_LIMIT + 1)) / FLASH_REGIONS;
  out->red_over_area = static_cast<float>(at_least(counter->red_count, 2 * FLASH_LIMIT + 1)) / FLASH_REGIONS;
  out->transitions = transitions;
}

int changed_between(const uint8_t* before, const DacLook& before_look, const uint8_t* page, const DacLook& look) {
  int changed = 0;
  for (int i = 0; i < PAGE_BYTES; ++i) changed += look.key[page[i]] != before_look.key[before[i]];
  return changed;
}

void flash_frame(FlashCounter* counter, const uint8_t* page, const uint8_t* dac, FlashFrame* out) {
  DacLook look;
  dac_look(dac, &look);
  flash_begin(counter);
  flash_commit(counter, page, look, out);
}

}  // namespace vexil
