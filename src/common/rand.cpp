// The show's linear congruential generator.
#include "common/rand.h"

namespace vexil {

uint32_t demo_rand_state = 1;
uint64_t demo_rand_draws = 0;

int32_t demo_rand() {
  demo_rand_state = demo_rand_state * 1103515245u + 12345u;
  ++demo_rand_draws;
  return static_cast<int32_t>((demo_rand_state >> 16) & 0x7FFF);
}

}  // namespace vexil
