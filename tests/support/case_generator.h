// Helpers of the review tests: a small generator of test cases, apart from the show's own.
#pragma once

#include <cstdint>

namespace vexil::testing {

// Numerical Recipes' LCG; the high bits as the value.
struct Lcg {
  uint32_t s;
  uint32_t next() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
  int32_t in(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(next() % static_cast<uint32_t>(hi - lo + 1));
  }
};

}  // namespace vexil::testing
