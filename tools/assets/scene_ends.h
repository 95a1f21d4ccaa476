// Where each scene ends on the song: the position and row words it waits for, in the order it waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexil::tools {

// One wait of a scene: it goes on until the player's words stand at
// `position` (exactly, when `exact`; else at it or beyond) with the row word
// at least `row`. A scene may wait several times (phases); `after` ticks of a
// fade or slide follow the last wait before the next scene starts.
struct SceneWait {
  int scene;
  int position;
  bool exact;
  int row;
  int after;
  const char* why;
};

extern const SceneWait SCENE_WAITS[];
extern const int SCENE_WAIT_COUNT;

// The last wait of `scene` (its end), or null.
const SceneWait* scene_end_wait(int scene);

// Whether the words meet a wait.
bool wait_met(const SceneWait& w, unsigned position, unsigned row);

// One scene's end on a song walked tick by tick.
struct SceneEnd {
  int scene;
  int tick;           // its last tick (1-based, as the trace counts), -1 when never reached
  unsigned position;  // the words on the tick its last wait is met
  unsigned row;
  int after;          // the ticks of a fade that follow
  const SceneWait* unmet;  // the wait the song never meets, or null
};

// Runs the waits over a song's words, one entry per tick (tick 1 first),
// each wait searched from where the one before it was met.
std::vector<SceneEnd> scene_ends_on(const std::vector<uint16_t>& positions, const std::vector<uint16_t>& rows);

}  // namespace vexil::tools
