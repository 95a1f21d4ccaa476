// The -safe view: where a frame would flash once too often, its colours go only part of the way.
#include "outputs/safe_view.h"

#include <cstring>

#include "common/page.h"
#include "outputs/flash.h"

namespace vexil {

namespace {

FlashCounter g_counter;  // the presented frames, walked as the analysis walks them
bool g_started = false;
uint8_t g_shown[PALETTE_BYTES];
int64_t g_held = 0;
int64_t g_missed = 0;

// The view holds the colours to one flash a second less than the limit,
// over half the area: a page that changes by itself (something moving
// across the regions, which no colour can hold) then still has room for
// a flash before the limit.
constexpr int SAFE_LIMIT = FLASH_LIMIT - 1;
constexpr int SAFE_OVER = FLASH_QUARTER / 2;

bool passes(const uint8_t* page, const DacLook& look) {
  RegionStates states;
  region_states(page, look, &states);
  int over = 0, red_over = 0;
  flash_try(g_counter, states, SAFE_LIMIT, &over, &red_over);
  return over < SAFE_OVER && red_over < SAFE_OVER;
}

uint8_t to_dac6(double linear) {
  int v8 = linear_to_srgb8(static_cast<float>(linear));
  return static_cast<uint8_t>((v8 * 63 + 127) / 255);
}

}  // namespace

void safe_view_reset() {
  flash_reset(&g_counter);
  g_started = true;
  g_held = 0;
  g_missed = 0;
}

int64_t safe_view_held_ticks() { return g_held; }
int64_t safe_view_missed_ticks() { return g_missed; }

const uint8_t* safe_view_present(const uint8_t* page, const uint8_t* dac) {
  if (!g_started) safe_view_reset();
  DacLook look;
  dac_look(dac, &look);
  flash_begin(&g_counter);
  std::memcpy(g_shown, dac, PALETTE_BYTES);
  if (passes(page, look)) {
    flash_commit(&g_counter, page, look, nullptr);
    return g_shown;
  }
  ++g_held;
  // The regions that made as many transitions in the last second as the
  // view allows: every colour shown in them starts from what its pixels
  // there showed and goes towards the colour asked for only as far as
  // keeps the second within the view's limit. Colours elsewhere pass as
  // they are.
  const int edge = 2 * SAFE_LIMIT;
  double prev[256][3] = {};
  int pixels[256] = {}, kept[256] = {};
  for (int r = 0; r < FLASH_REGIONS; ++r) {
    if (g_counter.luma_count[r] < edge && g_counter.red_count[r] < edge) continue;
    int x0 = (r % FLASH_REGIONS_X) * FLASH_REGION, y0 = (r / FLASH_REGIONS_X) * FLASH_REGION;
    for (int y = y0; y < y0 + FLASH_REGION; ++y) {
      for (int x = x0; x < x0 + FLASH_REGION; ++x) {
        int i = y * SCREEN_W + x;
        uint8_t c = page[i];
        // The colour this pixel showed at the tick before.
        uint32_t k = g_counter.key[g_counter.page[i]];
        prev[c][0] += dac6_to_linear((k >> 12) & 63);
        prev[c][1] += dac6_to_linear((k >> 6) & 63);
        prev[c][2] += dac6_to_linear(k & 63);
        ++pixels[c];
        kept[c] += g_counter.page[i] == c;
      }
    }
  }
  // Each colour starts from the colour it had (right when only the DAC
  // changed, and where a texture moves its indices about); when even that
  // flashes too often (the page changed under the colours, as in a strobe
  // of pages), from the mean of what its pixels showed, or from the colour
  // it had where most of its pixels kept their index.
  double own[256][3], mean[256][3];
  for (int c = 0; c < 256; ++c) {
    uint32_t k = g_counter.key[c];
    bool kept_most = pixels[c] > 0 && 2 * kept[c] >= pixels[c];
    for (int j = 0; j < 3; ++j) {
      own[c][j] = dac6_to_linear((k >> (12 - 6 * j)) & 63);
      mean[c][j] = pixels[c] == 0 || kept_most ? own[c][j] : prev[c][j] / pixels[c];
    }
  }
  // The largest share of the way that passes, halved down to a 256th;
  // when none does, the colours stay where they start.
  DacLook held;
  const double (*from)[3] = own;
  auto make = [&](double t) {
    for (int c = 0; c < 256; ++c) {
      if (pixels[c] == 0) continue;
      for (int j = 0; j < 3; ++j) {
        double aim = static_cast<double>(look.linear[c][j]) / LUMA_ONE;
        g_shown[c * 3 + j] = to_dac6(from[c][j] + t * (aim - from[c][j]));
      }
    }
    dac_look(g_shown, &held);
  };
  auto search = [&]() {
    double lo = 0.0, hi = 1.0;
    for (int step = 0; step < 8; ++step) {
      double mid = (lo + hi) / 2;
      make(mid);
      if (passes(page, held))
        lo = mid;
      else
        hi = mid;
    }
    make(lo);
    return lo > 0.0 || passes(page, held);
  };
  if (!search()) {
    from = mean;
    if (!search()) ++g_missed;
  }
  flash_commit(&g_counter, page, held, nullptr);
  return g_shown;
}

}  // namespace vexil
