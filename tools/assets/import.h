// The importers of user files, one per kind of slot, and what they share.
#pragma once

#include <string>

#include "slots.h"

namespace vexil::tools {

struct ImportOptions {
  bool scale = true;         // meshes: fitted to the slot's size and centre
  int object = -1;           // meshes: the one object replaced, -1 for the whole file
  bool dither = false;       // pictures
  bool own_palette = false;  // pictures: a new palette even where others share it
  bool force = false;        // songs: a scene left waiting is a warning
};

// Each prints what it did on stdout, a reason on stderr; 0 when imported.
int import_picture(const std::string& pack, const SlotRow& slot, const std::string& png, const ImportOptions& opt);
int import_mesh(const std::string& pack, const SlotRow& slot, const std::string& obj, const ImportOptions& opt);

// Where an importer writes its result before the check (beside the slot's file).
std::string candidate_path(const std::string& pack, const SlotRow& slot);
// Checks the candidate as the slot's file and, when it keeps the rules (or
// `force`), puts it in place of the pack's file. The candidate is removed.
bool commit_candidate(const std::string& pack, const SlotRow& slot, const std::string& candidate, bool force,
                      std::string* why);

}  // namespace vexil::tools
