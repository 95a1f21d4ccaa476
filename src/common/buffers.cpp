// The shared buffers of the show, allocated once in the start-up order.
#include "common/buffers.h"

#include <cstdlib>

namespace vexil {

// Defines the show's shared global buffers and gives the pointer ones their memory from a single
// table. alloc_buffers walks that table in row order and stores each block through the address of
// its global pointer; until then those pointers are null. buffer_count and buffer_at read the same
// table, which keeps the saved-state order equal to the allocation order. light_table stands
// apart: it is a static array of 65792 bytes, 256 * 256 + 256, usable before alloc_buffers and not
// reached by buffer_at.
uint8_t light_table[LIGHT_TABLE_BYTES];

uint8_t* frame_buf;
uint8_t* backdrop_buf;
uint8_t* picture_buf;
uint8_t* scratch_buf_a;
uint8_t* scratch_buf_b;
uint8_t* credits_buf_a;
uint8_t* credits_buf_b;
uint8_t* tunnel_texture_buf;
uint8_t* tex_introwrl;
uint8_t* tex_spike;
uint8_t* tex_bittun;
uint8_t* tex_bittxt;
uint8_t* tex_phongmap;
uint8_t* tex_princew;
uint8_t* tex_princeg;
uint8_t* tex_princep;
uint8_t* tex_boxtxt;
uint8_t* tex_balltxt;
uint8_t* tex_radiow;
uint8_t* tex_radiog;
uint8_t* tex_radioenv;
uint8_t* tex_puzzenv;
uint8_t* tex_fadepng;
uint8_t* tex_fadetrn;
uint8_t* tex_faderot;
uint8_t* tex_fadepng2;
uint8_t* tex_feedback;
float* zbuffer;
// alloc_buffers leaves this at 0; the zbuffer row in the table carries its own size.
int32_t zbuffer_bytes;
uint8_t* tunnel_angle;
uint8_t* tunnel_depth;
float* pixel_radius;
uint8_t* clip_frames[6];
uint8_t* play_frames[13];
uint8_t* tex_symbols;
uint8_t* tex_radiosym;
uint8_t* big_buf;
uint8_t* palette_target;
uint8_t* palette_work;
uint8_t* palette_aux;
uint8_t* palette_neg;

namespace {

// Ties a global pointer to its size. slot holds the pointer's address, not its value, so the table
// can be built while the pointers are null and still reaches what alloc_buffers stores later.
struct BufferRow {
  void** slot;
  // Bytes, not elements: the 256000 of zbuffer and pixel_radius is 64000 floats of 4 bytes.
  int bytes;
};

// The allocation order of start-up; together 3,796,000 bytes.
#define VEXIL_ROW(ptr, bytes) {reinterpret_cast<void**>(&(ptr)), (bytes)}
const BufferRow BUFFER_TABLE[] = {
    VEXIL_ROW(frame_buf, PAGE_BYTES),
    VEXIL_ROW(backdrop_buf, PAGE_BYTES),
    VEXIL_ROW(picture_buf, PAGE_BYTES),
    VEXIL_ROW(scratch_buf_a, PAGE_BYTES),
    VEXIL_ROW(scratch_buf_b, PAGE_BYTES),
    VEXIL_ROW(credits_buf_a, PAGE_BYTES),
    VEXIL_ROW(credits_buf_b, PAGE_BYTES),
    VEXIL_ROW(tunnel_texture_buf, PAGE_BYTES),
    VEXIL_ROW(tex_introwrl, TEX_BYTES),
    VEXIL_ROW(tex_spike, TEX_BYTES),
    VEXIL_ROW(tex_bittun, TEX_BYTES),
    VEXIL_ROW(tex_bittxt, TEX_BYTES),
    VEXIL_ROW(tex_phongmap, TEX_BYTES),
    VEXIL_ROW(tex_princew, TEX_BYTES),
    VEXIL_ROW(tex_princeg, TEX_BYTES),
    VEXIL_ROW(tex_princep, TEX_BYTES),
    VEXIL_ROW(tex_boxtxt, TEX_SMALL_BYTES),
    VEXIL_ROW(tex_balltxt, TEX_BYTES),
    VEXIL_ROW(tex_radiow, TEX_SMALL_BYTES),
    VEXIL_ROW(tex_radiog, TEX_SMALL_BYTES),
    VEXIL_ROW(tex_radioenv, TEX_BYTES),
    VEXIL_ROW(tex_puzzenv, TEX_BYTES),
    VEXIL_ROW(tex_fadepng, TEX_BYTES),
    VEXIL_ROW(tex_fadetrn, TEX_BYTES),
    VEXIL_ROW(tex_faderot, TEX_BYTES),
    VEXIL_ROW(tex_fadepng2, TEX_BYTES),
    VEXIL_ROW(tex_feedback, TEX_BYTES),
    VEXIL_ROW(zbuffer, 256000),
    VEXIL_ROW(tunnel_angle, PAGE_BYTES),
    VEXIL_ROW(tunnel_depth, PAGE_BYTES),
    VEXIL_ROW(pixel_radius, 256000),
    VEXIL_ROW(clip_frames[0], PAGE_BYTES),
    VEXIL_ROW(clip_frames[1], PAGE_BYTES),
    VEXIL_ROW(clip_frames[2], PAGE_BYTES),
    VEXIL_ROW(clip_frames[3], PAGE_BYTES),
    VEXIL_ROW(clip_frames[4], PAGE_BYTES),
    VEXIL_ROW(clip_frames[5], PAGE_BYTES),
    VEXIL_ROW(play_frames[0], PAGE_BYTES),
    VEXIL_ROW(play_frames[1], PAGE_BYTES),
    VEXIL_ROW(play_frames[2], PAGE_BYTES),
    VEXIL_ROW(play_frames[3], PAGE_BYTES),
    VEXIL_ROW(play_frames[4], PAGE_BYTES),
    VEXIL_ROW(play_frames[5], PAGE_BYTES),
    VEXIL_ROW(play_frames[6], PAGE_BYTES),
    VEXIL_ROW(play_frames[7], PAGE_BYTES),
    VEXIL_ROW(play_frames[8], PAGE_BYTES),
    VEXIL_ROW(play_frames[9], PAGE_BYTES),
    VEXIL_ROW(play_frames[10], PAGE_BYTES),
    VEXIL_ROW(play_frames[11], PAGE_BYTES),
    VEXIL_ROW(play_frames[12], PAGE_BYTES),
    VEXIL_ROW(tex_symbols, SYMBOLS_BYTES),
    VEXIL_ROW(tex_radiosym, RADIOSYM_BYTES),
    VEXIL_ROW(big_buf, BIG_BUF_BYTES),
    VEXIL_ROW(palette_target, PALETTE_BYTES),
    VEXIL_ROW(palette_work, PALETTE_BYTES),
    VEXIL_ROW(palette_aux, PALETTE_BYTES),
    VEXIL_ROW(palette_neg, PALETTE_BYTES),
};
#undef VEXIL_ROW

}  // namespace

// Fills only null slots, so a second call neither leaks nor clears: a buffer that is already there
// keeps its address and contents.
bool alloc_buffers() {
  for (const BufferRow& row : BUFFER_TABLE) {
    if (*row.slot != nullptr) continue;  // already allocated (tests run start-up twice)
    // Zeroed memory: the original's were fresh from a DOS extender, which
    // hands out zero pages; zero also keeps every run repeatable.
    void* p = std::calloc(static_cast<size_t>(row.bytes), 1);
    // Earlier rows keep their blocks, so a repeated call would resume at this row.
    if (p == nullptr) return false;
    *row.slot = p;
  }
  return true;
}

int buffer_count() { return static_cast<int>(sizeof BUFFER_TABLE / sizeof BUFFER_TABLE[0]); }

// i is not checked, so it must lie in 0 to buffer_count() - 1, and bytes must not be null. The
// size is given even when the returned pointer is still null.
uint8_t* buffer_at(int i, int* bytes) {
  *bytes = BUFFER_TABLE[i].bytes;
  return static_cast<uint8_t*>(*BUFFER_TABLE[i].slot);
}

SubjectHook subject_hook = nullptr;

}  // namespace vexil
