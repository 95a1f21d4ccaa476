// libFuzzer target: the GIF reader over any bytes, into a buffer with a guard band.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/gif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int width = 0, height = 0;
  uint8_t palette[768 + 64];
  std::memset(palette + 768, 0xA5, 64);
  vexil::decode_gif(data, size, nullptr, palette, &width, &height, 0);
  // The buffer the header asks for, capped as a caller's buffer would be.
  size_t wanted = static_cast<size_t>(width) * static_cast<size_t>(height);
  size_t pixels_size = wanted < (1u << 18) ? wanted : (1u << 18);
  std::vector<uint8_t> pixels(pixels_size + 64, 0xA5);
  vexil::decode_gif(data, size, pixels.data(), palette, nullptr, nullptr, pixels_size);
  for (size_t i = 0; i < 64; ++i) {
    if (pixels[pixels_size + i] != 0xA5 || palette[768 + i] != 0xA5) std::abort();
  }
  return 0;
}
