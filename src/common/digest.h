// A fast 64-bit digest of a byte block, for traces and regression checks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexil {

// Stable across runs and machines (little-endian word reads); not cryptographic.
uint64_t digest64(const uint8_t* data, size_t size);

}  // namespace vexil
