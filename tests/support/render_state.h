// The renderer's shared state as the tests set it: a depth buffer of their own, the whole page as clip rectangle.
#pragma once

namespace vexil::testing {

// The clip rectangle on the whole page (right and bottom exclusive), as the show starts.
void clip_to_page();

// The fillers draw against `depth`, one float per page pixel, cleared; the clip is the whole page.
void draw_against(float* depth);

}  // namespace vexil::testing
