// Colour-combining tables: 256x256 lookups made offline for one palette.
#pragma once

namespace vexil {

// Reads up to 65792 bytes of the file into light_table. 0 when opened; -1
// (with "\r\n> Error loading LightTable!" on the console) when not.
int load_table(const char* name);

}  // namespace vexil
