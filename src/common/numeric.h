// Conversions that keep the show's rounding and stay defined for any input.
#pragma once

#include <cmath>
#include <cstdint>

namespace vexil {

// Truncation toward zero, as every float-to-int conversion of the show.
// Values outside the int range saturate and NaN becomes 0, so a vertex
// behind the camera still gives an integer the fillers can clip.
inline int32_t trunc_to_int(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// 32-bit wrap-around arithmetic, as the original's integer registers.
inline int32_t wrap_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrap_sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t wrap_mul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace vexil
