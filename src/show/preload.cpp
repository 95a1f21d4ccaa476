// Start-up loading: the preloaded pictures, the render log and the renderer's loaders.
#include "show/preload.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <string>

#include "assets/camera.h"
#include "assets/gif.h"
#include "assets/mesh.h"
#include "assets/table.h"
#include "common/buffers.h"
#include "common/files.h"
#include "common/output_file.h"
#include "common/page.h"
#include "common/state.h"
#include "runtime/clock.h"
#include "common/console.h"
#include "render/pipeline.h"

namespace vexil {

namespace {

// One preloaded picture: its pixels go to *buffer + offset (at most `bytes`
// of them); a palette-only row reads the colour table into *buffer instead.
struct PictureRow {
  const char* file;
  // The address of the buffer pointer, not the buffer itself: the tables are fixed before
  // alloc_buffers has run, so the pointer is read only when the row is loaded.
  uint8_t** buffer;
  // Two rows may share a buffer, and then their order matters. cred00 may fill a whole page from
  // the start, so cred01 has to load after it to keep its own bytes from 24000 on.
  int offset;
  // The room left from offset on, not from the start of the buffer; a row that starts 24000 bytes
  // in therefore gives PAGE_BYTES - 24000, so that both rows end at the same limit.
  int bytes;
  // Selects the palette call in preload_pictures, which reads neither offset nor bytes.
  bool palette_only;
};

const PictureRow CHUNK_PICTURES[] = {
    {"images\\boxtxt.gif", &tex_boxtxt, 0, TEX_SMALL_BYTES, false},
    {"images\\negpal.gif", &palette_neg, 0, PALETTE_BYTES, true},
    {"images\\tunnelp.gif", &tunnel_texture_buf, 0, PAGE_BYTES, false},
};

const PictureRow MOVIE_PICTURES[] = {
    {"images\\clip00.gif", &clip_frames[0], 0, PAGE_BYTES, false},
    {"images\\clip01.gif", &clip_frames[1], 0, PAGE_BYTES, false},
    {"images\\clip02.gif", &clip_frames[2], 0, PAGE_BYTES, false},
    {"images\\clip03.gif", &clip_frames[3], 0, PAGE_BYTES, false},
    {"images\\clip04.gif", &clip_frames[4], 0, PAGE_BYTES, false},
    {"images\\clip05.gif", &clip_frames[5], 0, PAGE_BYTES, false},
    {"images\\play00.gif", &play_frames[0], 0, PAGE_BYTES, false},
    {"images\\play01.gif", &play_frames[1], 0, PAGE_BYTES, false},
    {"images\\play02.gif", &play_frames[2], 0, PAGE_BYTES, false},
    {"images\\play03.gif", &play_frames[3], 0, PAGE_BYTES, false},
    {"images\\play04.gif", &play_frames[4], 0, PAGE_BYTES, false},
    {"images\\play05.gif", &play_frames[5], 0, PAGE_BYTES, false},
    {"images\\play06.gif", &play_frames[6], 0, PAGE_BYTES, false},
    {"images\\play07.gif", &play_frames[7], 0, PAGE_BYTES, false},
    {"images\\play08.gif", &play_frames[8], 0, PAGE_BYTES, false},
    {"images\\play09.gif", &play_frames[9], 0, PAGE_BYTES, false},
    {"images\\play10.gif", &play_frames[10], 0, PAGE_BYTES, false},
    {"images\\play11.gif", &play_frames[11], 0, PAGE_BYTES, false},
    {"images\\play12.gif", &play_frames[12], 0, PAGE_BYTES, false},
};

const PictureRow TEXTURE_PICTURES[] = {
    {"images\\feedback.gif", &tex_feedback, 0, TEX_BYTES, false},
    {"images\\fadepng2.gif", &tex_fadepng2, 0, TEX_BYTES, false},
    {"images\\faderot.gif", &tex_faderot, 0, TEX_BYTES, false},
    {"images\\fadetrn.gif", &tex_fadetrn, 0, TEX_BYTES, false},
    {"images\\fadepng.gif", &tex_fadepng, 0, TEX_BYTES, false},
    {"images\\introwrl.gif", &tex_introwrl, 0, TEX_BYTES, false},
    {"images\\spike.gif", &tex_spike, 0, TEX_BYTES, false},
    {"images\\symbols.gif", &tex_symbols, 0, SYMBOLS_BYTES, false},
    {"images\\radiosym.gif", &tex_radiosym, 0, RADIOSYM_BYTES, false},
    {"images\\phongmap.gif", &tex_phongmap, 0, TEX_BYTES, false},
    {"images\\princep.gif", &tex_princep, 0, TEX_BYTES, false},
    {"images\\princew.gif", &tex_princew, 0, TEX_BYTES, false},
    {"images\\princeg.gif", &tex_princeg, 0, TEX_BYTES, false},
    {"images\\balltxt.gif", &tex_balltxt, 0, TEX_BYTES, false},
    {"images\\radiow.gif", &tex_radiow, 0, TEX_SMALL_BYTES, false},
    {"images\\radiog.gif", &tex_radiog, 0, TEX_SMALL_BYTES, false},
    {"images\\radioenv.gif", &tex_radioenv, 0, TEX_BYTES, false},
    {"images\\puzzenv.gif", &tex_puzzenv, 0, TEX_BYTES, false},
    {"images\\bittun.gif", &tex_bittun, 0, TEX_BYTES, false},
    {"images\\bittxt.gif", &tex_bittxt, 0, TEX_BYTES, false},
};

// The second picture of each credits buffer starts 24000 bytes in.
const PictureRow GRAPHICS_PICTURES[] = {
    {"images\\cred00.gif", &credits_buf_a, 0, PAGE_BYTES, false},
    {"images\\cred01.gif", &credits_buf_a, 24000, PAGE_BYTES - 24000, false},
    {"images\\cred02.gif", &credits_buf_b, 0, PAGE_BYTES, false},
    {"images\\dualxr.gif", &credits_buf_b, 24000, PAGE_BYTES - 24000, false},
};

struct PictureGroup {
  const char* heading;
  const PictureRow* rows;
  // Carried beside the pointer because the row tables differ in length and a pointer does not know
  // its own.
  int count;
};

const PictureGroup PICTURE_GROUPS[] = {
    {"\r\n> Loading chunk data...", CHUNK_PICTURES, static_cast<int>(std::size(CHUNK_PICTURES))},
    {"\r\n> Loading movies...", MOVIE_PICTURES, static_cast<int>(std::size(MOVIE_PICTURES))},
    {"\r\n> Loading textures...", TEXTURE_PICTURES, static_cast<int>(std::size(TEXTURE_PICTURES))},
    {"\r\n> Loading graphics...", GRAPHICS_PICTURES, static_cast<int>(std::size(GRAPHICS_PICTURES))},
};

// The renderer's loaders in start-up order. There is no code [03].
struct LoaderRow {
  // Mesh and camera loaders share this signature so that one table can hold both in start-up
  // order. A result of -1 means failure; other results are not looked at.
  int (*load)(int id, int base_offset);
  int id;
  // The bracketed code is hexadecimal, 0F being followed by 10. Because 03 is skipped, codes after
  // 02 are one ahead of the row's index: the row at index 3 reports [04].
  const char* message;
};

const LoaderRow RENDER_LOADERS[] = {
    {load_mesh_file, MESH_VEXIL00, "Error while initializing qvRender [00]\r\n"},
    {load_camera_script, CAMERA_VEXIL00, "Error while initializing qvRender [01]\r\n"},
    {load_mesh_file, MESH_SPIKE, "Error while initializing qvRender [02]\r\n"},
    {load_mesh_file, MESH_STAR, "Error while initializing qvRender [04]\r\n"},
    {load_camera_script, CAMERA_PRINCE, "Error while initializing qvRender [05]\r\n"},
    {load_mesh_file, MESH_PRINCE, "Error while initializing qvRender [06]\r\n"},
    {load_mesh_file, MESH_BRAIN, "Error while initializing qvRender [07]\r\n"},
    {load_mesh_file, MESH_STARPTH, "Error while initializing qvRender [08]\r\n"},
    {load_mesh_file, MESH_3DBALL, "Error while initializing qvRender [09]\r\n"},
    {load_camera_script, CAMERA_RADIO, "Error while initializing qvRender [0A]\r\n"},
    {load_mesh_file, MESH_RADIO, "Error while initializing qvRender [0B]\r\n"},
    {load_mesh_file, MESH_PUZZLE, "Error while initializing qvRender [0C]\r\n"},
    {load_mesh_file, MESH_DUAL, "Error while initializing qvRender [0D]\r\n"},
    {load_mesh_file, MESH_AMORPH, "Error while initializing qvRender [0E]\r\n"},
    {load_camera_script, CAMERA_HOUSE, "Error while initializing qvRender [0F]\r\n"},
    {load_mesh_file, MESH_HOUSE, "Error while initializing qvRender [10]\r\n"},
    {load_mesh_file, MESH_WHIRL, "Error while initializing qvRender [11]\r\n"},
};

// A picture that does not load leaves its buffer as it was; the progress
// line goes on all the same.
void preload_pictures() {
  // The groups and their rows load strictly in table order, which the shared credits buffers
  // depend on.
  for (const PictureGroup& group : PICTURE_GROUPS) {
    console_printf("%s", group.heading);
    for (int i = 0; i < group.count; ++i) {
      const PictureRow& row = group.rows[i];
      uint8_t* buffer = *row.buffer;
      if (row.palette_only) {
        load_gif(row.file, 0, nullptr, buffer, nullptr, nullptr, 0);
      } else {
        // The offset is added only to a real buffer, as arithmetic on a null pointer is undefined.
        // Without a buffer the loader is given a null target and a limit of 0.
        uint8_t* pixels = buffer != nullptr ? buffer + row.offset : nullptr;
        load_gif(row.file, 0, pixels, nullptr, nullptr, nullptr, pixels != nullptr ? row.bytes : 0);
      }
      // The last row closes the line. The three rows of the chunk group print ".", "." and ".ok"
      // after the heading's own three dots.
      console_printf("%s", i + 1 < group.count ? "." : ".ok");
    }
  }
}

// The name used in failure messages; when the data directory yields no path, the bare file name
// still tells the user which file is meant.
std::string log_path() {
  std::string path = resolve_data_path("qvrender.log");
  return path.empty() ? std::string("qvrender.log") : path;
}

// Opens the render log in the data directory and writes its header with the
// time read now. Without a log that can be created the start-up goes on
// without one.
void open_render_log() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  log_file = open_data_file("qvrender.log", "wb");
  // log_file stays null here while opt_log stays 1, which is why init_show_data tests both before
  // it closes the log.
  if (log_file == nullptr) {
    note_write_failure(log_path().c_str(), errno);
    return;
  }
  // The C library counts years from 1900 and months from 0, so tm_year 100 becomes 2000 and tm_mon
  // 0 becomes 1. Dividing nanoseconds by 10000000 gives whole hundredths, cut off and not rounded:
  // 567000000 gives 56.
  write_render_log_header(local.tm_year + 1900, local.tm_mday, local.tm_mon + 1, local.tm_hour, local.tm_min,
                          local.tm_sec, static_cast<int>(now.tv_nsec / 10000000));
}

}  // namespace

// The date reads year-day-month; the hour is right-aligned in two columns.
void write_render_log_header(int year, int day, int month, int hour, int minute, int second, int hundredths) {
  log_printf("%s\n\n", title_line());
  log_printf("> %s\n", version_text());
  // Hour 9, minute 5, second 7 and 3 hundredths print as " 9:05:07.03": the hour is padded with a
  // space, the other parts with zeros.
  log_printf("> Log generated %d-%d-%d, %2d:%02d:%02d.%02d\n", year, day, month, hour, minute, second, hundredths);
  log_printf("> please read vexil.nfo\n\n");
}

// Runs after alloc_buffers, since the pictures go straight into the show's buffers, and before the
// display and clock start. Pictures are optional, while a renderer loader or the table that fails
// ends the program.
void init_show_data() {
  preload_pictures();
  compute_focal_constants();
  console_printf("\r\n> Initializing qvRender...");
  // Opened after the pictures and before the first loader, so the log covers the renderer's
  // initialisation only.
  if (opt_log == 1) open_render_log();

  // A failure ends the program here; the log is left for the exit to flush.
  for (const LoaderRow& row : RENDER_LOADERS) {
    if (row.load(row.id, 0) == -1) fatal_error(row.message);
    // Printed only after a success, so the dots show how far start-up came: if the star mesh
    // fails, three dots follow the heading's own.
    console_printf(".");
  }
  if (load_table("chunks\\vexil00.tbl") == -1) fatal_error("Obscure error while initializing qvRender! [c01]\r\n");
  console_printf(".ok");

  if (opt_log == 1 && log_file != nullptr) {
    // The stream remembers that some earlier write failed but not why, and errno may have changed
    // since, so the general EIO stands in for the cause.
    int error = std::ferror(log_file) != 0 ? EIO : 0;
    // Closing writes out what is still buffered and can itself fail, for instance on a full disk.
    // The close comes first in the condition so that it happens even when an error is already
    // known; that earlier error is then the one reported.
    if (std::fclose(log_file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (error != 0) note_write_failure(log_path().c_str(), error);
    // The stream is gone after fclose, whether or not it succeeded, so the pointer is cleared to
    // keep later code from using it.
    log_file = nullptr;
  }
}

}  // namespace vexil
