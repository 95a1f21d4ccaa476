// Reading and replacing the files of a pack for the import and check commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexil::tools {

std::string pack_path(const std::string& pack, const char* slot_path);

// The whole file (at most 64 MiB); false with a reason when it cannot be read.
bool read_bytes(const std::string& path, std::vector<uint8_t>* out, std::string* why);

// Replaces the file at `path` with `bytes`: written beside it under a
// temporary name, then renamed over it, so a failed write leaves the old
// file. A symbolic link at `path` (or a folder) is refused rather than
// followed. False with a reason in `why`.
bool replace_file(const std::string& path, const void* bytes, size_t size, std::string* why);

}  // namespace vexil::tools
