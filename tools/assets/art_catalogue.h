// The catalogue of the pack's pictures and colour tables: one row per file.
#pragma once

#include <cstdint>

#include "art_scenes.h"
#include "lighttable.h"
#include "palette_scenes.h"

namespace vexil::tools {

enum PictureFlags {
  PIC_ZERO_CLEAR = 1,  // colour 0 is transparent or see-through: uncovered pixels become 0, drawn ones never 0
  PIC_NO_ZERO = 2,     // colour 0 is not used (a reader skips it)
  PIC_FLASH = 4,       // the file's palette is the flash of file_palette (palette_flash)
};

struct PictureRow {
  const char* name;          // under DIR/images
  int width, height;
  PaletteId draw_palette;    // the palette the picture is drawn in
  PaletteId file_palette;    // the palette written into the file
  ArtDrawer draw;            // drawn in colour and quantized, or
  IndexDrawer direct;        // written as indexes
  int variant;
  int lo, hi;                // the entries drawn pixels may take
  int exclude;               // a key colour drawn pixels never take, -1 for none
  int flags;
  float dither;
  const char* sheet_palette;  // the file whose palette the scene shows it under, null for its own
};

struct TableRow {
  const char* name;  // under DIR/chunks
  PaletteId palette;
  LightKind kind;
  int max_level;
  int dark_column;
};

extern const PictureRow PICTURE_ROWS[];
extern const int PICTURE_ROW_COUNT;
extern const TableRow TABLE_ROWS[];
extern const int TABLE_ROW_COUNT;

// The colour indexes and the 768-byte palette of one row.
int render_picture(const PictureRow& row, uint8_t* pixels, uint8_t* palette6);
// The flash palette a PIC_FLASH row holds, made from its scene's palette.
void make_flash_palette(const PictureRow& row, const uint8_t* positive, uint8_t* palette6);

}  // namespace vexil::tools
