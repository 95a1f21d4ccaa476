// The song words each scene waits for, read off the scenes' loops.
#include "scene_ends.h"

namespace vexil::tools {

const SceneWait SCENE_WAITS[] = {
    {1, 2, false, 0, 0, "position 2, tested after composing"},
    {2, 3, false, 0, 0, "position 3, tested after presenting"},
    {3, 5, false, 32, 0, "position above 4 with row above 31"},
    {4, 6, false, 0, 16, "from position 6 on, 16 fade-out ticks"},
    {5, 10, false, 0, 0, "position 10, after the fade-out at 9:33"},
    {6, 12, false, 0, 0, "position 12"},
    {7, 13, true, 32, 0, "the ball until row 32 of position 13"},
    {7, 0, false, 49, 0, "the first transition picture until row 49"},
    {7, 14, false, 0, 0, "position 14, tested after each tick"},
    {8, 18, false, 0, 0, "position 18"},
    {9, 20, false, 0, 0, "position 20, after the fade-out from 19"},
    {10, 21, true, 32, 0, "the floor until row 32 of position 21"},
    {10, 22, false, 0, 0, "position 22, phase 3 having run 16 frames"},
    {11, 25, false, 47, 0, "the tunnel until position 25 with row 47"},
    {11, 26, false, 0, 31, "position 26, then 32 frames of fade-out and slide, the first on that tick"},
    {12, 29, false, 0, 16, "position 29, 16 fade-out frames, then the frame after level 0"},
    {13, 34, false, 0, 0, "position 34, tested after the frame is shown"},
    {14, 35, false, 0, 0, "the title again until position 35"},
    {14, 37, false, 0, 0, "the first end picture until position 37"},
    {14, 38, false, 0, 0, "the second end picture until position 38"},
    // Then the closing picture steps colour 0's blue from white to 0 in 63
    // ticks and fades through 32 levels, and the program ends.
    {14, 39, true, 32, 95, "the third end picture until 39:32, then the closing picture's 95 ticks"},
};
const int SCENE_WAIT_COUNT = sizeof(SCENE_WAITS) / sizeof(SCENE_WAITS[0]);

const SceneWait* scene_end_wait(int scene) {
  const SceneWait* last = nullptr;
  for (int i = 0; i < SCENE_WAIT_COUNT; ++i)
    if (SCENE_WAITS[i].scene == scene) last = &SCENE_WAITS[i];
  return last;
}

bool wait_met(const SceneWait& w, unsigned position, unsigned row) {
  const bool at = w.exact ? position == static_cast<unsigned>(w.position)
                          : position >= static_cast<unsigned>(w.position);
  return at && row >= static_cast<unsigned>(w.row);
}

std::vector<SceneEnd> scene_ends_on(const std::vector<uint16_t>& positions, const std::vector<uint16_t>& rows) {
  std::vector<SceneEnd> ends;
  size_t at = 0;  // index of the tick the search starts from
  bool lost = false;
  for (int i = 0; i < SCENE_WAIT_COUNT; ++i) {
    const SceneWait& w = SCENE_WAITS[i];
    const bool last_of_scene = i + 1 == SCENE_WAIT_COUNT || SCENE_WAITS[i + 1].scene != w.scene;
    if (!lost) {
      while (at < positions.size() && !wait_met(w, positions[at], rows[at])) ++at;
      if (at >= positions.size()) lost = true;
    }
    if (lost) {
      // The first wait never met is the scene's; every later scene is never reached.
      if (ends.empty() || ends.back().scene != w.scene) ends.push_back({w.scene, -1, 0, 0, 0, &w});
      continue;
    }
    if (!last_of_scene) continue;
    // The ticks after the wait are frames of a fade, whatever the song does.
    ends.push_back({w.scene, static_cast<int>(at) + 1 + w.after, positions[at], rows[at], w.after, nullptr});
    at += static_cast<size_t>(w.after) + 1;
  }
  return ends;
}

}  // namespace vexil::tools
