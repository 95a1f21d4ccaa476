// The palettes of the show's scenes: which entries hold which ramp.
#pragma once

#include <cstdint>

namespace vexil::tools {

enum PaletteId {
  PAL_OPENING,   // "images\cyberpnk.gif": 0-126 object 3 and tunnel ramp, 128-190 objects 0-2
  PAL_STAR,      // "images\imgpal.gif"
  PAL_ZOR,       // "images\zorpal.gif", "rorpal", "infpal": one layout, three hues
  PAL_ROR,
  PAL_INF,
  PAL_TITLE,     // "images\gorb2.gif"
  PAL_PRINCE,    // "images\prince.gif"
  PAL_BRAIN,     // "images\brainb.gif": 0-126 the brain's flat shades
  PAL_BALL,      // "images\ballback.gif": 2 the window key, 220 the glass tint
  PAL_TRANS0,    // "images\trans00.gif", 0-159 used
  PAL_TRANS1,    // "images\trans01.gif", 0-159 used
  PAL_RADIO,     // "images\radiobk.gif"
  PAL_FEED,      // "images\feedbw.gif", 0-191 used
  PAL_PLANE,     // "images\plane.gif"
  PAL_PORTRAIT,  // "images\lirabel.gif", 0-65 used
  PAL_DUAL,      // "images\dual.gif": 127 the tunnel key
  PAL_TIPZE,     // "images\tipze.gif", 0-127 used
  PAL_WHIRL,     // "images\fadeaway.gif"
  PAL_HOUSE,     // "images\fadepth.gif"
  PAL_END,       // "images\end1.gif" .. "end3", "cya"
  PAL_SHADE,     // "images\pshade.gif": grey, its values are light-table columns
  PAL_COUNT
};

// Entry 0 of every palette is black; the pictures that emerge from white
// wait for the blue of entry 0 to reach 0.
void make_palette(PaletteId id, uint8_t* palette6);

}  // namespace vexil::tools
