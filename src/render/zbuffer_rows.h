// The rows of the z-buffer the fillers may have written since its last clear.
#pragma once

#include <algorithm>
#include <cstdint>

namespace vexil {

// After a clear of `bytes` bytes of `buffer`, every one of them is 0xFF but
// in rows first..last, which the fillers have drawn since (first > last:
// none). A buffer of nullptr knows nothing, and the next clear is a whole one.
struct ZbufferRows {
  const float* buffer;
  int32_t bytes;
  int32_t first;
  int32_t last;
};
extern ZbufferRows zbuffer_rows;

// Rows first..last (on the page) of the z-buffer are being drawn.
inline void zbuffer_rows_drawn(int32_t first, int32_t last) {
  zbuffer_rows.first = std::min(zbuffer_rows.first, first);
  zbuffer_rows.last = std::max(zbuffer_rows.last, last);
}

// The z-buffer was written other than by the fillers (a restored state, a
// copy): the next clear_zbuffer() clears all its bytes.
void zbuffer_written_whole();

}  // namespace vexil
