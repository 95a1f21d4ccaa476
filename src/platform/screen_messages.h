// The window's messages and key list, drawn over the presented picture in a built-in 6x12 pixel font.
#pragma once

#include <cstdint>

namespace vexil::platform {

// The font: Terminus 6x12, printable ASCII and the middle dot (U+00B7).
constexpr int MESSAGE_FONT_W = 6;
constexpr int MESSAGE_FONT_H = 12;
struct MessageGlyph {
  uint16_t code;                 // the Unicode code point
  uint8_t rows[MESSAGE_FONT_H];  // top row first, pixels from the top bit down
};
extern const MessageGlyph MESSAGE_GLYPHS[];
extern const int MESSAGE_GLYPH_COUNT;
// The glyph of a code point, or null when the font has none.
const MessageGlyph* message_glyph(uint32_t code);
// Decodes the UTF-8 sequence at *text and steps over it; a broken sequence
// gives U+FFFD and one byte. 0 at the end of the text.
uint32_t next_code_point(const char** text);
// Columns a line takes in the font (code points, not bytes).
int text_columns(const char* text);

// The overlay the window lays over the picture: 320x240, the picture's 4:3
// at whole pixels, so that at 960x720 every font pixel is 3x3 on screen.
constexpr int OVERLAY_W = 320;
constexpr int OVERLAY_H = 240;
// A message is shown in full for this long, then fades out over the next.
constexpr int MESSAGE_HOLD_MS = 2000;
constexpr int MESSAGE_FADE_MS = 500;

// Lines of text in a dark box, its top left corner at (x, y) of an
// ARGB overlay of w x h (alpha in the top byte), at `opacity` (0-255):
// white letters with a black shadow one pixel down and right, over black
// at 3/4 of the opacity. Whatever falls outside the overlay is left out.
void draw_text_box(uint32_t* argb, int w, int h, int x, int y, const char* const* lines, int count, int opacity);

// What the overlay shows now: the latest message (its hold and fade timed
// from the first time it is drawn), "paused" while paused and no other
// message shows, and the key list while it is asked for. Clears the
// overlay first; returns whether anything was drawn.
bool compose_overlay(uint32_t* argb, int64_t now_ms, bool paused, bool key_list);
// Whether the overlay would still change with time alone (a message
// holding or fading): the window redraws while paused then.
bool overlay_is_timed(int64_t now_ms);
// Forgets the message (a new window, a test).
void clear_screen_message();

}  // namespace vexil::platform
