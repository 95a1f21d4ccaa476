// The slots of a pack: every file the show reads, with its scene, what it shows and the rules it must keep.
#pragma once

#include <string>
#include <vector>

#include "art_catalogue.h"
#include "mesh_pack.h"

namespace vexil::tools {

// Budget of one mesh file: the scenes keep no fixed arrays of faces, but every
// face is projected, shaded and filled each tick, and the show must keep its
// 70 frames a second on the machines it ran on.
constexpr int MAX_SLOT_FACES = 20000;
constexpr int MAX_SLOT_VERTICES = 20000;

enum SlotKind { SLOT_PICTURE, SLOT_SWATCH, SLOT_TABLE, SLOT_MESH, SLOT_FLIGHT, SLOT_SONG };

// One row per file. Sizes, index ranges and key colours of pictures come
// from the picture catalogue, layouts from the mesh table, so the pack's
// makers and the slots cannot drift apart; this table adds what only a user
// needs: the scene, what the file is for, the colour a transparent pixel
// becomes, and the counts a scene's drawing relies on.
struct SlotRow {
  const char* path;     // under the pack, '/' separated, spelt as the pack spells it
  SlotKind kind;
  const char* scenes;   // "7", "4, 14"; "start-up" for the first table, "-" when no scene reads it
  const char* what;
  int see_through;      // pictures: the index a transparent pixel becomes, -1 when nothing shows through
  int min_objects, max_objects;  // meshes: the objects the scene draws by index (max 0: any count)
  int min_frames;       // flights: the frames the scene steps through
  int mesh_axes;        // meshes: MESH_Y_DOWN, MESH_INWARD
};

enum MeshAxes {
  MESH_Y_DOWN = 1,  // a fixed camera that projects y downwards: a y-up shape is turned over
  MESH_INWARD = 2,  // the scene's visibility test keeps the faces of the other sense
};

extern const SlotRow SLOT_ROWS[];
extern const int SLOT_ROW_COUNT;

// The path of a slot's file in a pack, spelt as found there (the show
// matches names without regard to case), or as the slot spells it.
std::string slot_file(const std::string& pack, const SlotRow& slot);

// The slot whose path or file name matches `name` (case ignored), or null.
const SlotRow* find_slot(const char* name);

// The catalogue rows behind a slot (null when the kind has none).
const PictureRow* slot_picture(const SlotRow& slot);  // pictures and swatches
const TableRow* slot_table(const SlotRow& slot);
const ModelFile* slot_model(const SlotRow& slot);
int slot_model_id(const SlotRow& slot);  // the loader's MeshFileId, -1 when not a mesh
const FlightFile* slot_flight(const SlotRow& slot);
int slot_flight_id(const SlotRow& slot);  // CameraFileId, -1 when not a flight

// The picture whose palette the slot's indexes are shown under: itself when
// it has its own palette, else the file it shares one with (null for none).
const PictureRow* palette_owner(const PictureRow& row);
// The slot file that carries palette `id` (its own palette, not a negative).
const PictureRow* owner_of_palette(PaletteId id);
// The pictures and tables that are shown under, or made from, the palette of `row`.
std::vector<std::string> palette_sharers(const PictureRow& row);

// The index a transparent pixel of the slot's picture becomes, -1 for none.
int slot_see_through(const SlotRow& slot, const PictureRow& row);
// Whether index i may appear in the picture of `slot` (range, key colours, colour 0).
bool index_allowed(const SlotRow& slot, const PictureRow& row, int i);
// The rules of a slot in words, for the table and for messages.
std::string slot_rules(const SlotRow& slot);
std::string slot_size(const SlotRow& slot);

// A mesh slot's size: the largest distance of a vertex from the origin in
// the show's units, over the pack's own design of that file (or of object
// `object` alone, with its bounding-box centre in `centre`).
double model_radius(const ModelFile& file, int object, MeshPoint* centre);

int cmd_slots(int argc, char** argv);  // slots

}  // namespace vexil::tools
