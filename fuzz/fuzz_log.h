// Shared by the loader fuzz targets: the render log on, written to nowhere.
#pragma once

#include <cstdio>

#include "common/state.h"

// The loaders' log lines are formatted and written too, so their code runs.
inline void fuzz_log_to_nowhere() {
  vexil::opt_log = 1;
  vexil::log_file = std::fopen("/dev/null", "wb");
}
