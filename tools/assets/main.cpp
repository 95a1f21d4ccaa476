// vexil-assets: makes the show's data pack and looks into its files.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "assets/commands.h"
#include "assets/song_census.h"

namespace {

using Command = int (*)(int argc, char** argv);

// The program name and command stay in argv, so argc 3 means exactly one DIR. Pictures, models and
// song are built in that order; the first builder to return nonzero ends the build, its value
// becomes the exit status, and nothing here removes what was already written.
int cmd_build(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vexil-assets build DIR\n");
    return 2;
  }
  std::error_code ec;
  // With an error_code the call reports failure through ec instead of throwing, and a directory
  // that already exists is no error.
  std::filesystem::create_directories(argv[2], ec);
  if (ec) {
    std::fprintf(stderr, "vexil-assets: cannot create %s: %s\n", argv[2], ec.message().c_str());
    return 1;
  }
  if (int rc = vexil::tools::build_pictures(argv[2])) return rc;
  if (int rc = vexil::tools::build_models(argv[2])) return rc;
  return vexil::tools::build_song(argv[2]);
}

struct CommandRow {
  const char* name;
  const char* usage;
  Command run;
};

// A row here is enough to make a command both runnable and listed, because main and usage walk the
// same table. The usage text is printed straight after the program name, so it has to begin with
// the command itself.
const CommandRow COMMANDS[] = {
    {"build", "build DIR          write the whole data pack into DIR", cmd_build},
    {"info", "info FILE          what a .gif, .qvr, .vue or .tbl file holds", vexil::tools::cmd_info},
    {"gif2png", "gif2png IN OUT     decode a GIF with the show's reader, write a PNG",
     vexil::tools::cmd_gif2png},
    {"sheet", "sheet DIR OUT.png  contact sheet of every picture of a pack", vexil::tools::cmd_sheet},
    {"obj", "obj DIR            export every mesh of a pack as Wavefront OBJ", vexil::tools::cmd_obj},
    {"slots", "slots              every file the show reads, its scene and rules (Markdown)",
     vexil::tools::cmd_slots},
    {"check", "check PACK         every file of a pack against its slot's rules",
     vexil::tools::cmd_check},
    {"import", "import PACK SLOT FILE [options]  a user's OBJ, PNG, flight or XM into a slot of PACK",
     vexil::tools::cmd_import},
    {"census", "census             the song's effect commands, phrases and their uses", vexil::tools::cmd_census},
    {"icons", "icons PACK DIR     the program's icons from PACK's logo, as DIR/hicolor/NxN/apps/vexil.png",
     vexil::tools::cmd_icons},
};

void usage(FILE* out) {
  std::fprintf(out, "usage: vexil-assets COMMAND ...\n");
  for (const CommandRow& row : COMMANDS) std::fprintf(out, "  vexil-assets %s\n", row.usage);
}

}  // namespace

int main(int argc, char** argv) {
  // The argc test must stay first, since argv[1] is null without a command. Requested help goes to
  // stdout with status 0, a missing command to stderr with 2.
  if (argc < 2 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) {
    usage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  for (const CommandRow& row : COMMANDS) {
    // Handlers get argv whole, so their first operand is argv[2].
    if (std::strcmp(argv[1], row.name) == 0) return row.run(argc, argv);
  }
  std::fprintf(stderr, "vexil-assets: unknown command '%s'\n", argv[1]);
  usage(stderr);
  return 2;
}
