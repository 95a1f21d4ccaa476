// 64-bit block digest: four multiply-rotate lanes over 8-byte words, then a mix.
#include "common/digest.h"

#include <cstring>

namespace vexil {

namespace {

// Digests a block in 32-byte rounds, one 8-byte word to each of four lanes, then joins the lanes
// with the size, folds in leftover bytes singly and mixes high bits down.
constexpr uint64_t P1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t P2 = 0xC2B2AE3D27D4EB4Full;

inline uint64_t rotl(uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }

inline uint64_t lane(uint64_t acc, uint64_t word) { return rotl(acc + word * P2, 31) * P1; }

inline uint64_t read64(const uint8_t* p) {
  uint64_t v;
  // Copied because p may be unaligned.
  std::memcpy(&v, p, 8);
  return v;
}

}  // namespace

uint64_t digest64(const uint8_t* data, size_t size) {
  uint64_t a = P1 + P2, b = P2, c = 0, d = 0 - P1;
  size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    a = lane(a, read64(data + i));
    b = lane(b, read64(data + i + 8));
    c = lane(c, read64(data + i + 16));
    d = lane(d, read64(data + i + 24));
  }
  uint64_t h = rotl(a, 1) + rotl(b, 7) + rotl(c, 12) + rotl(d, 18) + size;
  // At most 31 bytes remain: size 40 gives one round and 8 steps here.
  for (; i < size; ++i) h = rotl(h ^ (data[i] * P1), 11) * P2;
  h ^= h >> 33;
  h *= P2;
  h ^= h >> 29;
  h *= P1;
  h ^= h >> 32;
  return h;
}

}  // namespace vexil
