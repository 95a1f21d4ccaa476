// The icon from the logo picture: supersampled, colour 0 see-through, on a rounded square.
#include "assets/icon.h"

#include <cmath>
#include <vector>

#include "assets/gif.h"

namespace vexil {

namespace {

constexpr int SAMPLES = 8;  // per side of each icon pixel

struct Rgba {
  float r, g, b, a;  // premultiplied, 0..1
};

// The square behind the logo: a night-blue fall, corners rounded by a sixth.
Rgba backdrop_at(float x, float y, int size) {
  // dx and dy measure how far the point lies beyond the inner square, which is inset by radius,
  // and are 0 within its span, so only corner points can fail the test. At size 48 the radius is
  // 8: point (1, 1) gives 49 + 49 > 64 and is clear, while (1, 24) gives 49 + 0 and is filled.
  float s = static_cast<float>(size);
  float radius = s / 6.0f;
  float dx = std::fmax(std::fmax(radius - x, 0.0f), x - (s - radius));
  float dy = std::fmax(std::fmax(radius - y, 0.0f), y - (s - radius));
  if (dx * dx + dy * dy > radius * radius) return {0, 0, 0, 0};
  float t = y / s;
  return {0.10f - 0.08f * t, 0.03f + 0.00f * t, 0.19f - 0.13f * t, 1.0f};
}

}  // namespace

bool draw_logo_icon(const uint8_t* pixels, int width, int height, const uint8_t* palette, int size,
                    uint32_t* argb) {
  if (pixels == nullptr || palette == nullptr || argb == nullptr) return false;
  if (width < 1 || height < 1 || width > 4096 || height > 4096 || size < 8 || size > 1024) return false;
  // The logo across the square with a margin of a sixteenth on each side.
  float margin = size / 16.0f;
  // The longer side sets the scale, so the picture keeps its proportions. For 320x200 at size 64:
  // margin 4, scale 56 / 320 = 0.175, left 4, top 14.5.
  float scale = (size - 2 * margin) / static_cast<float>(width > height ? width : height);
  float left = (size - width * scale) / 2.0f, top = (size - height * scale) / 2.0f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Rgba sum{0, 0, 0, 0};
      for (int sy = 0; sy < SAMPLES; ++sy) {
        for (int sx = 0; sx < SAMPLES; ++sx) {
          float fx = x + (sx + 0.5f) / SAMPLES, fy = y + (sy + 0.5f) / SAMPLES;
          Rgba c = backdrop_at(fx, fy, size);
          // Floor, because a bare cast rounds toward zero and would turn -0.5 into column 0,
          // widening the logo by a column.
          int px = static_cast<int>(std::floor((fx - left) / scale));
          int py = static_cast<int>(std::floor((fy - top) / scale));
          if (px >= 0 && py >= 0 && px < width && py < height) {
            int index = pixels[py * width + px];
            if (index != 0) {
              // The DAC's 6 bits, 63 as full brightness.
              c = {palette[index * 3] / 63.0f, palette[index * 3 + 1] / 63.0f, palette[index * 3 + 2] / 63.0f, 1};
            }
          }
          sum.r += c.r;
          sum.g += c.g;
          sum.b += c.b;
          sum.a += c.a;
        }
      }
      constexpr float N = SAMPLES * SAMPLES;
      float a = sum.a / N;
      uint32_t out = 0;
      if (a > 0) {
        // Dividing by the coverage undoes the premultiplication, so edge pixels keep their full
        // colour. With 16 of 64 samples at red 0.5, the sum 8 gives 0.125 / 0.25 = 0.5, stored as
        // 128 under alpha 64.
        auto channel = [a](float premultiplied) {
          float v = premultiplied / N / a;
          return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f));
        };
        out = static_cast<uint32_t>(std::lround(a * 255.0f)) << 24 | channel(sum.r) << 16 | channel(sum.g) << 8 |
              channel(sum.b);
      }
      argb[y * size + x] = out;
    }
  }
  return true;
}

bool make_logo_icon(int size, uint32_t* argb) {
  int width = 0, height = 0;
  uint8_t palette[768];
  // With null pixels this load yields just the palette and size, needed to allocate the buffer for
  // the second load.
  if (load_gif(LOGO_PICTURE, 0, nullptr, palette, &width, &height, 0) != 1) return false;
  if (width < 1 || height < 1 || width > 4096 || height > 4096) return false;
  // Zero-filled, so pixels that a short image stream never reaches stay colour 0 and show the
  // backdrop.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  if (load_gif(LOGO_PICTURE, 0, pixels.data(), palette, &width, &height, pixels.size()) != 1) return false;
  return draw_logo_icon(pixels.data(), width, height, palette, size, argb);
}

}  // namespace vexil
