// Camera scripts: the four ".vue" loaders, one routine driven by one table of rows.
#include "assets/camera.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/data_file.h"
#include "common/state.h"

namespace vexil {

CameraScript* vexil_script;
CameraScript* prince_script;
CameraScript* radio_script;
CameraScript* house_script;

namespace {

struct CameraFileRow {
  const char* file;
  const char* log_line;  // written before the file is opened
  CameraScript** script;
};

// The prince script is logged as "prince00.vue" although "prince.vue" is read.
const CameraFileRow CAMERA_FILES[CAMERA_FILE_COUNT] = {
    {"meshes\\vexil00.vue", " - vexil00.vue\n", &vexil_script},
    {"meshes\\prince.vue", " - prince00.vue\n", &prince_script},
    {"meshes\\radio.vue", " - radio.vue\n", &radio_script},
    {"meshes\\house.vue", " - House.vue\n", &house_script},
};

// Lines are read into a 255-byte buffer: at most 254 characters at a time,
// so a longer line comes in several pieces.
constexpr int LINE_BYTES = 255;

// The file as a text-mode stream: "\r\n" reads as "\n".
struct TextStream {
  const char* data;
  size_t size;
  size_t pos;
  bool eof;  // set by a read that met the end of the data
};

// As fgets(line, 255, stream): false, with the buffer unchanged, when no
// character is left.
bool read_line(TextStream* s, char* line) {
  if (s->pos >= s->size) {
    s->eof = true;
    return false;
  }
  int n = 0;
  while (n < LINE_BYTES - 1) {
    if (s->pos >= s->size) {
      s->eof = true;
      break;
    }
    char ch = s->data[s->pos++];
    line[n++] = ch;
    if (ch == '\n') break;
  }
  line[n] = '\0';
  return true;
}

// The first run of non-blank characters of the line; empty when it has none.
void first_word(const char* line, char* word) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
  while (*p != '\0' && std::isspace(*p)) ++p;
  int n = 0;
  while (*p != '\0' && !std::isspace(*p) && n < LINE_BYTES - 1) word[n++] = static_cast<char>(*p++);
  word[n] = '\0';
}

// A camera line: the word and up to eight numbers. The second and third
// coordinates of both points are exchanged on storing; numbers missing from
// the line leave their fields as they were.
void parse_camera_line(const char* line, CameraFrame* frame) {
  char word[LINE_BYTES] = {};
  float n[8] = {};
  int got = std::sscanf(line, "%254s %f %f %f %f %f %f %f %f", word, &n[0], &n[1], &n[2], &n[3], &n[4],
                        &n[5], &n[6], &n[7]);
  if (got < 1) return;
  // The record keeps at most 19 characters of the word.
  size_t length = std::strlen(word);
  if (length > sizeof frame->word - 1) length = sizeof frame->word - 1;
  std::memset(frame->word, 0, sizeof frame->word);
  std::memcpy(frame->word, word, length);
  float* fields[8] = {&frame->px, &frame->pz, &frame->py, &frame->tx,
                      &frame->tz, &frame->ty, &frame->seventh, &frame->eighth};
  for (int i = 0; i < got - 1; ++i) *fields[i] = n[i];
}

int load_camera_text(const char* data, size_t size, CameraScript** out) {
  // Text mode: each "\r\n" of the file is read as "\n".
  std::vector<char> text;
  text.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
    text.push_back(data[i]);
  }

  char line[LINE_BYTES] = {};
  char word[LINE_BYTES] = {};

  // Counting pass. The end-of-file test comes before each read, so the read
  // that meets the end leaves the last line in the buffer and it is examined
  // once more; the count starts at -1.
  TextStream s{text.data(), text.size(), 0, false};
  int count = -1;
  while (!s.eof) {
    read_line(&s, line);
    first_word(line, word);
    if (std::strncmp(word, "frame", 5) == 0) count++;
  }
  if (opt_log == 1) log_printf(" . Frames found: %d\n\n", count);
  if (count < 1) {
    if (opt_log == 1) log_printf(" . Fatal Error: no camera frame to load.\n");
    return -1;
  }

  CameraScript* script = static_cast<CameraScript*>(std::calloc(1, sizeof(CameraScript)));
  CameraFrame* frames = static_cast<CameraFrame*>(std::calloc(static_cast<size_t>(count), sizeof(CameraFrame)));
  if (script == nullptr || frames == nullptr) {
    std::free(script);
    std::free(frames);
    return -1;
  }
  script->frame_count = count;
  script->frames = frames;

  // Second pass: frame i holds the (i+1)-th camera line.
  s = TextStream{text.data(), text.size(), 0, false};
  std::memset(line, 0, sizeof line);
  std::memset(word, 0, sizeof word);
  int i = 0;
  while (i < count && !s.eof) {
    read_line(&s, line);
    first_word(line, word);
    if (std::strncmp(word, "frame", 5) == 0 || std::strncmp(word, "transform", 9) == 0) {
      // Compared, and nothing to do.
    } else if (std::strncmp(word, "camera", 6) == 0) {
      parse_camera_line(line, &frames[i]);
      i++;
    }
    std::memset(line, 0, sizeof line);
    std::memset(word, 0, sizeof word);
  }

  *out = script;
  return 0;
}

}  // namespace

void free_camera_script(CameraScript** script) {
  if (script == nullptr || *script == nullptr) return;
  std::free((*script)->frames);
  std::free(*script);
  *script = nullptr;
}

const char* camera_file_name(int id) {
  if (id < 0 || id >= CAMERA_FILE_COUNT) return "";
  return CAMERA_FILES[id].file;
}

int load_camera_memory(int id, const char* text, size_t size, CameraScript** out) {
  if (id < 0 || id >= CAMERA_FILE_COUNT || out == nullptr) return -1;
  if (text == nullptr) size = 0;
  return load_camera_text(text, size, out);
}

int load_camera_script(int id, int base_offset) {
  if (id < 0 || id >= CAMERA_FILE_COUNT) return -1;
  const CameraFileRow& row = CAMERA_FILES[id];
  if (opt_log == 1) log_printf("%s", row.log_line);
  std::vector<uint8_t> bytes;
  if (!read_data_file(row.file, base_offset, &bytes)) {
    if (opt_log == 1) log_printf("\n . Fatal Error: 3D Script file not found.\n");
    return -1;
  }
  return load_camera_text(reinterpret_cast<const char*>(bytes.data()), bytes.size(), row.script);
}

const CameraFrame* script_frame(const CameraScript* script, int32_t index) {
  if (script == nullptr || script->frames == nullptr || script->frame_count <= 0) return nullptr;
  if (index < 0 || index >= script->frame_count) index = (index < 0 ? 0 : index % script->frame_count);
  return &script->frames[index];
}

int32_t next_script_index(int32_t index, const CameraScript* script) {
  ++index;
  // A script of two frames or more meets its count exactly; ">=" also brings
  // a one-frame script back to 0.
  if (script != nullptr && index >= script->frame_count) index = 0;
  return index;
}

}  // namespace vexil
