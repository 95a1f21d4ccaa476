// libFuzzer target: the colour table loader over a file of any bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/table.h"
#include "common/buffers.h"
#include "common/files.h"

namespace {
std::string g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/vexil-fuzz-table-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  g_dir = pattern;
  vexil::set_data_dir(g_dir.c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen((g_dir + "/t.tbl").c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  for (int i = 0; i < vexil::LIGHT_TABLE_BYTES; ++i) vexil::light_table[i] = 0x5A;
  if (vexil::load_table("t.tbl") != 0) std::abort();
  // The file's bytes replace the start of the table; the rest is untouched.
  for (size_t i = 0; i < static_cast<size_t>(vexil::LIGHT_TABLE_BYTES); ++i) {
    uint8_t expected = i < size ? data[i] : 0x5A;
    if (vexil::light_table[i] != expected) std::abort();
  }
  return 0;
}
