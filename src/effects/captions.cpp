// Captions that shake, drawn through the keyed blit.
#include "effects/captions.h"

#include "common/buffers.h"
#include "common/rand.h"
#include "display/primitives.h"

namespace vexil {

void draw_caption(const uint8_t* sprite, int32_t width, int32_t height, int32_t base_col,
                  int32_t base_row) {
  // Two statements: the column's draw is taken before the row's.
  int32_t col = base_col - demo_rand() % 10;
  int32_t row = base_row - demo_rand() % 10;
  blit_keyed(frame_buf, row, col, sprite, width, height, 0, SCREEN_W, 0, SCREEN_H, 0);
}

}  // namespace vexil
