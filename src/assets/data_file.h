// Reading a whole data file into memory, for the readers that parse from bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace vexil {

// Opens the DOS-named file with open_data_file(name, "rb") and reads it from
// `offset` to its end into `out` (empty when the offset is at or past the end
// or negative; at most 64 MiB of it). Returns false, leaving `out` as it
// was, when it does not open.
bool read_data_file(const char* dos_name, long offset, std::vector<uint8_t>* out);

}  // namespace vexil
