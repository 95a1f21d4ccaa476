// The window's messages: the latest one, its two seconds and its fade, drawn into an overlay with the key list.
#include "platform/screen_messages.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace vexil {

namespace {

using platform::MESSAGE_FONT_H;
using platform::MESSAGE_FONT_W;
using platform::OVERLAY_H;
using platform::OVERLAY_W;

constexpr int MESSAGE_BYTES = 128;
constexpr int MARGIN = 4;   // from the overlay's edge to a box
constexpr int PADDING = 3;  // from a box's edge to its letters
constexpr int LINE_GAP = 1;

char g_message[MESSAGE_BYTES] = "";
bool g_message_drawn = false;  // its time runs from the first drawing
int64_t g_message_since = 0;

void blend(uint32_t* argb, int w, int h, int x, int y, uint32_t rgb, int alpha) {
  if (x < 0 || y < 0 || x >= w || y >= h || alpha <= 0) return;
  uint32_t& p = argb[static_cast<size_t>(y) * w + x];
  // Over what the overlay holds already (a box under letters): the colour
  // mixed by the new alpha, the alphas combined as one layer over another.
  int a0 = static_cast<int>(p >> 24), a = alpha > 255 ? 255 : alpha;
  int out_a = a + a0 * (255 - a) / 255;
  if (out_a == 0) return;
  uint32_t mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int c0 = static_cast<int>((p >> shift) & 0xFF), c = static_cast<int>((rgb >> shift) & 0xFF);
    int v = (c * a + c0 * a0 * (255 - a) / 255) / out_a;
    mixed |= static_cast<uint32_t>(v > 255 ? 255 : v) << shift;
  }
  p = static_cast<uint32_t>(out_a) << 24 | mixed;
}

void draw_line(uint32_t* argb, int w, int h, int x, int y, const char* text, uint32_t rgb, int alpha) {
  for (const char* at = text; *at != '\0'; x += MESSAGE_FONT_W) {
    const platform::MessageGlyph* glyph = platform::message_glyph(platform::next_code_point(&at));
    if (glyph == nullptr) glyph = platform::message_glyph('?');
    for (int row = 0; row < MESSAGE_FONT_H; ++row)
      for (int col = 0; col < MESSAGE_FONT_W; ++col)
        if (glyph->rows[row] & (0x80 >> col)) blend(argb, w, h, x + col, y + row, rgb, alpha);
  }
}

// The box that holds `count` lines: one more pixel each way for the shadow.
void box_size(const char* const* lines, int count, int* box_w, int* box_h) {
  int columns = 0;
  for (int i = 0; i < count; ++i) {
    int n = platform::text_columns(lines[i]);
    if (n > columns) columns = n;
  }
  *box_w = columns * MESSAGE_FONT_W + 2 * PADDING + 1;
  *box_h = count * (MESSAGE_FONT_H + LINE_GAP) - LINE_GAP + 2 * PADDING + 1;
}

// The opacity of the message at `now`, 0 once it has faded.
int message_opacity(int64_t now_ms) {
  if (g_message[0] == '\0') return 0;
  int64_t age = g_message_drawn ? now_ms - g_message_since : 0;
  if (age < platform::MESSAGE_HOLD_MS) return 255;
  age -= platform::MESSAGE_HOLD_MS;
  if (age >= platform::MESSAGE_FADE_MS) return 0;
  return static_cast<int>(255 * (platform::MESSAGE_FADE_MS - age) / platform::MESSAGE_FADE_MS);
}

}  // namespace

void screen_message(const char* text) {
  std::snprintf(g_message, sizeof g_message, "%s", text != nullptr ? text : "");
  g_message_drawn = false;
}

namespace platform {

const MessageGlyph* message_glyph(uint32_t code) {
  // Printable ASCII stands in code order from the space; the rest follow.
  if (code >= 0x20 && code < 0x7F) return &MESSAGE_GLYPHS[code - 0x20];
  for (int i = 0x7F - 0x20; i < MESSAGE_GLYPH_COUNT; ++i)
    if (MESSAGE_GLYPHS[i].code == code) return &MESSAGE_GLYPHS[i];
  return nullptr;
}

uint32_t next_code_point(const char** text) {
  const auto* s = reinterpret_cast<const unsigned char*>(*text);
  if (s[0] == 0) return 0;
  int length = s[0] < 0x80 ? 1 : (s[0] & 0xE0) == 0xC0 ? 2 : (s[0] & 0xF0) == 0xE0 ? 3 : (s[0] & 0xF8) == 0xF0 ? 4 : 0;
  uint32_t code = length == 1 ? s[0] : length == 2 ? s[0] & 0x1Fu : length == 3 ? s[0] & 0x0Fu : s[0] & 0x07u;
  for (int i = 1; i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80) {
      length = 0;  // cut short: the end of the text or another character
      break;
    }
    code = code << 6 | (s[i] & 0x3Fu);
  }
  if (length == 0) {
    *text += 1;
    return 0xFFFD;
  }
  *text += length;
  return code;
}

int text_columns(const char* text) {
  int columns = 0;
  while (next_code_point(&text) != 0) ++columns;
  return columns;
}

void draw_text_box(uint32_t* argb, int w, int h, int x, int y, const char* const* lines, int count, int opacity) {
  int box_w = 0, box_h = 0;
  box_size(lines, count, &box_w, &box_h);
  for (int by = 0; by < box_h; ++by)
    for (int bx = 0; bx < box_w; ++bx) blend(argb, w, h, x + bx, y + by, 0x000000, opacity * 3 / 4);
  for (int i = 0; i < count; ++i) {
    int ty = y + PADDING + i * (MESSAGE_FONT_H + LINE_GAP);
    draw_line(argb, w, h, x + PADDING + 1, ty + 1, lines[i], 0x000000, opacity);
    draw_line(argb, w, h, x + PADDING, ty, lines[i], 0xFFFFFF, opacity);
  }
}

bool compose_overlay(uint32_t* argb, int64_t now_ms, bool paused, bool key_list) {
  std::memset(argb, 0, sizeof(uint32_t) * OVERLAY_W * OVERLAY_H);
  bool drawn = false;
  if (g_message[0] != '\0' && !g_message_drawn) {
    g_message_drawn = true;
    g_message_since = now_ms;
  }
  int opacity = message_opacity(now_ms);
  if (opacity == 0) g_message[0] = '\0';
  const char* message = opacity > 0 ? g_message : paused ? "paused" : nullptr;
  if (message != nullptr) {
    draw_text_box(argb, OVERLAY_W, OVERLAY_H, MARGIN, MARGIN, &message, 1, opacity > 0 ? opacity : 255);
    drawn = true;
  }
  if (key_list) {
    // The keys in two columns, the box in the middle of the picture.
    static char rows[WINDOW_KEY_COUNT][80];
    const char* lines[WINDOW_KEY_COUNT];
    for (int i = 0; i < WINDOW_KEY_COUNT; ++i) {
      std::snprintf(rows[i], sizeof rows[i], "%-11s %s", WINDOW_KEYS[i].keys, WINDOW_KEYS[i].does);
      lines[i] = rows[i];
    }
    int box_w = 0, box_h = 0;
    box_size(lines, WINDOW_KEY_COUNT, &box_w, &box_h);
    draw_text_box(argb, OVERLAY_W, OVERLAY_H, (OVERLAY_W - box_w) / 2, (OVERLAY_H - box_h) / 2, lines,
                  WINDOW_KEY_COUNT, 255);
    drawn = true;
  }
  return drawn;
}

bool overlay_is_timed(int64_t now_ms) { return message_opacity(now_ms) > 0; }

void clear_screen_message() {
  g_message[0] = '\0';
  g_message_drawn = false;
}

}  // namespace platform

}  // namespace vexil
