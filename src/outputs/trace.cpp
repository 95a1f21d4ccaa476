// The per-tick trace of the show, for regression runs and for comparing runs.
#include "outputs/trace.h"

#include <cinttypes>
#include <cstdio>

#include "common/digest.h"
#include "common/page.h"
#include "common/rand.h"
#include "common/state.h"
#include "common/timing.h"
#include "effects/tables.h"

namespace vexil {

namespace {
FILE* g_trace = nullptr;
}

bool trace_open(const char* path) {
  trace_close();
  g_trace = std::fopen(path, "wb");
  return g_trace != nullptr;
}

bool trace_is_open() { return g_trace != nullptr; }

void trace_tick(int32_t tick, const uint8_t* page, const uint8_t* dac) {
  if (g_trace == nullptr) return;
  std::fprintf(g_trace,
               "{\"tick\":%" PRId32 ",\"scene\":%d,\"pos\":%u,\"row\":%u,\"page\":\"%016" PRIx64
               "\",\"dac\":\"%016" PRIx64 "\",\"flicker\":%d,\"rand\":%" PRIu64 "}\n",
               tick, current_scene, static_cast<unsigned>(music_position.load()),
               static_cast<unsigned>(music_row.load()), digest64(page, PAGE_BYTES),
               digest64(dac, PALETTE_BYTES), flicker_index, demo_rand_draws);
}

void trace_close() {
  if (g_trace == nullptr) return;
  std::fclose(g_trace);
  g_trace = nullptr;
}

}  // namespace vexil
