// Placeholder: info and gif2png are written with the readers.
#include <cstdio>

#include "assets/commands.h"

namespace vexil::tools {

int cmd_info(int, char**) { std::fprintf(stderr, "vexil-assets: info is not built yet\n"); return 1; }
int cmd_gif2png(int, char**) { std::fprintf(stderr, "vexil-assets: gif2png is not built yet\n"); return 1; }

}  // namespace vexil::tools
