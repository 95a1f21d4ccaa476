// The renderer's shared state as the tests set it.
#include "support/render_state.h"

#include "common/buffers.h"
#include "common/page.h"
#include "render/pipeline.h"

namespace vexil::testing {

void clip_to_page() {
  clip_left = 0;
  clip_right = SCREEN_W;
  clip_top = 0;
  clip_bottom = SCREEN_H;
}

void draw_against(float* depth) {
  zbuffer = depth;
  zbuffer_bytes = PAGE_BYTES * 4;
  // A buffer may come where a freed one was, holding anything.
  zbuffer_written_whole();
  clear_zbuffer();
  clip_to_page();
}

}  // namespace vexil::testing
