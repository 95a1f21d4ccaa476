// The show's one random generator: never reseeded, so every draw counts.
#pragma once

#include <cstdint>

namespace vexil {

extern uint32_t demo_rand_state;  // 1 at program start
extern uint64_t demo_rand_draws;  // draws taken so far (for the trace)

// state = state * 1103515245 + 12345; result (state >> 16) & 0x7FFF.
int32_t demo_rand();

}  // namespace vexil
