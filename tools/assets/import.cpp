// vexil-assets import PACK SLOT FILE: one user file into one slot, checked before it replaces the pack's.
#include "import.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "camera_flight.h"
#include "check.h"
#include "pack_io.h"

namespace vexil::tools {

// Puts one user file into one slot of a pack: cmd_import parses the command line and picks the
// importer by the slot's kind. The importers here turn the input into a candidate file beside the
// slot's file, and commit_candidate checks it before the pack's file is touched. A reason for
// refusal travels back through `why` and is printed by the importer. The exit code is 2 for a
// wrong command and 1 for a failed import.
bool commit_candidate(const std::string& pack, const SlotRow& slot, const std::string& candidate, bool force,
                      std::string* why) {
  std::vector<std::string> problems;
  check_slot_file(pack, slot, candidate, &problems);
  if (!problems.empty() && !force) {
    *why = "the result breaks the slot's rules:";
    for (const std::string& p : problems) *why += "\n  " + std::string(slot.path) + ": " + p;
    std::remove(candidate.c_str());
    return false;
  }
  // Problems get this far only under `force`, where they are reported and the import goes on.
  for (const std::string& p : problems) std::fprintf(stderr, "warning: %s: %s\n", slot.path, p.c_str());
  std::vector<uint8_t> bytes;
  std::string read_why;
  // The bytes are read back from the checked candidate, so what goes into the slot is what was
  // checked. && leaves the slot alone when that read fails.
  bool ok = read_bytes(candidate, &bytes, &read_why) &&
            replace_file(slot_file(pack, slot), bytes.data(), bytes.size(), &read_why);
  // The candidate goes whether or not the replacement worked, so no failure leaves it in the pack.
  std::remove(candidate.c_str());
  if (!ok) *why = slot_file(pack, slot) + ": " + read_why;
  return ok;
}

std::string candidate_path(const std::string& pack, const SlotRow& slot) {
  std::string path = slot_file(pack, slot) + ".import-new";
  std::remove(path.c_str());  // a link left there goes, not what it points at
  return path;
}

namespace {

// The flight's text form: one frame a line, "eye_x eye_y eye_z target_x
// target_y target_z" in the show's axes (y up); blank lines and lines
// starting with '#' are skipped.
bool parse_flight(const std::vector<uint8_t>& bytes, std::vector<FlightFrame>* frames, std::string* why) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Skipped lines are counted too, so the number in a message matches the one an editor shows.
    ++number;
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    double v[6];
    char extra;
    // The last %c skips white space and then catches anything more, so a result of exactly 6 means
    // six numbers and nothing else. A trailing \r passes; "1 2 3 4 5 6 # note" gives 7 and is
    // refused.
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf %c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &extra) !=
        6) {
      *why = "line " + std::to_string(number) + ": want six numbers (eye x y z, target x y z)";
      return false;
    }
    // sscanf also accepts "nan" and "inf", so these are turned away here. Exactly 1e6 still
    // passes.
    for (double x : v)
      if (!std::isfinite(x) || std::fabs(x) > 1e6) {
        *why = "line " + std::to_string(number) + ": a number out of range";
        return false;
      }
    frames->push_back({{v[0], v[1], v[2]}, {v[3], v[4], v[5]}});
  }
  return true;
}

int import_flight(const std::string& pack, const SlotRow& slot, const std::string& file, const ImportOptions& opt) {
  std::vector<uint8_t> bytes;
  std::string why;
  std::vector<FlightFrame> frames;
  if (!read_bytes(file, &bytes, &why) || !parse_flight(bytes, &frames, &why)) {
    std::fprintf(stderr, "vexil-assets: %s: %s\n", file.c_str(), why.c_str());
    return 1;
  }
  // A file of only comments parses well and arrives with no frames; the slot's minimum is tested
  // before anything is written.
  if (static_cast<int>(frames.size()) < slot.min_frames) {
    std::fprintf(stderr, "vexil-assets: %s: %zu frames, %s needs at least %d\n", file.c_str(), frames.size(),
                 slot.path, slot.min_frames);
    return 1;
  }
  std::string text = vue_text(frames), candidate = candidate_path(pack, slot);
  // The candidate must be on disk before commit_candidate can check it, and || stops at the first
  // step that fails, with its reason in `why`.
  if (!replace_file(candidate, text.data(), text.size(), &why) ||
      !commit_candidate(pack, slot, candidate, opt.force, &why)) {
    std::fprintf(stderr, "vexil-assets: %s\n", why.c_str());
    return 1;
  }
  std::printf("%s: %zu frames from %s\n", slot.path, frames.size(), file.c_str());
  return 0;
}

// The timing is worked out from the user's own file before any copy is made, so the table of scene
// ends is printed even for a song that is then refused.
int import_song(const std::string& pack, const SlotRow& slot, const std::string& file, const ImportOptions& opt) {
  std::vector<SceneEnd> ends;
  std::string why;
  int ticks = 0;
  if (!song_scene_ends(file, &ends, &ticks, &why)) {
    std::fprintf(stderr, "vexil-assets: %s: %s\n", file.c_str(), why.c_str());
    return 1;
  }
  // Ticks run at 70 a second: 4200 ticks print as 60.0 s.
  std::printf("%s: the song's first pass lasts %d ticks (%.1f s); the scenes would end at:\n", file.c_str(), ticks,
              ticks / 70.0);
  print_scene_ends(ends, stdout);
  for (const SceneEnd& e : ends) {
    // A null `unmet` means the song does reach this scene's end.
    if (e.unmet == nullptr) continue;
    std::fprintf(stderr, "%s: scene %d would wait for position %d row %d for ever: the song never reaches it\n",
                 opt.force ? "warning" : "vexil-assets", e.scene, e.unmet->position, e.unmet->row);
    if (!opt.force) {
      std::fprintf(stderr, "vexil-assets: not imported (-force imports it all the same)\n");
      return 1;
    }
    // Only the first scene left waiting is reported.
    break;
  }
  std::vector<uint8_t> bytes;
  std::string candidate = candidate_path(pack, slot);
  // The module's bytes go in unchanged. `true` is passed whatever opt.force holds: waiting scenes
  // were settled above, and what the check finds here is printed as a warning.
  if (!read_bytes(file, &bytes, &why) || !replace_file(candidate, bytes.data(), bytes.size(), &why) ||
      !commit_candidate(pack, slot, candidate, true, &why)) {
    std::fprintf(stderr, "vexil-assets: %s\n", why.c_str());
    return 1;
  }
  std::printf("%s: from %s\n", slot.path, file.c_str());
  return 0;
}

void usage() {
  std::fprintf(stderr,
               "usage: vexil-assets import PACK SLOT FILE [options]\n"
               "  SLOT: a file the show reads (vexil-assets slots lists them), e.g. images/cyberpnk.gif\n"
               "  FILE: .obj into a .qvr slot, .png into a .gif slot, flight text into a .vue slot,\n"
               "        an XM module into groove.xm\n"
               "  -noscale       meshes: keep the OBJ's own units and place instead of fitting the slot\n"
               "  -object K      meshes: replace object K of the pack's file, keep the others\n"
               "  -dither        pictures: ordered dithering\n"
               "  -own-palette   pictures with their own palette: a new palette even where other files\n"
               "                 are shown under it\n"
               "  -force         songs: import one that leaves a scene waiting (a warning instead)\n");
}

}  // namespace

int cmd_import(int argc, char** argv) {
  if (argc < 5) {
    usage();
    return 2;
  }
  const std::string pack = argv[2], file = argv[4];
  ImportOptions opt;
  // Options are not matched against the slot's kind: -dither with a flight is accepted and has no
  // effect.
  for (int i = 5; i < argc; ++i) {
    if (std::strcmp(argv[i], "-noscale") == 0) {
      opt.scale = false;
    } else if (std::strcmp(argv[i], "-dither") == 0) {
      opt.dither = true;
    } else if (std::strcmp(argv[i], "-own-palette") == 0) {
      opt.own_palette = true;
    } else if (std::strcmp(argv[i], "-force") == 0) {
      // With no value after it, -object fails the i + 1 < argc test below and is reported as an
      // unknown option.
      opt.force = true;
    } else if (std::strcmp(argv[i], "-object") == 0 && i + 1 < argc) {
      char* end = nullptr;
      long k = std::strtol(argv[++i], &end, 10);
      // "3x" stops at the x and is refused. The limit of 1000 keeps the cast to int in range;
      // whether the object exists is tested later by import_mesh against the pack's file.
      if (*end != '\0' || k < 0 || k > 1000) {
        std::fprintf(stderr, "vexil-assets: -object wants an object number\n");
        return 2;
      }
      opt.object = static_cast<int>(k);
    } else {
      std::fprintf(stderr, "vexil-assets: unknown option '%s'\n", argv[i]);
      usage();
      return 2;
    }
  }
  const SlotRow* slot = find_slot(argv[3]);
  if (slot == nullptr) {
    std::fprintf(stderr, "vexil-assets: '%s' is no file the show reads (vexil-assets slots lists them)\n", argv[3]);
    return 2;
  }
  // The pack has to exist already, as files are placed into its folders and this command creates
  // none.
  if (!std::filesystem::is_directory(pack)) {
    std::fprintf(stderr, "vexil-assets: %s is not a folder (copy a pack first: cp -r build/data mypack)\n",
                 pack.c_str());
    return 2;
  }
  switch (slot->kind) {
    case SLOT_PICTURE: return import_picture(pack, *slot, file, opt);
    case SLOT_MESH: return import_mesh(pack, *slot, file, opt);
    case SLOT_FLIGHT: return import_flight(pack, *slot, file, opt);
    case SLOT_SONG: return import_song(pack, *slot, file, opt);
    case SLOT_SWATCH:
    case SLOT_TABLE: break;
  }
  // Swatch and table slots leave the switch with `break` and end here as a wrong command, with
  // nothing written.
  std::fprintf(stderr, "vexil-assets: %s is not imported: the pack makes it from its scene's palette\n", slot->path);
  return 2;
}

}  // namespace vexil::tools
