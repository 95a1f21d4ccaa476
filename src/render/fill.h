// The triangle fillers of the renderer, all on 320x200 pages with the zbuffer.
#pragma once

#include <cstdint>

namespace vexil {

// Flat and Gouraud, depth-buffered (edges in 64ths, spans in 256ths).
void fill_tri_flat_z(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                     int32_t x2, int32_t y2, int32_t z2, int32_t colour, uint8_t* dest);
void fill_tri_gouraud_z(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                        int32_t x2, int32_t y2, int32_t z2, int32_t s0, int32_t s1, int32_t s2,
                        uint8_t* dest);
void span_flat_z(int32_t y, int32_t xl, int32_t xr, int32_t zl, int32_t zr, int32_t colour,
                 uint8_t* dest);
void span_gouraud_z(int32_t y, int32_t xl, int32_t xr, int32_t zl, int32_t zr, int32_t sl,
                    int32_t sr, uint8_t* dest);

// Affine textured and light-table blended, depth-buffered. tex_width is the
// texture's row length; the texel address is kept inside the texture (see below).
void fill_tri_textured_z(int32_t x0, int32_t y0, int32_t u0, int32_t v0, int32_t x1, int32_t y1,
                         int32_t u1, int32_t v1, int32_t x2, int32_t y2, int32_t u2, int32_t v2,
                         int32_t tex_width, const uint8_t* texture, int32_t spare, int32_t z0,
                         int32_t z1, int32_t z2, uint8_t* dest);
void fill_tri_blend_z(int32_t x0, int32_t y0, int32_t u0, int32_t v0, int32_t x1, int32_t y1,
                      int32_t u1, int32_t v1, int32_t x2, int32_t y2, int32_t u2, int32_t v2,
                      int32_t tex_width, const uint8_t* texture, int32_t spare, int32_t z0,
                      int32_t z1, int32_t z2, uint8_t* dest);
void span_textured_z(int32_t y, int32_t xl, int32_t xr, int32_t ul, int32_t vl, int32_t ur,
                     int32_t vr, int32_t tex_width, const uint8_t* texture, uint8_t* dest,
                     int32_t zl, int32_t zr, int32_t spare);
void span_blend_z(int32_t y, int32_t xl, int32_t xr, int32_t ul, int32_t vl, int32_t ur,
                  int32_t vr, int32_t tex_width, const uint8_t* texture, uint8_t* dest,
                  int32_t zl, int32_t zr, int32_t spare);

// Lit textured: light_table[texel * 256 + shade]; bottom clip bound exclusive.
void fill_tri_textured_lit_z(int32_t x0, int32_t y0, int32_t u0, int32_t v0, int32_t s0,
                             int32_t x1, int32_t y1, int32_t u1, int32_t v1, int32_t s1,
                             int32_t x2, int32_t y2, int32_t u2, int32_t v2, int32_t s2,
                             int32_t tex_width, const uint8_t* texture, int32_t z0, int32_t z1,
                             int32_t z2, uint8_t* dest);
void span_textured_lit_z(int32_t y, int32_t xl, int32_t xr, int32_t ul, int32_t vl, int32_t sl,
                         int32_t ur, int32_t vr, int32_t sr, int32_t tex_width,
                         const uint8_t* texture, uint8_t* dest, int32_t zl, int32_t zr);

// The flowing 8x8 grid of textured cells that paints only pixels still 0.
extern float WARP_PHASE;  // 1.3 at program start, +0.15 per call
extern int32_t warp_u[9][9];
extern int32_t warp_v[9][9];
void draw_warp_grid(uint8_t* dest, const uint8_t* texture);
void fill_tri_textured_under(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                             int32_t y2, int32_t u0, int32_t v0, int32_t u1, int32_t v1,
                             int32_t u2, int32_t v2, uint8_t* dest, const uint8_t* texture);
void span_textured_under(int32_t xa, int32_t xb, int32_t y, int32_t ua, int32_t ub, int32_t va,
                         int32_t vb, uint8_t* dest, const uint8_t* texture);
void swap_int(int32_t* a, int32_t* b);

// Byte size the fillers assume for a texture of a row width: a width of 320
// is a 320x200 page, other widths are square textures (128 -> 16384,
// 256 -> 65536). A texel address outside it is held to its first or last byte.
int32_t texture_bytes_for_width(int32_t tex_width);

}  // namespace vexil
