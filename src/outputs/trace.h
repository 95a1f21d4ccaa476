// The per-tick trace: one JSON object per line, one line per tick.
#pragma once

#include <cstdint>

namespace vexil {

// Opens the trace file; false when it cannot be created.
bool trace_open(const char* path);
bool trace_is_open();
// Writes the line of one tick boundary: tick, scene, song position and row,
// digests of the page and DAC shown, flicker_index and demo_rand draws.
void trace_tick(int32_t tick, const uint8_t* page, const uint8_t* dac);
void trace_close();

}  // namespace vexil
