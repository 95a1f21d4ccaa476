// Colour-combining tables: 256x256 lookups made offline for one palette.
#pragma once

#include <cstdint>

namespace vexil {

constexpr int LIGHT_TABLE_BYTES = 65792;  // the table and a trailing block never looked up
extern uint8_t light_table[LIGHT_TABLE_BYTES];

// Reads up to 65792 bytes of the file into light_table. 0 when opened; -1
// (with "\r\n> Error loading LightTable!" on the console) when not.
int load_table(const char* name);

}  // namespace vexil
