// FreeType rendering of text lines into coverage masks.
#include "font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

namespace vexil::tools {

namespace {

const char* const FONT_FILES[FONT_FACE_COUNT] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
};

FT_Library font_library = nullptr;
FT_Face font_faces[FONT_FACE_COUNT] = {};

FT_Face open_face(FontFace face) {
  if (!font_library && FT_Init_FreeType(&font_library) != 0) return nullptr;
  if (!font_faces[face] && FT_New_Face(font_library, FONT_FILES[face], 0, &font_faces[face]) != 0) {
    font_faces[face] = nullptr;
    std::fprintf(stderr, "vexil-assets: cannot open the font %s (Debian package fonts-dejavu-core)\n",
                 FONT_FILES[face]);
  }
  return font_faces[face];
}

}  // namespace

int font_check() {
  for (int f = 0; f < FONT_FACE_COUNT; ++f) {
    if (!open_face(static_cast<FontFace>(f))) return -1;
  }
  return 0;
}

int font_render(const char* text, FontFace face, int pixel_size, int tracking, TextMask* out) {
  FT_Face ft = open_face(face);
  if (!ft) return -1;
  FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixel_size));
  int ascent = static_cast<int>(ft->size->metrics.ascender >> 6);
  int descent = static_cast<int>(-(ft->size->metrics.descender >> 6));
  int height = ascent + descent + 4;
  // First pass measures, second draws into a canvas wide enough for both.
  int pen = 2, width = 4;
  for (const char* p = text; *p; ++p) {
    if (FT_Load_Char(ft, static_cast<unsigned char>(*p), FT_LOAD_DEFAULT) != 0) continue;
    width = std::max(width, pen + static_cast<int>(ft->glyph->metrics.horiBearingX >> 6) +
                                static_cast<int>(ft->glyph->metrics.width >> 6) + 4);
    pen += static_cast<int>(ft->glyph->advance.x >> 6) + tracking;
  }
  width = std::max(width, pen + 4);
  std::vector<float> canvas(static_cast<size_t>(width) * height, 0.0f);
  pen = 2;
  for (const char* p = text; *p; ++p) {
    if (FT_Load_Char(ft, static_cast<unsigned char>(*p), FT_LOAD_RENDER) != 0) continue;
    const FT_Bitmap& bm = ft->glyph->bitmap;
    int ox = pen + ft->glyph->bitmap_left, oy = 2 + ascent - ft->glyph->bitmap_top;
    for (unsigned y = 0; y < bm.rows; ++y) {
      for (unsigned x = 0; x < bm.width; ++x) {
        int cx = ox + static_cast<int>(x), cy = oy + static_cast<int>(y);
        if (cx < 0 || cy < 0 || cx >= width || cy >= height) continue;
        float v = bm.buffer[y * bm.pitch + x] / 255.0f;
        float& dst = canvas[static_cast<size_t>(cy) * width + cx];
        dst = std::max(dst, v);
      }
    }
    pen += static_cast<int>(ft->glyph->advance.x >> 6) + tracking;
  }
  // Crop to the ink.
  int x0 = width, x1 = -1, y0 = height, y1 = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (canvas[static_cast<size_t>(y) * width + x] > 0.0f) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) {
    out->w = out->h = 0;
    out->a.clear();
    return 0;
  }
  out->w = x1 - x0 + 1;
  out->h = y1 - y0 + 1;
  out->a.assign(static_cast<size_t>(out->w) * out->h, 0.0f);
  for (int y = 0; y < out->h; ++y) {
    for (int x = 0; x < out->w; ++x) {
      out->a[static_cast<size_t>(y) * out->w + x] = canvas[static_cast<size_t>(y + y0) * width + x + x0];
    }
  }
  return 0;
}

int font_fit(const char* text, FontFace face, int max_size, int tracking, int max_w, int max_h, TextMask* out) {
  for (int size = max_size; size >= 6; --size) {
    if (font_render(text, face, size, tracking, out) != 0) return -1;
    if (out->w <= max_w && out->h <= max_h) return size;
  }
  return font_render(text, face, 6, tracking, out) == 0 ? 6 : -1;
}

}  // namespace vexil::tools
