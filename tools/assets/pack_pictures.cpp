// Placeholder: the pictures and colour tables of the pack.
#include "assets/commands.h"

#include <cstdio>

namespace vexil::tools {

int build_pictures(const char*) { return 0; }
int cmd_sheet(int, char**) { std::fprintf(stderr, "vexil-assets: sheet is not built yet\n"); return 1; }

}  // namespace vexil::tools
