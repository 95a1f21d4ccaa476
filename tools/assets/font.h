// Text for captions and credits, rendered with FreeType from the DejaVu fonts.
#pragma once

#include <vector>

namespace vexil::tools {

enum FontFace { FONT_SANS_BOLD, FONT_SANS_OBLIQUE, FONT_MONO_BOLD, FONT_SERIF_BOLD, FONT_FACE_COUNT };

// Coverage of one line of text, 0..1 per pixel, tightly cropped to the ink.
struct TextMask {
  int w = 0, h = 0;
  std::vector<float> a;
};

// Renders text at the pixel size with extra tracking (pixels between
// letters). Returns 0, or -1 with a message when the font is missing.
int font_render(const char* text, FontFace face, int pixel_size, int tracking, TextMask* out);
// The largest size up to max_size whose ink fits max_w x max_h.
int font_fit(const char* text, FontFace face, int max_size, int tracking, int max_w, int max_h, TextMask* out);
// 0 when every face opens (with a message naming the missing file when not).
int font_check();

}  // namespace vexil::tools
