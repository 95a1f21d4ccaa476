// The asset tool's commands; each lives in its own file.
#pragma once

namespace vexil::tools {

// vexil-assets build DIR: the whole data pack (pictures and tables, meshes
// and flights, the song), the same bytes on every run.
int build_pictures(const char* dir);  // DIR/images, DIR/chunks
int build_models(const char* dir);    // DIR/meshes
int build_song(const char* dir);      // DIR/groove.xm

int cmd_info(int argc, char** argv);     // info FILE
int cmd_gif2png(int argc, char** argv);  // gif2png IN OUT
int cmd_sheet(int argc, char** argv);    // sheet DIR OUT.png
int cmd_obj(int argc, char** argv);      // obj DIR
int cmd_slots(int argc, char** argv);    // slots
int cmd_check(int argc, char** argv);    // check PACK
int cmd_import(int argc, char** argv);   // import PACK SLOT FILE [options]
int cmd_icons(int argc, char** argv);    // icons PACK DIR

}  // namespace vexil::tools
