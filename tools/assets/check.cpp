// vexil-assets check PACK: every file of a pack against its slot's rules, one line a problem.
#include "check.h"

#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "assets/camera.h"
#include "assets/gif.h"
#include "assets/mesh.h"
#include "common/files.h"
#include "common/timing.h"
#include "gif_writer.h"
#include "lighttable.h"
#include "pack_io.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"

namespace vexil::tools {

namespace {

// Walks the slot table, hands each file to the checker for its kind and gathers problems as lines
// of text; an empty list means the file passed. The checkers load files with the show's own
// readers where they can, then test the result against the slot's limits. Flash palettes and
// colour tables are derived data, so they are made again from the pack's current palettes and
// compared. The song is different: it is walked tick by tick to find where each scene ends, and
// that result can also be printed on its own.
constexpr int MAX_PICTURE_PIXELS = 1 << 20;
constexpr int SONG_WALK_TICKS = 30 * 60 * 70;  // half an hour of song

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 511 characters is cut off, since vsnprintf never writes past the buffer and always
// ends it with a zero.
std::string format(const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  return text;
}

// The palette of a pack's picture as the show reads it; false when it does not read.
bool pack_palette(const std::string& pack, const PictureRow& row, uint8_t* palette6) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!read_bytes(pack + "/images/" + row.name, &bytes, &why)) return false;
  // Only the palette is wanted here, so the pixel and size outputs are null and the pixel capacity
  // is 0.
  return decode_gif(bytes.data(), bytes.size(), nullptr, palette6, nullptr, nullptr, 0) == 1;
}

void check_picture(const std::string& pack, const SlotRow& slot, const PictureRow& row, const std::string& path,
                   std::vector<std::string>* problems) {
  // The picture's size is unknown until it is read, so the buffer is made for the largest one
  // accepted, 1048576 pixels.
  std::vector<uint8_t> pixels(MAX_PICTURE_PIXELS), palette(768);
  int width = 0, height = 0;
  char why[128] = "";
  if (read_gif_plain(path.c_str(), pixels.data(), MAX_PICTURE_PIXELS, palette.data(), &width, &height, why) != 0) {
    problems->push_back(std::string("layout: ") + why +
                        " (the show reads one plain image under a 256-entry global colour table)");
    return;
  }
  // The show's own reader must see the same picture.
  std::vector<uint8_t> bytes;
  std::string read_why;
  // Sized from the first reader's width and height, which makes shown.size() both the capacity
  // given to the second decoder and the length compared.
  std::vector<uint8_t> shown(static_cast<size_t>(width) * height), shown_palette(768);
  int shown_w = 0, shown_h = 0;
  // The order of these tests matters: the pixels are compared only once the second decode has
  // succeeded and given the same width and height.
  if (!read_bytes(path, &bytes, &read_why) ||
      decode_gif(bytes.data(), bytes.size(), shown.data(), shown_palette.data(), &shown_w, &shown_h, shown.size()) != 1 ||
      shown_w != width || shown_h != height ||
      std::memcmp(shown.data(), pixels.data(), shown.size()) != 0 || shown_palette != palette) {
    problems->push_back("layout: the show's GIF reader decodes it differently");
    return;
  }
  // A picture of the wrong size stops here, so the index and palette rules below only ever see one
  // that fits its slot.
  if (width != row.width || height != row.height) {
    problems->push_back(format("size: %dx%d, the slot is %dx%d", width, height, row.width, row.height));
    return;
  }
  // One line is reported for the whole picture, with the number of offending pixels and the first
  // bad entry in row order; -1 means none was found yet.
  int bad = 0, first_bad = -1;
  for (size_t i = 0; i < shown.size(); ++i)
    if (!index_allowed(slot, row, shown[i])) {
      if (first_bad < 0) first_bad = shown[i];
      ++bad;
    }
  if (bad > 0)
    problems->push_back(format("indexes: %d pixels use entries the slot does not allow (the first is %d; %s)", bad,
                               first_bad, slot_rules(slot).c_str()));
  // Pictures can share a palette, so the rule on entry 0 is applied just to the row that owns it,
  // and not to flash pictures. palette[2] is the blue of entry 0.
  const PictureRow* owner = palette_owner(row);
  if (owner == &row && !(row.flags & PIC_FLASH) && palette[2] != 0)
    problems->push_back(format("palette: entry 0 is (%d,%d,%d), its blue must be 0 (the fades from white wait for "
                               "it to reach 0)",
                               palette[0], palette[1], palette[2]));
  // A flash picture's palette must equal the one computed from its positive picture in the same
  // pack. If that picture does not read, nothing is added here, because its own slot reports it.
  if (row.flags & PIC_FLASH) {
    const PictureRow* positive = owner_of_palette(row.file_palette);
    uint8_t pos[768], flash[768];
    if (positive && pack_palette(pack, *positive, pos)) {
      make_flash_palette(row, pos, flash);
      int wrong = 0;
      for (int i = 0; i < 768; ++i) wrong += palette[i] != flash[i];
      if (wrong > 0)
        problems->push_back(format("palette: not the flash of images/%s (%d components differ)", positive->name,
                                   wrong));
    }
  }
}

void check_table(const std::string& pack, const TableRow& row, const std::string& path,
                 std::vector<std::string>* problems) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!read_bytes(path, &bytes, &why)) {
    problems->push_back("missing: " + why);
    return;
  }
  // The size has to be exact before the comparison below, which reads 65536 bytes from this
  // buffer.
  if (bytes.size() != TABLE_BYTES) {
    problems->push_back(format("size: %zu bytes, a colour table is %d", bytes.size(), TABLE_BYTES));
    return;
  }
  const PictureRow* owner = owner_of_palette(row.palette);
  uint8_t palette[768];
  if (owner == nullptr || !pack_palette(pack, *owner, palette)) return;  // the picture's own problem
  std::vector<uint8_t> made(TABLE_BYTES);
  // The table is rebuilt from the palette now in the pack with the row's own settings, so a
  // picture whose colours changed after its table was made shows up as a difference.
  make_light_table(palette, row.kind, row.max_level, row.dark_column, made.data());
  if (std::memcmp(made.data(), bytes.data(), 65536) != 0)
    problems->push_back(std::string("table: not made from the palette of images/") + owner->name +
                        " (it must be remade with the pack)");
}

void check_mesh(const SlotRow& slot, const std::string& path, std::vector<std::string>* problems) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!read_bytes(path, &bytes, &why)) {
    problems->push_back("missing: " + why);
    return;
  }
  const int id = slot_model_id(slot);
  const ModelFile& file = MODEL_FILES[id];
  // Cleared first because the failure path below frees the set even when an empty file means the
  // loader was never called.
  MeshSet set{};
  if (bytes.empty() || load_mesh_memory(id, bytes.data(), bytes.size(), &set) != 0) {
    problems->push_back("mesh: not a mesh file the show loads (cut short, or counts and indexes out of range)");
    free_mesh_set(&set);
    return;
  }
  const int n = set.object_count;
  // A max_objects of 0 means no upper limit.
  if (n < slot.min_objects || (slot.max_objects > 0 && n > slot.max_objects))
    problems->push_back(format("objects: %d, the scene needs %s", n, slot_rules(slot).substr(0, slot_rules(slot).find(';')).c_str()));
  long faces = 0, vertices = 0, outside = 0, at_origin = 0;
  for (int i = 0; i < n; ++i) {
    const Mesh& m = set.objects[i];
    faces += m.face_count;
    vertices += m.vertex_count;
    for (int k = 0; k < m.vertex_count; ++k) {
      const Vertex& v = m.vertices[k];
      // A scale of 1 on both axes skips this test. Otherwise the loaded values are divided back to
      // the file's 0..1 range: with a tex_u of 256, a loaded u of 300 gives about 1.17 and is
      // counted.
      if (file.layout.tex_u != 1 || file.layout.tex_v != 1) {
        const double u = v.u / file.layout.tex_u, t = v.v / file.layout.tex_v;
        // Written as a negated "inside" test so that a NaN, which fails every comparison, counts
        // as outside. The 1e-4 leaves room for rounding.
        if (!(u >= -1e-4 && u <= 1 + 1e-4 && t >= -1e-4 && t <= 1 + 1e-4)) ++outside;
      }
      if (v.x == 0 && v.y == 0 && v.z == 0) ++at_origin;
    }
  }
  if (faces > MAX_SLOT_FACES) problems->push_back(format("faces: %ld, at most %d", faces, MAX_SLOT_FACES));
  if (vertices > MAX_SLOT_VERTICES)
    problems->push_back(format("vertices: %ld, at most %d", vertices, MAX_SLOT_VERTICES));
  if (outside > 0)
    problems->push_back(format("texture: %ld vertices with u or v outside 0..1 (the loader scales them by %g, %g "
                               "texels)",
                               outside, file.layout.tex_u, file.layout.tex_v));
  // MESH_STARPTH alone may have vertices at the origin.
  if (at_origin > 0 && id != MESH_STARPTH)
    problems->push_back(format("normals: %ld vertices at the origin get no direction (normals point from the "
                               "origin to each vertex)",
                               at_origin));
  free_mesh_set(&set);
}

void check_flight(const SlotRow& slot, const std::string& path, std::vector<std::string>* problems) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!read_bytes(path, &bytes, &why)) {
    problems->push_back("missing: " + why);
    return;
  }
  // The loader fills this in; a null script is treated as a failure even if the call returns 0.
  CameraScript* script = nullptr;
  if (load_camera_memory(slot_flight_id(slot), reinterpret_cast<const char*>(bytes.data()), bytes.size(), &script) !=
          0 ||
      script == nullptr) {
    problems->push_back("flight: not a camera script the show loads");
    return;
  }
  // frame_count is what the loader kept, not the number of frame lines: a file with 101 lines
  // counts as 100 frames here.
  if (script->frame_count < slot.min_frames)
    problems->push_back(format("frames: %d loaded, the scene steps through at least %d (the loader keeps one "
                               "frame less than the file's frame lines)",
                               script->frame_count, slot.min_frames));
  int bad = 0;
  for (int i = 0; i < script->frame_count; ++i) {
    const CameraFrame& f = script->frames[i];
    const float values[6] = {f.px, f.py, f.pz, f.tx, f.ty, f.tz};
    // All six numbers must be finite, and the eye must differ from the target in at least one
    // axis, or the frame has no direction to look in.
    bool finite = true;
    for (float v : values) finite = finite && std::isfinite(v);
    if (!finite || (f.px == f.tx && f.py == f.ty && f.pz == f.tz)) ++bad;
  }
  if (bad > 0)
    problems->push_back(format("frames: %d frames whose eye is not a number or sits on its target", bad));
  free_camera_script(&script);
}

void check_song(const std::string& path, std::vector<std::string>* problems) {
  std::vector<SceneEnd> ends;
  std::string why;
  int ticks = 0;
  if (!song_scene_ends(path, &ends, &ticks, &why)) {
    problems->push_back("song: " + why);
    return;
  }
  // Only the first scene that cannot end is reported, so a song adds at most one such line. The
  // time in it counts 70 ticks a second, as SONG_WALK_TICKS does.
  for (const SceneEnd& e : ends)
    if (e.unmet != nullptr) {
      problems->push_back(format("song: scene %d waits for %s%d row %d (%s), which the song never reaches "
                                 "(its first pass ends after %.1f s)",
                                 e.scene, e.unmet->exact ? "position " : "position ", e.unmet->position,
                                 e.unmet->row, e.unmet->why, ticks / 70.0));
      break;
    }
}

}  // namespace

void check_slot_file(const std::string& pack, const SlotRow& slot, const std::string& path,
                     std::vector<std::string>* problems) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link to nowhere is not called missing here; the
  // checker for its kind then fails to read it.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    problems->push_back("missing: the show stops at start-up without it");
    return;
  }
  switch (slot.kind) {
    case SLOT_PICTURE:
    case SLOT_SWATCH:
      // Swatches follow the same path as pictures. A slot without a picture row adds no problem.
      if (const PictureRow* row = slot_picture(slot)) check_picture(pack, slot, *row, path, problems);
      break;
    case SLOT_TABLE:
      if (const TableRow* row = slot_table(slot)) check_table(pack, *row, path, problems);
      break;
    case SLOT_MESH: check_mesh(slot, path, problems); break;
    case SLOT_FLIGHT: check_flight(slot, path, problems); break;
    case SLOT_SONG: check_song(path, problems); break;
  }
}

bool song_scene_ends(const std::string& path, std::vector<SceneEnd>* ends, int* ticks, std::string* why) {
  std::filesystem::path p(path);
  std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
  std::string name = p.filename().string();
  // The sound kit finds songs by name inside the global data folder, so that folder is switched to
  // the song's own for the walk. The old value is kept as a string copy and put back before any
  // return.
  std::string saved = data_dir();
  set_data_dir(dir.c_str());
  std::vector<uint16_t> positions(SONG_WALK_TICKS), rows(SONG_WALK_TICKS);
  *ticks = sound_walk_song(name.c_str(), SONG_WALK_TICKS, positions.data(), rows.data());
  // Copied straight after the walk, before the data folder is set back, so the reason belongs to
  // this song.
  const int error = sound_error;
  set_data_dir(saved.c_str());
  // A negative count is a load failure and 0 an empty song. In both cases ends is left untouched
  // and why is set.
  if (*ticks < 0) {
    *why = error == 1 ? "the file cannot be read" : "not an XM module the sound kit plays";
    return false;
  }
  if (*ticks == 0) {
    *why = "the song has no rows";
    return false;
  }
  // The arrays were made for the longest walk; cutting them to the ticks walked keeps unused zeros
  // from being taken for real song positions.
  positions.resize(static_cast<size_t>(*ticks));
  rows.resize(static_cast<size_t>(*ticks));
  *ends = scene_ends_on(positions, rows);
  return true;
}

void print_scene_ends(const std::vector<SceneEnd>& ends, std::FILE* out) {
  for (const SceneEnd& e : ends) {
    if (e.unmet) {
      std::fprintf(out, "  scene %2d: never ends: waits for position %d row %d (%s)\n", e.scene, e.unmet->position,
                   e.unmet->row, e.unmet->why);
      continue;
    }
    // One tick lasts TICK_DIVISOR / PIT_HZ seconds. The result prints as minutes and seconds: 65.0
    // s becomes 1:05.0.
    const double s = e.tick * static_cast<double>(TICK_DIVISOR) / PIT_HZ;
    char after[32] = "";
    if (e.after > 0) std::snprintf(after, sizeof after, " and %d ticks of fade", e.after);
    std::fprintf(out, "  scene %2d: ends at %u:%u%s, tick %d (%d:%04.1f)\n", e.scene, e.position, e.row, after,
                 e.tick, static_cast<int>(s / 60), std::fmod(s, 60.0));
  }
}

// Returns 2 for wrong usage or a pack that is not a folder, 1 when there are problems and 0 when
// there are none, so scripts can tell them apart. argv[1] is the command word, argv[2] the pack.
int cmd_check(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vexil-assets check PACK\n");
    return 2;
  }
  const std::string pack = argv[2];
  if (!std::filesystem::is_directory(pack)) {
    std::fprintf(stderr, "vexil-assets: %s is not a folder\n", pack.c_str());
    return 2;
  }
  int problems = 0;
  // Every slot is checked even after a failure, so one run lists the problems of the whole pack.
  for (int i = 0; i < SLOT_ROW_COUNT; ++i) {
    const SlotRow& slot = SLOT_ROWS[i];
    std::vector<std::string> list;
    check_slot_file(pack, slot, slot_file(pack, slot), &list);
    for (const std::string& p : list) std::printf("%s: %s\n", slot.path, p.c_str());
    problems += static_cast<int>(list.size());
  }
  if (problems == 0) std::printf("%s: %d files, no problems\n", pack.c_str(), SLOT_ROW_COUNT);
  return problems == 0 ? 0 : 1;
}

}  // namespace vexil::tools
