// Frames and palettes for the scene tests: running a scene, pages and DACs kept, fades, the generators, PNG dumps.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/page.h"
#include "effects/tables.h"
#include "platform/platform.h"
#include "platform/test_backend.h"
#include "support/png_dump.h"
#include "support/scene_harness.h"

namespace vexil::testing {

// ---- pages and palettes ----------------------------------------------------

using Page = std::vector<uint8_t>;
using Palette = std::array<uint8_t, PALETTE_BYTES>;

inline Page page_of(const uint8_t* p) { return Page(p, p + PAGE_BYTES); }

inline Palette palette_of(const uint8_t* p) {
  Palette out;
  std::memcpy(out.data(), p, PALETTE_BYTES);
  return out;
}

inline Palette filled_palette(uint8_t value) {
  Palette out;
  out.fill(value);
  return out;
}

// (component * level) >> 5, as every fade and flicker of the show.
inline Palette scaled(const Palette& src, int level) {
  Palette out;
  for (int k = 0; k < PALETTE_BYTES; ++k) out[k] = static_cast<uint8_t>((src[k] * level) >> 5);
  return out;
}

inline bool page_equals(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, PAGE_BYTES) == 0; }

inline int pixels_differing(const uint8_t* a, const uint8_t* b) {
  int n = 0;
  for (int i = 0; i < PAGE_BYTES; ++i) n += a[i] != b[i];
  return n;
}

// ---- a scene on the test backend -------------------------------------------

// Runs a scene; false when it ended the program instead of returning. Esc
// is pressed on tick `watchdog`, so a scene that would never end fails.
inline bool run_scene(void (*scene)(), int32_t watchdog = 20000) {
  test_press_esc_at_tick(watchdog);
  try {
    scene();
    return true;
  } catch (const ProgramExit&) {
    return false;
  }
}

// The DAC the test backend kept for recorded frame `record`.
inline Palette recorded_dac(int record) { return palette_of(test_frame_dac(record)); }

// The recorded frames [first, first + count) as pages.
inline std::vector<Page> frames_of(int first, int count) {
  std::vector<Page> out;
  for (int i = first; i < first + count && i < test_frame_count(); ++i) out.push_back(page_of(test_frame_page(i)));
  return out;
}

// The flicker value a frame reads, frame 1 reading the index the scene starts at.
inline int flicker_of_frame(int start_index, int frame) { return flicker_table[(start_index + frame - 1) % 200]; }

// The first index at or after `from` whose flicker value is `value`, or -1.
inline int find_flicker(int value, int from = 0) {
  for (int i = from; i < 200; ++i)
    if (flicker_table[i] == value) return i;
  return -1;
}

struct Rect {
  int x0, y0, x1, y1;  // x0 <= x < x1, y0 <= y < y1
};

// True when every pixel of the page is the background's, or brighter by a
// multiple of 10, or 255: what brightening lines over the background leave.
// Pixels inside the skipped rectangle (a caption) are not looked at.
inline bool only_brightened(const uint8_t* page, const uint8_t* background, int* changed,
                            Rect skip = {0, 0, 0, 0}) {
  *changed = 0;
  for (int y = 0; y < SCREEN_H; ++y) {
    for (int x = 0; x < SCREEN_W; ++x) {
      if (x >= skip.x0 && x < skip.x1 && y >= skip.y0 && y < skip.y1) continue;
      int p = page[y * SCREEN_W + x], b = background[y * SCREEN_W + x];
      if (p == b) continue;
      ++*changed;
      if (p == 255) continue;  // saturated
      if (p < b || (p - b) % 10 != 0) return false;
    }
  }
  return true;
}

// ---- generators -------------------------------------------------------------

// The show's generator from a saved state, without touching the real one.
struct RandReplay {
  uint32_t state;
  int32_t next() {
    state = state * 1103515245u + 12345u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF);
  }
};

// A generator of test cases apart from the show's: Numerical Recipes' LCG,
// the high bits as the value.
struct Lcg {
  uint32_t s;
  uint32_t next() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
  int32_t in(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(next() % static_cast<uint32_t>(hi - lo + 1)); }
};

// ---- PNG dumps for a person to look at ---------------------------------------

// With VEXIL_DUMP_DIR set, the chosen recorded frames as PNG files. A scene
// uploads its palette right after the tick boundary, so a frame is seen for
// most of its tick under the DAC kept at the next boundary.
inline void dump_frames(const char* tag, const std::vector<int>& records) {
  const char* dir = std::getenv("VEXIL_DUMP_DIR");
  if (dir == nullptr || *dir == 0) return;
  for (int r : records) {
    if (r < 0 || r >= test_frame_count()) continue;
    int dac = r + 1 < test_frame_count() ? r + 1 : r;
    std::string path = std::string(dir) + "/" + tag + "_" + std::to_string(r) + ".png";
    write_page_png(path, test_frame_page(r), test_frame_dac(dac), 2);
  }
}

inline void dump_page(const char* tag, const uint8_t* page, const uint8_t* dac) {
  const char* dir = std::getenv("VEXIL_DUMP_DIR");
  if (dir == nullptr || *dir == 0) return;
  write_page_png(std::string(dir) + "/" + tag + ".png", page, dac, 2);
}

}  // namespace vexil::testing
