// The shared buffers, allocated once by start-up and never freed.
#pragma once

#include <cstdint>

#include "common/page.h"

namespace vexil {

// Pages (64000 bytes each) in the order start-up allocates them.
extern uint8_t* frame_buf;
extern uint8_t* backdrop_buf;
extern uint8_t* picture_buf;
extern uint8_t* scratch_buf_a;
extern uint8_t* scratch_buf_b;
extern uint8_t* credits_buf_a;
extern uint8_t* credits_buf_b;
extern uint8_t* tunnel_texture_buf;

// Textures: 65536 bytes (256x256) unless noted.
extern uint8_t* tex_introwrl;
extern uint8_t* tex_spike;
extern uint8_t* tex_bittun;
extern uint8_t* tex_bittxt;
extern uint8_t* tex_phongmap;
extern uint8_t* tex_princew;
extern uint8_t* tex_princeg;
extern uint8_t* tex_princep;
extern uint8_t* tex_boxtxt;  // 16384 bytes (128x128)
extern uint8_t* tex_balltxt;
extern uint8_t* tex_radiow;  // 16384 bytes (128x128)
extern uint8_t* tex_radiog;  // 16384 bytes (128x128)
extern uint8_t* tex_radioenv;
extern uint8_t* tex_puzzenv;
extern uint8_t* tex_fadepng;
extern uint8_t* tex_fadetrn;
extern uint8_t* tex_faderot;
extern uint8_t* tex_fadepng2;
extern uint8_t* tex_feedback;

extern float* zbuffer;         // 64000 four-byte depth entries (256000 bytes)
extern int32_t zbuffer_bytes;  // 256000 once the tables are built

extern uint8_t* tunnel_angle;  // 64000
extern uint8_t* tunnel_depth;  // 64000
extern float* pixel_radius;    // 64000 floats

extern uint8_t* clip_frames[6];   // 64000 each
extern uint8_t* play_frames[13];  // 64000 each
extern uint8_t* tex_symbols;      // 8000 bytes: a 32x244 strip
extern uint8_t* tex_radiosym;     // 12000 bytes
extern uint8_t* big_buf;          // 307200 bytes

extern uint8_t* palette_target;  // 768: palette of the picture last loaded by a scene
extern uint8_t* palette_work;    // 768: palette being shown or faded
extern uint8_t* palette_aux;     // 768
extern uint8_t* palette_neg;     // 768: flash palette

// The colour-combining table (256x256 lookups made offline for one palette)
// and a trailing block never looked up, loaded from the chunk files.
constexpr int LIGHT_TABLE_BYTES = 65792;
extern uint8_t light_table[LIGHT_TABLE_BYTES];

// Byte sizes, for loaders that must not write past a buffer's end.
constexpr int TEX_BYTES = 65536;
constexpr int TEX_SMALL_BYTES = 16384;
constexpr int SYMBOLS_BYTES = 8000;
constexpr int RADIOSYM_BYTES = 12000;
constexpr int BIG_BUF_BYTES = 307200;

// Allocates every buffer above in the start-up order (zeroed). Returns false
// when an allocation fails; the caller ends through the fatal path.
bool alloc_buffers();

// The buffers above one by one, in the allocation order (for saved states):
// buffer i and its size in bytes; null before alloc_buffers.
int buffer_count();
uint8_t* buffer_at(int i, int* bytes);

// A watcher of the frame's 3D subject (the review's cover figure): scenes
// that draw one call subject_drawn with their page right after the subject
// is drawn and before the 2D layers over it, while the depth buffer still
// marks its pixels. Unset, it costs a test of one pointer.
using SubjectHook = void (*)(const uint8_t* page);
extern SubjectHook subject_hook;
inline void subject_drawn(const uint8_t* page) {
  if (subject_hook != nullptr) subject_hook(page);
}

}  // namespace vexil
