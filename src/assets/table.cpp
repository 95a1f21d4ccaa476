// Colour-combining tables: a ".tbl" file read whole into light_table.
#include "assets/table.h"

#include <cstdio>

#include "common/buffers.h"
#include "common/files.h"
#include "common/console.h"

namespace vexil {

int load_table(const char* name) {
  FILE* f = open_data_file(name, "rb");
  if (f == nullptr) {
    // Goes to the console even when the screen is in graphics mode.
    console_printf("\r\n> Error loading LightTable!");
    return -1;
  }
  // One read: a short file replaces only the start of the table and the rest
  // keeps the previous table's bytes.
  size_t got = std::fread(light_table, 1, sizeof light_table, f);
  (void)got;
  std::fclose(f);
  return 0;
}

}  // namespace vexil
