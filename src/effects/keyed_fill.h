// The keyed fills of the tunnels and the glass ball backdrop, row by row: a test for the key, then the fill.
#pragma once

#include <cstdint>
#include <cstring>

namespace vexil {

// True when any of the `count` bytes at `p` equals `key`; eight bytes are
// tested at a time (a zero byte of p ^ key shows where the key is).
inline bool holds_key(const uint8_t* p, int32_t count, uint8_t key) {
  constexpr uint64_t ONES = 0x0101010101010101ull;
  constexpr uint64_t HIGHS = 0x8080808080808080ull;
  const uint64_t keys = ONES * key;
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    const uint64_t x = word ^ keys;
    if (((x - ONES) & ~x & HIGHS) != 0) return true;
  }
  for (; i < count; ++i)
    if (p[i] == key) return true;
  return false;
}

// Every byte of the row that equals `key` takes the texel at its offset;
// the offsets of the whole row are worked out before, so the compiler can
// make that a vector loop, and only the keyed pixels read the texture.
inline void fill_keyed(uint8_t* row, const uint16_t* texel, int32_t count, uint8_t key,
                       const uint8_t* texture) {
  for (int32_t x = 0; x < count; ++x)
    if (row[x] == key) row[x] = texture[texel[x]];
}

}  // namespace vexil
