// The colour-combining tables of the pack, made by nearest colour in OKLab.
#pragma once

#include <cstdint>

namespace vexil::tools {

constexpr int TABLE_BYTES = 65792;  // 256 x 256 and a trailing block of 256

// Row a, column b (byte a * 256 + b) of each kind:
// LIGHT_SHADE: texel a lit at level b of 0..max_level (darkest to lit with a
//   highlight), levels above max_level as max_level; with dark_column >= 0
//   that column darkens a (the mask blit's column 200).
// LIGHT_GLASS: a seen through coloured glass of colour b (a filter); the
//   glass ball's shells use column 220.
// LIGHT_FLOOR: tile texel a at shade-map level b, 0 black to 255 full.
// LIGHT_MIX: screen colour a seen through a translucent layer texel b.
enum LightKind { LIGHT_SHADE, LIGHT_GLASS, LIGHT_FLOOR, LIGHT_MIX };

void make_light_table(const uint8_t* palette6, LightKind kind, int max_level, int dark_column, uint8_t* out);

}  // namespace vexil::tools
