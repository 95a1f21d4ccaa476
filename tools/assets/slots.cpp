// The table of slots and the `slots` command that prints it as Markdown.
#include "slots.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "assets/camera.h"
#include "assets/mesh.h"
#include "common/files.h"

namespace vexil::tools {

namespace {

// Short name that keeps the mesh rows readable; it is passed as, or ORed into, the last argument
// of MESH.
constexpr int YD = MESH_Y_DOWN;
// Kept apart from -1, which already means no see-through colour; slot_see_through swaps this
// marker for 0 or -1, so readers of a row should go through it and not take the field raw.
constexpr int FROM_FLAGS = -2;  // see-through colour 0 when colour 0 is clear, else none

// The directory is joined to the path by literal concatenation, so every one of these macros needs
// a string literal as its path. The zeros fill the object, frame and axis fields, which a picture
// does not use.
#define PIC(path, scenes, what) {"images/" path, SLOT_PICTURE, scenes, what, FROM_FLAGS, 0, 0, 0, 0}
// As PIC, but the see-through index is fixed by the row and the picture's flags no longer decide
// it.
#define KEYED(path, scenes, what, key) {"images/" path, SLOT_PICTURE, scenes, what, key, 0, 0, 0, 0}
#define SWATCH(path, scenes, what) {"images/" path, SLOT_SWATCH, scenes, what, -1, 0, 0, 0, 0}
#define TABLE(path, scenes, what) {"chunks/" path, SLOT_TABLE, scenes, what, -1, 0, 0, 0, 0}
// lo and hi bound the number of objects. A hi of 0 means no upper bound: 5, 0 reads as at least 5
// objects, and 3, 3 as exactly 3.
#define MESH(path, scenes, what, lo, hi, axes) {"meshes/" path, SLOT_MESH, scenes, what, -1, lo, hi, 0, axes}
// The count lands in min_frames, the fewest frames the slot accepts, not the length of the present
// flight.
#define FLIGHT(path, scenes, what, frames) {"meshes/" path, SLOT_FLIGHT, scenes, what, -1, 0, 0, frames, 0}

}  // namespace

// Row order matters twice: the Markdown listing follows it, and find_slot returns the first match.
// The scenes column is plain text for the listing ("4, 14", "1-14", "-"), so nothing here reads it
// as a number. The file name after the last slash is also the key that ties a row to the picture,
// table, model and flight catalogues, so a file renamed here has to be renamed there too.
const SlotRow SLOT_ROWS[] = {
    PIC("cyberpnk.gif", "1", "the logo that shakes at the centre; its palette is the opening's"),
    KEYED("vexil00.gif", "1", "the backdrop; its colour-1 areas show the moving tunnel", 1),
    PIC("introwrl.gif", "1", "the tunnel texture seen through the backdrop"),
    PIC("boxtxt.gif", "1", "the texture of the still box (object 4)"),
    SWATCH("imgpal.gif", "2", "the star scene's palette"),
    SWATCH("negpal.gif", "2", "its negative, flashed on high flicker values"),
    PIC("play00.gif", "2", "backdrop animation, frame 0 of 13 (played back and forth)"),
    PIC("play01.gif", "2", "backdrop animation, frame 1"),
    PIC("play02.gif", "2", "backdrop animation, frame 2"),
    PIC("play03.gif", "2", "backdrop animation, frame 3"),
    PIC("play04.gif", "2", "backdrop animation, frame 4"),
    PIC("play05.gif", "2", "backdrop animation, frame 5"),
    PIC("play06.gif", "2", "backdrop animation, frame 6"),
    PIC("play07.gif", "2", "backdrop animation, frame 7"),
    PIC("play08.gif", "2", "backdrop animation, frame 8"),
    PIC("play09.gif", "2", "backdrop animation, frame 9"),
    PIC("play10.gif", "2", "backdrop animation, frame 10"),
    PIC("play11.gif", "2", "backdrop animation, frame 11"),
    PIC("play12.gif", "2", "backdrop animation, frame 12"),
    PIC("dravopt.gif", "2", "full-screen overlay keyed over the backdrop"),
    PIC("tip.gif", "2", "caption"),
    PIC("phongmap.gif", "2", "environment map of the star"),
    SWATCH("zorpal.gif", "3", "the spike scene's palette for backdrops 0-1 and the first credit"),
    SWATCH("rorpal.gif", "3", "its second hue, for backdrops 2-3 and the second credit"),
    SWATCH("infpal.gif", "3", "its third hue, for backdrops 4-5 and the third credit"),
    PIC("clip00.gif", "3", "backdrop animation, frame 0 of 6"),
    PIC("clip01.gif", "3", "backdrop animation, frame 1"),
    PIC("clip02.gif", "3", "backdrop animation, frame 2"),
    PIC("clip03.gif", "3", "backdrop animation, frame 3"),
    PIC("clip04.gif", "3", "backdrop animation, frame 4"),
    PIC("clip05.gif", "3", "backdrop animation, frame 5"),
    PIC("symbols.gif", "3", "strip of symbols scrolling up at the right edge"),
    PIC("spike.gif", "3", "environment map of the spike"),
    PIC("cred00.gif", "3", "credits caption on song position 3"),
    PIC("cred01.gif", "3", "credits caption on song position 4"),
    PIC("cred02.gif", "3", "credits caption on song position 5"),
    PIC("gorb2.gif", "4, 14", "the title picture that emerges from white; shown again at the close"),
    PIC("prince.gif", "5", "backdrop; its palette is the prince scene's"),
    PIC("asmgfx.gif", "5", "the tall mask that scrolls up and darkens the backdrop"),
    PIC("ph00.gif", "5", "caption on song position 7"),
    PIC("ph01.gif", "5", "caption on song position 8"),
    PIC("ph02.gif", "5", "caption on song position 9"),
    SWATCH("pnegpal.gif", "5", "flash of the prince palette, for the wireframe flicker"),
    PIC("princep.gif", "5", "environment map of the tumbling figure (object 0)"),
    PIC("princew.gif", "5", "marble texture of object 1"),
    PIC("princeg.gif", "5", "gold texture of object 2"),
    PIC("brainb.gif", "6", "backdrop; its palette is the brain scene's (0-126 the brain's shades)"),
    PIC("brain00.gif", "6", "caption on song position 10"),
    PIC("brain01.gif", "6", "caption on song position 11"),
    PIC("bstar.gif", "6", "star sprite stamped along the star path"),
    PIC("ballback.gif", "7", "the picture that rotates and zooms behind the ball; the scene's palette"),
    KEYED("tunnelp.gif", "7", "the fixed frame; its colour-2 window shows the rotozoomed picture", 2),
    PIC("ball00.gif", "7", "caption"),
    SWATCH("nballpal.gif", "7", "flash of the ball palette, for the flicker"),
    PIC("balltxt.gif", "7", "environment map of the innermost object"),
    PIC("trans00.gif", "7", "first transition picture (entries 0-159 fade)"),
    PIC("trans01.gif", "7", "second transition picture (entries 0-159 fade)"),
    PIC("radiobk.gif", "8", "backdrop; its palette is the radio scene's"),
    PIC("radio00.gif", "8", "caption on song position 16"),
    PIC("radio01.gif", "8", "caption on song position 17"),
    PIC("keep00.gif", "8", "caption on song position 14"),
    PIC("keep01.gif", "8", "caption on song position 15"),
    SWATCH("rnpal.gif", "8", "flash of the radio palette, for the flicker"),
    PIC("radiosym.gif", "8", "strip of symbols scrolling at the edge"),
    PIC("radiog.gif", "8", "grill texture of object 0"),
    PIC("radiow.gif", "8", "wood texture of object 1"),
    PIC("radioenv.gif", "8", "environment map of object 2"),
    PIC("feedbw.gif", "9", "the frame; colour 0 shows the waving texture; its palette emerges from white"),
    PIC("feedtxt.gif", "9", "caption"),
    SWATCH("feednp.gif", "9", "flash of the feedback palette"),
    PIC("feedback.gif", "9", "the texture of the blob, fed back into itself"),
    PIC("plane.gif", "10", "the floor tile; its palette is the puzzle scene's"),
    PIC("pshade.gif", "10", "shade map of the floor: values are light-table columns"),
    PIC("clone.gif", "10", "puzzle piece sprite"),
    PIC("puzzenv.gif", "10", "environment map of the puzzle objects"),
    PIC("lirabel.gif", "10", "portrait at the end of the scene (entries 0-65 fade)"),
    KEYED("dual.gif", "11", "backdrop; colour 127 of its left half shows the tunnel", 127),
    PIC("bits.gif", "11", "sprite of bits sliding in the right half"),
    SWATCH("dnpal.gif", "11", "flash of the split-screen palette"),
    PIC("dualxr.gif", "11", "caption"),
    PIC("bittun.gif", "11", "tunnel texture of the left half"),
    PIC("bittxt.gif", "11", "environment map of the objects"),
    PIC("tipze.gif", "11", "picture at the end of the scene (entries 0-127 fade)"),
    PIC("fadeaway.gif", "12", "backdrop; its palette is the whirl's"),
    PIC("fadepng.gif", "12", "environment map of the whirl"),
    PIC("fadepth.gif", "13", "the frame; colour 0 shows the rotozoomed layers"),
    PIC("info00.gif", "13", "strip of text scrolling across"),
    PIC("faderot.gif", "13", "first rotozoomed layer"),
    PIC("fadetrn.gif", "13", "second, translucent layer"),
    PIC("fadepng2.gif", "13", "environment map of the house"),
    PIC("end1.gif", "14", "first end picture"),
    PIC("end2.gif", "14", "second end picture"),
    PIC("end3.gif", "14", "third end picture, held until 39:32"),
    PIC("cya.gif", "14", "the closing picture"),
    TABLE("vexil00.tbl", "start-up", "colour table loaded at start-up, made for the opening palette"),
    TABLE("prince.tbl", "5", "texel by light level for the prince palette; column 200 darkens"),
    TABLE("3dball.tbl", "7", "colours seen through the glass (column 220) for the ball palette"),
    TABLE("radio.tbl", "8", "texel by light level for the radio palette"),
    TABLE("puzzle.tbl", "10", "floor tile texel by shade-map level for the puzzle palette"),
    TABLE("house.tbl", "13", "screen colour seen through a layer texel for the house palette"),
    MESH("vexil00.qvr", "1", "objects 0-2 turn and are shaded 128-190, 3 is still in 0-126, 4 is textured", 5, 0, 0),
    MESH("spike.qvr", "3", "the spike, environment-mapped", 1, 0, YD),
    MESH("Star.qvr", "2", "the star, environment-mapped", 1, 0, YD),
    MESH("prince.qvr", "5", "object 0 tumbles environment-mapped, 1 and 2 are lit textured", 3, 3, MESH_INWARD),
    MESH("brain.qvr", "6", "the brain, flat-shaded, pulsed on the beat", 1, 0, YD),
    MESH("starpth.qvr", "6", "a path: a star is stamped at each vertex of object 0", 1, 0, YD),
    MESH("3dball.qvr", "7", "the glass ball: object 0 mapped, every further object a translucent shell", 1, 0, YD),
    MESH("radio.qvr", "8", "the radio: objects 0 and 1 lit textured, 2 environment-mapped", 3, 0, MESH_INWARD),
    MESH("puzzle.qvr", "10", "the puzzle objects over the mirrored floor", 1, 0, YD),
    MESH("dual.qvr", "11", "the objects of the split screen", 1, 0, YD),
    MESH("amorph.qvr", "9", "the blob; its texture coordinates address a whole page", 1, 0, YD),
    MESH("house.qvr", "13", "the house", 1, 0, YD | MESH_INWARD),
    MESH("whirl.qvr", "12", "the whirl: objects spin with their own angles", 1, 0, YD),
    FLIGHT("vexil00.vue", "1", "camera flight of the opening", 2),
    FLIGHT("prince.vue", "5", "camera flight of the prince scene", 2),
    FLIGHT("radio.vue", "8", "camera flight through the radio", 2),
    FLIGHT("house.vue", "-", "camera flight loaded at start-up, read by no scene", 1),
    {"groove.xm", SLOT_SONG, "1-14", "the song: its positions and rows time every scene", -1, 0, 0, 0, 0},
};
const int SLOT_ROW_COUNT = sizeof(SLOT_ROWS) / sizeof(SLOT_ROWS[0]);

namespace {

// Returns a pointer into the argument, so it lives as long as the path does. A path with no slash,
// such as groove.xm, comes back whole.
const char* base_name(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

// Finds a slot's file inside a given pack by pointing the shared data directory at that pack for
// one lookup. The result is a path in either case: when the lookup finds nothing, it is the pack
// directory joined with the slot's own path, so a non-empty answer does not prove that the file
// exists.
std::string slot_file(const std::string& pack, const SlotRow& slot) {
  // A copy, because the slot's path is needed again with its forward slashes for the fallback. The
  // lookup gets the DOS spelling: meshes/Star.qvr goes in as meshes\Star.qvr.
  std::string dos = slot.path;
  for (char& c : dos)
    if (c == '/') c = '\\';
  // The old directory is held in a string of its own and put back after the lookup. An early
  // return added between the two set_data_dir calls would leave the rest of the program reading
  // from the pack.
  std::string saved = data_dir();
  set_data_dir(pack.c_str());
  std::string found = resolve_data_path(dos.c_str());
  set_data_dir(saved.c_str());
  return found.empty() ? pack + "/" + slot.path : found;
}

// Takes either the full slot path or the bare file name, in any letter case: PRINCE.TBL and
// chunks/prince.tbl reach the same row. The extension is required, since vexil00 alone could be a
// picture, a table, a mesh or a flight. Null when nothing matches.
const SlotRow* find_slot(const char* name) {
  for (int i = 0; i < SLOT_ROW_COUNT; ++i) {
    const SlotRow& s = SLOT_ROWS[i];
    if (strcasecmp(name, s.path) == 0 || strcasecmp(name, base_name(s.path)) == 0) return &s;
  }
  return nullptr;
}

// Swatches are looked up here as well, because they have rows in the picture catalogue too. Null
// means either another kind of slot or a name the catalogue lacks; callers use that to try the
// next kind.
const PictureRow* slot_picture(const SlotRow& slot) {
  if (slot.kind != SLOT_PICTURE && slot.kind != SLOT_SWATCH) return nullptr;
  for (int i = 0; i < PICTURE_ROW_COUNT; ++i)
    if (strcasecmp(PICTURE_ROWS[i].name, base_name(slot.path)) == 0) return &PICTURE_ROWS[i];
  return nullptr;
}

const TableRow* slot_table(const SlotRow& slot) {
  if (slot.kind != SLOT_TABLE) return nullptr;
  for (int i = 0; i < TABLE_ROW_COUNT; ++i)
    if (strcasecmp(TABLE_ROWS[i].name, base_name(slot.path)) == 0) return &TABLE_ROWS[i];
  return nullptr;
}

// The id is the index into MODEL_FILES, so it changes if that table is reordered. It is -1 for
// another kind of slot or an unlisted name.
int slot_model_id(const SlotRow& slot) {
  if (slot.kind != SLOT_MESH) return -1;
  for (int i = 0; i < MESH_FILE_COUNT; ++i)
    if (strcasecmp(MODEL_FILES[i].name, base_name(slot.path)) == 0) return i;
  return -1;
}

const ModelFile* slot_model(const SlotRow& slot) {
  int id = slot_model_id(slot);
  return id < 0 ? nullptr : &MODEL_FILES[id];
}

// Works as slot_model_id does, with the index counting into FLIGHT_FILES.
int slot_flight_id(const SlotRow& slot) {
  if (slot.kind != SLOT_FLIGHT) return -1;
  for (int i = 0; i < CAMERA_FILE_COUNT; ++i)
    if (strcasecmp(FLIGHT_FILES[i].name, base_name(slot.path)) == 0) return i;
  return -1;
}

const FlightFile* slot_flight(const SlotRow& slot) {
  int id = slot_flight_id(slot);
  return id < 0 ? nullptr : &FLIGHT_FILES[id];
}

// Picks the picture that stands for a palette: one that carries it in its own file, is not shown
// under another picture's palette and is not a flash. If several qualify, the first in catalogue
// order wins, so the answer is the same on every call.
const PictureRow* owner_of_palette(PaletteId id) {
  for (int i = 0; i < PICTURE_ROW_COUNT; ++i) {
    const PictureRow& r = PICTURE_ROWS[i];
    if (r.file_palette == id && r.sheet_palette == nullptr && !(r.flags & PIC_FLASH)) return &r;
  }
  return nullptr;
}

// Follows sheet_palette one step only. A row without one owns its palette and its own address
// comes back, which lets slot_rules recognise the case by comparing pointers. Null when the named
// picture is not in the catalogue.
const PictureRow* palette_owner(const PictureRow& row) {
  if (row.sheet_palette == nullptr) return &row;
  for (int i = 0; i < PICTURE_ROW_COUNT; ++i)
    if (strcasecmp(PICTURE_ROWS[i].name, row.sheet_palette) == 0) return &PICTURE_ROWS[i];
  return nullptr;
}

// Lists what depends on this picture's palette: pictures shown under it, flashes derived from it
// and colour tables made from it. The row must be an element of PICTURE_ROWS and not a copy,
// because it is compared by address.
std::vector<std::string> palette_sharers(const PictureRow& row) {
  std::vector<std::string> out;
  for (int i = 0; i < PICTURE_ROW_COUNT; ++i) {
    const PictureRow& r = PICTURE_ROWS[i];
    const bool shown_under = r.sheet_palette != nullptr && strcasecmp(r.sheet_palette, row.name) == 0;
    // A flash carries the id of the palette it was turned from, so it belongs to whichever picture
    // owner_of_palette names. Another picture with the same palette id does not get it listed.
    const bool negative = (r.flags & PIC_FLASH) && owner_of_palette(r.file_palette) == &row;
    // The address test keeps a picture from being listed as its own sharer.
    if (&r != &row && (shown_under || negative))
      out.push_back(std::string("images/") + r.name);
  }
  for (int i = 0; i < TABLE_ROW_COUNT; ++i)
    if (owner_of_palette(TABLE_ROWS[i].palette) == &row) out.push_back(std::string("chunks/") + TABLE_ROWS[i].name);
  return out;
}

// A key written in the slot wins over the flags: tunnelp.gif gives 2 whatever its picture row
// says. For a PIC row the answer is 0 with PIC_ZERO_CLEAR set and -1 without.
int slot_see_through(const SlotRow& slot, const PictureRow& row) {
  if (slot.see_through != FROM_FLAGS) return slot.see_through;
  return (row.flags & PIC_ZERO_CLEAR) ? 0 : -1;
}

bool index_allowed(const SlotRow& slot, const PictureRow& row, int i) {
  // This test has to come first. A see-through index is accepted even where it lies outside
  // lo..hi, is the excluded entry, or is a 0 that PIC_NO_ZERO would refuse. With no key the value
  // is -1, which no pixel index equals.
  if (i == slot_see_through(slot, row)) return true;
  if (i == 0 && (row.flags & PIC_NO_ZERO)) return false;
  // Both ends of the range count: with lo 0 and hi 159, index 159 passes and 160 does not. A
  // negative exclude removes nothing.
  return i >= row.lo && i <= row.hi && i != row.exclude;
}

// The kinds are told apart by which lookup succeeds, so the order of the branches also covers
// swatches, which take the picture branch.
std::string slot_size(const SlotRow& slot) {
  char text[96];
  if (const PictureRow* p = slot_picture(slot)) {
    std::snprintf(text, sizeof text, "%dx%d", p->width, p->height);
  } else if (slot.kind == SLOT_TABLE) {
    std::snprintf(text, sizeof text, "65792 bytes");
  } else if (const ModelFile* m = slot_model(slot)) {
    // model_radius needs somewhere to write the centre; the value is not used here. With object -1
    // the radius is measured from the origin over all objects.
    MeshPoint centre;
    std::snprintf(text, sizeof text, "radius %.0f", model_radius(*m, -1, &centre));
  } else if (const FlightFile* f = slot_flight(slot)) {
    std::snprintf(text, sizeof text, "%d frames", f->frames);
  } else {
    // The song ends up here, and so would a picture, mesh or flight slot whose name has no
    // catalogue row. A new slot therefore needs its catalogue entry before its size is right.
    std::snprintf(text, sizeof text, "XM module");
  }
  return text;
}

// Builds the rules cell from clauses joined by semicolons. For pictures the clauses put into words
// what index_allowed tests, so a change to one has to be carried to the other.
std::string slot_rules(const SlotRow& slot) {
  char text[256];
  std::string out;
  if (const PictureRow* p = slot_picture(slot)) {
    const int key = slot_see_through(slot, *p);
    // Swatches leave early: they are described by their palette alone, and the clauses on indexes
    // below are about pixels.
    if (slot.kind == SLOT_SWATCH) {
      out = (p->flags & PIC_FLASH) ? "palette only: the flash (each colour turned to the opposite hue at the same light) of " : "palette only";
      if (p->flags & PIC_FLASH) {
        const PictureRow* pos = owner_of_palette(p->file_palette);
        out += pos ? std::string("images/") + pos->name : std::string("its scene's palette");
      }
      return (p->flags & PIC_FLASH) ? out : out + "; entry 0 without blue";
    }
    const PictureRow* owner = palette_owner(*p);
    // The same address means the picture has no sheet_palette. Otherwise its pixels index another
    // picture's palette, and a question mark stands in for a name that cannot be found.
    if (owner == p) {
      out = "own palette, entry 0 without blue";
    } else {
      out = std::string("indexes into the palette of images/") + (owner ? owner->name : "?");
    }
    if (p->lo != 0 || p->hi != 255) {
      std::snprintf(text, sizeof text, "; entries %d-%d", p->lo, p->hi);
      out += text;
    }
    // If the reserved entry is also the key, only the see-through clause is printed. Saying never
    // 127 beside 127 is see-through would contradict index_allowed, which accepts the key.
    if (p->exclude >= 0 && p->exclude != key) {
      std::snprintf(text, sizeof text, "; never %d (reserved)", p->exclude);
      out += text;
    }
    if (key >= 0) {
      std::snprintf(text, sizeof text, "; %d is see-through (transparent pixels)", key);
      out += text;
    }
    // Said only where it adds something: with lo above 0 the entries clause already rules 0 out,
    // and with key 0 the index is allowed as see-through.
    if ((p->flags & PIC_NO_ZERO) && key != 0 && p->lo == 0) out += "; never 0";
    return out;
  }
  if (const TableRow* t = slot_table(slot)) {
    const PictureRow* owner = owner_of_palette(t->palette);
    return std::string("made from the palette of images/") + (owner ? owner->name : "?") +
           "";
  }
  if (const ModelFile* m = slot_model(slot)) {
    // A maximum of 0 means unbounded, so it has to be tested before the two are compared. The
    // prince mesh (3, 3) prints exactly 3 objects, the radio mesh (3, 0) at least 3 objects.
    if (slot.max_objects > 0 && slot.max_objects == slot.min_objects)
      std::snprintf(text, sizeof text, "exactly %d objects", slot.min_objects);
    else
      std::snprintf(text, sizeof text, "at least %d object%s", slot.min_objects, slot.min_objects == 1 ? "" : "s");
    out = text;
    std::snprintf(text, sizeof text, "; at most %d faces and %d vertices", MAX_SLOT_FACES, MAX_SLOT_VERTICES);
    out += text;
    // Scales of 1 need no remark; the clause appears as soon as either axis differs, and then
    // gives both.
    if (m->layout.tex_u != 1 || m->layout.tex_v != 1) {
      std::snprintf(text, sizeof text, "; u, v in 0..1 (x %g, x %g texels)", m->layout.tex_u, m->layout.tex_v);
      out += text;
    }
    return out;
  }
  // Tests the kind and not the catalogue row, because the minimum comes from the slot itself.
  if (slot.kind == SLOT_FLIGHT) {
    std::snprintf(text, sizeof text, "at least %d frame%s", slot.min_frames, slot.min_frames == 1 ? "" : "s");
    return text;
  }
  return "an XM module the sound kit plays; every scene's song position reached";
}

// Builds the model and measures how far its vertices reach from a centre point. A negative object
// takes all objects about the origin; an index takes that object about the middle of its bounding
// box. Vertices at x 2 and 6 on the axis give centre 4 and radius 2 for a single object, but
// centre 0 and radius 6 for the whole model. centre is always written, so it must not be null.
double model_radius(const ModelFile& file, int object, MeshPoint* centre) {
  std::vector<MeshObject> objects;
  // make wants a light to fill in; the measurement ignores it.
  MeshPoint light = {0, 0, -1};
  file.make(&objects, &light);
  // The limits start inside out, so the first vertex replaces both. If they are still crossed
  // after the loop, no vertex was seen.
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30}, radius = 0;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (object >= 0 && static_cast<int>(i) != object) continue;
    for (const MeshVertex& v : objects[i].vertices) {
      const double p[3] = {v.x, v.y, v.z};
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    }
  }
  *centre = object < 0 || lo[0] > hi[0] ? MeshPoint{0, 0, 0}
                                         : MeshPoint{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  // A second pass is needed because distances can only be taken once the box, and with it the
  // centre, is complete. An empty object or an index past the last one adds nothing, which leaves
  // radius 0 at the origin.
  for (size_t i = 0; i < objects.size(); ++i) {
    if (object >= 0 && static_cast<int>(i) != object) continue;
    for (const MeshVertex& v : objects[i].vertices) {
      const double dx = v.x - centre->x, dy = v.y - centre->y, dz = v.z - centre->z;
      radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
  }
  return radius;
}

int cmd_slots(int argc, char** argv) {
  (void)argv;
  // argc counts the program name and the command word, so 2 means that no further argument was
  // given.
  if (argc != 2) {
    std::fprintf(stderr, "usage: vexil-assets slots\n");
    return 2;
  }
  // Indexed directly by the slot's kind: the strings must stay in the order of the SLOT_ values,
  // with one for each of them.
  static const char* KIND[] = {"picture", "palette", "colour table", "mesh", "camera flight", "song"};
  std::printf("| file | scene | kind | size | rules | what it shows |\n|---|---|---|---|---|---|\n");
  for (int i = 0; i < SLOT_ROW_COUNT; ++i) {
    const SlotRow& s = SLOT_ROWS[i];
    // The strings behind both c_str() calls are temporaries that live until this printf has
    // returned. A vertical bar inside a slot's text would start a new column, and a seventh column
    // would need the two header lines above changed as well.
    std::printf("| `%s` | %s | %s | %s | %s | %s |\n", s.path, s.scenes, KIND[s.kind], slot_size(s).c_str(),
                slot_rules(s).c_str(), s.what);
  }
  return 0;
}

}  // namespace vexil::tools
