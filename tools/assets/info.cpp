// vexil-assets info and gif2png: what a data file holds, read with the show's own readers.
#include <png.h>

#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/camera.h"
#include "assets/commands.h"
#include "assets/gif.h"
#include "assets/mesh.h"
#include "assets/table.h"
#include "common/buffers.h"
#include "common/state.h"

namespace vexil::tools {

namespace {

// Replaces the contents of `out`. An empty file is a success with no bytes, so callers have to
// check sizes themselves.
bool read_whole_file(const char* path, std::vector<uint8_t>* out) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  out->clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  // fread returns 0 both at the end and on an error; only ferror tells them apart, and it has to
  // be asked before the stream is closed.
  bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

// Both kinds of slash end a directory, on any platform, and only ASCII letters are lowered:
// "a/B\C.GIF" gives "c.gif".
std::string lower_base_name(const char* path) {
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  std::string name = base;
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

// The result keeps its dot and is in lower case. Taking the base name first keeps a dot in a
// directory name from counting.
std::string extension(const char* path) {
  std::string name = lower_base_name(path);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The loader row of a file: the one whose file has the same name, or `fallback`.
int row_for_name(const char* path, int count, const char* (*file_name)(int), int fallback) {
  // Both sides are reduced in the same way, so directory and letter case do not matter. The first
  // matching row wins.
  std::string name = lower_base_name(path);
  for (int id = 0; id < count; ++id)
    if (lower_base_name(file_name(id)) == name) return id;
  return fallback;
}

// The loaders report into the render log; the tool shows those lines.
struct LogCapture {
  // The values of the two globals before the capture, which end_log_capture puts back.
  int saved_opt_log;
  FILE* saved_log;
};

// Points the global log at a temporary file. Each call needs its end_log_capture, or the globals
// stay redirected; captures that nest have to end in reverse order.
LogCapture begin_log_capture() {
  LogCapture c{opt_log, log_file};
  opt_log = 1;
  log_file = std::tmpfile();
  return c;
}

// Without a temporary file the text is empty, but the globals are restored all the same. Closing
// the stream also deletes the file.
std::string end_log_capture(LogCapture c) {
  std::string text;
  if (log_file != nullptr) {
    // Besides going back to the start, this is the repositioning C requires between writing a
    // stream and reading it.
    std::rewind(log_file);
    // An int, so that a byte of 0xFF is not taken for EOF.
    int ch;
    while ((ch = std::fgetc(log_file)) != EOF)
      if (ch != '\r') text += static_cast<char>(ch);
    std::fclose(log_file);
  }
  opt_log = c.saved_opt_log;
  log_file = c.saved_log;
  return text;
}

// The limits start inside out, so the first point sets both ends. The lower start for `hi` is
// -FLT_MAX because FLT_MIN is a tiny positive number. `count` tells an empty set from real limits,
// and a NaN raises it without moving them.
struct Bounds {
  float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
  float hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  int count = 0;
  void add(float x, float y, float z) {
    const float v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
      if (v[i] < lo[i]) lo[i] = v[i];
      if (v[i] > hi[i]) hi[i] = v[i];
    }
    ++count;
  }
  void print(const char* what) const {
    if (count == 0) {
      std::printf("  %s: none\n", what);
      return;
    }
    std::printf("  %s: x %g..%g, y %g..%g, z %g..%g\n", what, lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
  }
};

// Decodes twice: first without a pixel buffer to learn size and palette, then into a buffer of
// exactly that size. Only a failure of the first pass is an error; if the pixels do not decode,
// the header facts are still printed and the result is 0.
int info_gif(const char* path, const std::vector<uint8_t>& bytes) {
  int width = 0, height = 0;
  std::vector<uint8_t> palette(768);
  if (decode_gif(bytes.data(), bytes.size(), nullptr, palette.data(), &width, &height, 0) != 1) {
    std::fprintf(stderr, "vexil-assets: %s: not a GIF file\n", path);
    return 1;
  }
  // The low three bits of byte 10 hold the table size as a power of two: 0 means 2 entries and 7
  // means 256.
  const int table_entries = bytes.size() > 10 ? 2 << (bytes[10] & 7) : 2;
  const size_t pixel_count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> pixels(pixel_count);
  const int result = decode_gif(bytes.data(), bytes.size(), pixels.data(), nullptr, nullptr, nullptr, pixel_count);
  // The version follows the three signature letters. The precision of 3 is needed because the
  // bytes have no terminating zero.
  std::printf("%s: GIF %.3s\n", path, bytes.size() >= 6 ? reinterpret_cast<const char*>(bytes.data() + 3) : "?");
  std::printf("  size: %d x %d (%zu pixels)\n", width, height, pixel_count);
  std::printf("  colour table: %d entries%s\n", table_entries,
              bytes.size() > 10 && (bytes[10] & 0x80) ? "" : " (table flag clear; read all the same)");
  // The header takes 6 bytes and the screen descriptor 7, then come 3 bytes an entry: 256 entries
  // put this offset at 781. The flags are 9 bytes further on and the LZW code size 10, hence the
  // length test. In a GIF an image starts with separator 0x2C; after any other value the fields
  // printed here are not those of an image.
  const size_t descriptor = 13 + static_cast<size_t>(3 * table_entries);
  if (bytes.size() > descriptor + 10) {
    const uint8_t flags = bytes[descriptor + 9];
    std::printf("  image: separator 0x%02X, %s, %s, LZW code size %d\n", bytes[descriptor],
                (flags & 0x40) ? "interlaced (rows come out in stored order)" : "not interlaced",
                (flags & 0x80) ? "local colour table (not read)" : "no local colour table", bytes[descriptor + 10]);
  }
  if (result != 1) {
    std::printf("  pixels: not decoded (LZW code size outside 2..9)\n");
    return 0;
  }
  int used[256] = {};
  for (uint8_t p : pixels) used[p]++;
  int distinct = 0, lowest = -1, highest = -1;
  // A sum of three 6-bit components is at most 189, so the first used colour replaces both start
  // values. Among equal sums the lowest index is kept.
  int darkest = -1, brightest = -1, dark_sum = 1000, bright_sum = -1;
  for (int i = 0; i < 256; ++i) {
    if (used[i] == 0) continue;
    ++distinct;
    if (lowest < 0) lowest = i;
    highest = i;
    const int sum = palette[i * 3] + palette[i * 3 + 1] + palette[i * 3 + 2];
    if (sum < dark_sum) dark_sum = sum, darkest = i;
    if (sum > bright_sum) bright_sum = sum, brightest = i;
  }
  std::printf("  pixels: %d colours used", distinct);
  // An image without pixels leaves darkest and brightest at -1, which must not index the palette.
  if (distinct > 0) {
    std::printf(", indexes %d..%d; darkest %d (%d,%d,%d), brightest %d (%d,%d,%d) in 6-bit components", lowest,
                highest, darkest, palette[darkest * 3], palette[darkest * 3 + 1], palette[darkest * 3 + 2], brightest,
                palette[brightest * 3], palette[brightest * 3 + 1], palette[brightest * 3 + 2]);
  }
  std::printf("\n");
  return 0;
}

// The loader needs a row id, which comes from the file name; a file with an unknown name is read
// as MESH_HOUSE. The printed heading names the row that was used.
int info_mesh(const char* path, const std::vector<uint8_t>& bytes) {
  const int id = row_for_name(path, MESH_FILE_COUNT, mesh_file_name, MESH_HOUSE);
  MeshSet set{};
  LogCapture capture = begin_log_capture();
  const int result = load_mesh_memory(id, bytes.data(), bytes.size(), &set);
  // The capture ends before the result is tested, so the early return cannot leave the log
  // redirected, and the loader's lines are shown for a refused file too.
  const std::string log = end_log_capture(capture);
  std::printf("%s: mesh file, read as %s\n", path, mesh_file_name(id));
  std::printf("%s", log.c_str());
  if (result != 0) {
    std::fprintf(stderr, "vexil-assets: %s: the mesh loader refuses the file\n", path);
    return 1;
  }
  Bounds all, uv;
  for (int i = 0; i < set.object_count; ++i) {
    Bounds b;
    const Mesh& m = set.objects[i];
    for (int j = 0; j < m.vertex_count; ++j) {
      const Vertex& v = m.vertices[j];
      b.add(v.x, v.y, v.z);
      all.add(v.x, v.y, v.z);
      // Texture coordinates have two components; the third is a filler, and only u and v are
      // printed.
      uv.add(v.u, v.v, 0);
    }
    char what[64];
    std::snprintf(what, sizeof what, "object %d bounds", i);
    b.print(what);
  }
  all.print("all objects");
  if (uv.count > 0) std::printf("  texture coordinates: u %g..%g, v %g..%g\n", uv.lo[0], uv.hi[0], uv.lo[1], uv.hi[1]);
  std::printf("  light: position (%g, %g, %g), unit direction (%g, %g, %g)\n", set.light->px, set.light->py,
              set.light->pz, set.light->ux, set.light->uy, set.light->uz);
  free_mesh_set(&set);
  return 0;
}

// Follows the pattern of info_mesh: row from the name, with CAMERA_VEXIL00 for unknown names, then
// a load under log capture, then the extents of what was loaded.
int info_camera(const char* path, const std::vector<uint8_t>& bytes) {
  const int id = row_for_name(path, CAMERA_FILE_COUNT, camera_file_name, CAMERA_VEXIL00);
  CameraScript* script = nullptr;
  LogCapture capture = begin_log_capture();
  const int result = load_camera_memory(id, reinterpret_cast<const char*>(bytes.data()), bytes.size(), &script);
  const std::string log = end_log_capture(capture);
  std::printf("%s: camera script, read as %s\n", path, camera_file_name(id));
  std::printf("%s", log.c_str());
  if (result != 0) {
    std::fprintf(stderr, "vexil-assets: %s: the camera script loader refuses the file\n", path);
    return 1;
  }
  Bounds eye, target;
  for (int i = 0; i < script->frame_count; ++i) {
    const CameraFrame& f = script->frames[i];
    eye.add(f.px, f.py, f.pz);
    target.add(f.tx, f.ty, f.tz);
  }
  std::printf("  frames: %d\n", script->frame_count);
  eye.print("camera positions");
  target.print("targets");
  const CameraFrame& first = script->frames[0];
  std::printf("  frame 0: camera (%g, %g, %g), target (%g, %g, %g)\n", first.px, first.py, first.pz, first.tx,
              first.ty, first.tz);
  // `first` refers into the script, so the script can be freed only after the last print.
  free_camera_script(&script);
  return 0;
}

// Describes a table of any size and returns 0 even for a short or long one. Row `a` holds the
// results for first colour `a`, and the column is the second colour or level, as make_light_table
// lays them out.
int info_table(const char* path, const std::vector<uint8_t>& bytes) {
  std::printf("%s: colour-combining table, %zu bytes (%s)\n", path, bytes.size(),
              bytes.size() == static_cast<size_t>(LIGHT_TABLE_BYTES)
                  ? "the full size"
                  : (bytes.size() < static_cast<size_t>(LIGHT_TABLE_BYTES) ? "short: the rest keeps the previous table"
                                                                           : "long: the excess is not read"));
  // Only the 256 x 256 results are examined; the 256 bytes that make_light_table appends behind
  // them would distort the counts.
  const size_t n = bytes.size() < 65536 ? bytes.size() : 65536;
  int used[256] = {};
  size_t identity_rows = 0, constant_rows = 0;
  // An incomplete last row is left out: 1000 bytes give 3 rows, and the other 232 bytes are not
  // counted.
  for (size_t a = 0; a < n / 256; ++a) {
    const uint8_t* row = bytes.data() + a * 256;
    bool identity = true, constant = true;
    for (int b = 0; b < 256; ++b) {
      used[row[b]]++;
      // Such a row returns colour `a` whatever the column. It is constant as well, so it is
      // counted in both totals.
      if (row[b] != a) identity = false;
      if (row[b] != row[0]) constant = false;
    }
    identity_rows += identity;
    constant_rows += constant;
  }
  int distinct = 0;
  for (int c : used) distinct += c > 0;
  std::printf("  table: %zu full rows, %d colours appear, %zu rows hold only their own index, %zu rows one colour\n",
              n / 256, distinct, identity_rows, constant_rows);
  // The diagonal steps by 257 bytes, one row and one column, up to byte 65535, so it needs a
  // complete table.
  if (n >= 65536) {
    std::printf("  row 0: %d %d %d %d ... %d; diagonal: %d %d %d %d ... %d\n", bytes[0], bytes[1], bytes[2], bytes[3],
                bytes[255], bytes[0], bytes[257], bytes[514], bytes[771], bytes[65535]);
  }
  return 0;
}

// An 8-bit paletted PNG of the decoded indexes under the palette scaled
// back to 8 bits ((v << 2) | (v >> 4)).
bool write_paletted_png(const char* path, const uint8_t* pixels, int width, int height, const uint8_t* palette6) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // With no error handlers given, libpng reports a failure by jumping back to this setjmp. An
  // error in any later png call therefore lands in this branch, which frees both structs and
  // closes the file. Both pointers are set before the setjmp, so they still hold their values
  // after the jump.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    // Repeating the top bits at the bottom makes the range reach both ends: 0 stays 0, 32 becomes
    // 128 + 2 = 130 and 63 becomes 252 + 3 = 255.
    colours[i].red = static_cast<png_byte>((palette6[i * 3] << 2) | (palette6[i * 3] >> 4));
    colours[i].green = static_cast<png_byte>((palette6[i * 3 + 1] << 2) | (palette6[i * 3 + 1] >> 4));
    colours[i].blue = static_cast<png_byte>((palette6[i * 3 + 2] << 2) | (palette6[i * 3 + 2] >> 4));
  }
  // All 256 entries are written, so every possible pixel index has a colour.
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, pixels + static_cast<size_t>(y) * static_cast<size_t>(width));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only at the close, so a full disk can first show up here.
  return std::fclose(f) == 0;
}

}  // namespace

// Returns 2 for wrong usage and 1 for a file that cannot be read or is refused.
int cmd_info(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vexil-assets info FILE\n");
    return 2;
  }
  const char* path = argv[2];
  std::vector<uint8_t> bytes;
  if (!read_whole_file(path, &bytes)) {
    std::fprintf(stderr, "vexil-assets: cannot read %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  const std::string ext = extension(path);
  // The signature goes before the extension, so a GIF under any name is read as one. A .gif file
  // without the signature still goes to info_gif, where the decoder decides.
  if (bytes.size() >= 3 && std::memcmp(bytes.data(), "GIF", 3) == 0) return info_gif(path, bytes);
  if (ext == ".gif") return info_gif(path, bytes);
  if (ext == ".qvr") return info_mesh(path, bytes);
  if (ext == ".vue") return info_camera(path, bytes);
  if (ext == ".tbl") return info_table(path, bytes);
  std::fprintf(stderr, "vexil-assets: %s: not a .gif, .qvr, .vue or .tbl file\n", path);
  return 1;
}

// Unlike info_gif, this treats pixels that do not decode as an error. OUT is opened only after the
// whole decode has succeeded, so a bad input does not overwrite an existing file.
int cmd_gif2png(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vexil-assets gif2png IN OUT\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!read_whole_file(argv[2], &bytes)) {
    std::fprintf(stderr, "vexil-assets: cannot read %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  int width = 0, height = 0;
  std::vector<uint8_t> palette(768);
  if (decode_gif(bytes.data(), bytes.size(), nullptr, nullptr, &width, &height, 0) != 1) {
    std::fprintf(stderr, "vexil-assets: %s: not a GIF file\n", argv[2]);
    return 1;
  }
  // PNG has no images without pixels, and a negative side would turn into a huge size in the casts
  // below.
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "vexil-assets: %s: the image is %d x %d, nothing to write\n", argv[2], width, height);
    return 1;
  }
  // Pixels the data does not reach stay colour 0.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  if (decode_gif(bytes.data(), bytes.size(), pixels.data(), palette.data(), nullptr, nullptr, pixels.size()) != 1) {
    std::fprintf(stderr, "vexil-assets: %s: LZW code size outside 2..9, not decoded\n", argv[2]);
    return 1;
  }
  if (!write_paletted_png(argv[3], pixels.data(), width, height, palette.data())) {
    std::fprintf(stderr, "vexil-assets: cannot write %s\n", argv[3]);
    return 1;
  }
  std::printf("%s: %d x %d -> %s\n", argv[2], width, height, argv[3]);
  return 0;
}

}  // namespace vexil::tools
