// Placeholder: the meshes and camera flights of the pack.
#include "assets/commands.h"

#include <cstdio>

namespace vexil::tools {

int build_models(const char*) { return 0; }
int cmd_obj(int, char**) { std::fprintf(stderr, "vexil-assets: obj is not built yet\n"); return 1; }

}  // namespace vexil::tools
