// Placeholder until the scene is written: returns at once.
#include "scenes/scenes.h"

namespace vexil {

void scene_spike() {}

}  // namespace vexil
