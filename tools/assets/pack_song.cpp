// The song of the pack: "groove.xm", composed and synthesized by song_groove and synth_voice.
#include <cstdio>
#include <string>
#include <vector>

#include "assets/commands.h"
#include "assets/song_groove.h"
#include "assets/xm_writer.h"

namespace vexil::tools {

// Composes the song, serializes it in memory and only then opens groove.xm in dir, so a song that
// does not fit the format leaves an existing file there untouched.
int build_song(const char* dir) {
  XmSong song = groove_song();
  std::vector<uint8_t> bytes;
  std::string error;
  if (xm_write(&song, &bytes, &error) != 0) {
    std::fprintf(stderr, "vexil-assets: the song does not fit the XM format: %s\n", error.c_str());
    return 1;
  }
  std::string path = std::string(dir) + "/groove.xm";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may reach the disk only here, so a failing close counts as a failed write.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "vexil-assets: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace vexil::tools
