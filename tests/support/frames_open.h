// Helpers of the opening-scene tests: palettes, the generator's sequence, PNG dumps.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/page.h"
#include "platform/platform.h"
#include "support/png_dump.h"

namespace vexil::testing {

using Palette = std::vector<uint8_t>;

inline Palette copy_palette(const uint8_t* p) { return Palette(p, p + PALETTE_BYTES); }

// Every component times level, shifted right by 5.
inline Palette scaled(const Palette& p, int level) {
  Palette out(PALETTE_BYTES);
  for (int i = 0; i < PALETTE_BYTES; ++i) out[i] = static_cast<uint8_t>((p[i] * level) >> 5);
  return out;
}

inline Palette filled(uint8_t v) { return Palette(PALETTE_BYTES, v); }

inline Palette recorded_dac(int record) { return copy_palette(test_frame_dac(record)); }

inline bool page_equals(const uint8_t* a, const uint8_t* b) {
  return std::memcmp(a, b, PAGE_BYTES) == 0;
}

// The show's generator, run on a copy of its state.
inline int32_t next_demo_rand(uint32_t* state) {
  *state = *state * 1103515245u + 12345u;
  return static_cast<int32_t>((*state >> 16) & 0x7FFF);
}

// Writes the chosen recorded frames as PNGs when VEXIL_DUMP_DIR is set. A
// scene uploads its palette right after the tick boundary, so a frame is
// seen for most of its tick under the DAC kept at the next boundary.
inline void dump_records(const char* tag, const std::vector<int>& records) {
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
