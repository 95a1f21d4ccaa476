// Placeholder: the song of the pack.
#include "assets/commands.h"

namespace vexil::tools {

int build_song(const char*) { return 0; }

}  // namespace vexil::tools
