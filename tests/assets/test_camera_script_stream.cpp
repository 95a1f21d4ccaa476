// The camera script reader against the C stream it stands for: random scripts read by fgets and feof from a real file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/camera.h"
#include "support/paths.h"
#include "support/frames.h"

namespace vexil {
namespace {

// The first run of non-blank characters; an empty word when there is none.
void word_of(const char* line, char* word) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
  while (*p != 0 && std::isspace(*p)) ++p;
  int n = 0;
  while (*p != 0 && !std::isspace(*p) && n < 254) word[n++] = static_cast<char>(*p++);
  word[n] = 0;
}

struct Loaded {
  int result = -1;
  std::vector<CameraFrame> frames;
};

// The two passes as written, on the stdio stream of the file.
Loaded read_with_stdio(const std::string& path) {
  Loaded out;
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return out;
  char line[255] = {}, word[255] = {};
  int count = -1;
  while (!std::feof(f)) {
    if (std::fgets(line, 255, f) == nullptr) {
      // nothing read: the buffer keeps its last content
    }
    word_of(line, word);
    if (std::strncmp(word, "frame", 5) == 0) ++count;
  }
  if (count < 1) {
    std::fclose(f);
    return out;
  }
  out.frames.assign(static_cast<size_t>(count), CameraFrame{});
  std::fseek(f, 0, SEEK_SET);
  std::clearerr(f);
  std::memset(line, 0, sizeof line);
  std::memset(word, 0, sizeof word);
  int i = 0;
  while (i < count && !std::feof(f)) {
    std::fgets(line, 255, f);
    word_of(line, word);
    if (std::strncmp(word, "camera", 6) == 0) {
      char w[255] = {};
      float n[8] = {};
      const int got = std::sscanf(line, "%254s %f %f %f %f %f %f %f %f", w, &n[0], &n[1], &n[2], &n[3], &n[4],
                                  &n[5], &n[6], &n[7]);
      CameraFrame& fr = out.frames[static_cast<size_t>(i)];
      // The record keeps 19 characters of the word.
      std::memcpy(fr.word, w, std::min(std::strlen(w), sizeof fr.word - 1));
      float* fields[8] = {&fr.px, &fr.pz, &fr.py, &fr.tx, &fr.tz, &fr.ty, &fr.seventh, &fr.eighth};
      for (int k = 0; k < got - 1; ++k) *fields[k] = n[k];
      ++i;
    }
    std::memset(line, 0, sizeof line);
    std::memset(word, 0, sizeof word);
  }
  std::fclose(f);
  out.result = 0;
  return out;
}

using testing::Lcg;

std::string number(Lcg* g) { return std::to_string(g->in(-5000, 5000) / 10.0).substr(0, 7); }

// One line of a script: the usual words, words that only begin like them,
// blank-led and empty lines, short camera lines and lines longer than a read.
std::string random_line(Lcg* g) {
  std::string line;
  switch (g->in(0, 11)) {
    case 0: case 1: line = "frame " + std::to_string(g->in(0, 99)); break;
    case 2: line = "transform " + number(g) + " " + number(g); break;
    case 3: case 4: case 5: {
      line = "camera";
      for (int k = 0; k < 8; ++k) line += " " + number(g);
      break;
    }
    case 6: line = "   cameraman_with_a_long_first_word " + number(g) + " " + number(g) + " " + number(g); break;
    case 7: line = "\tframework"; break;
    case 8: line = g->in(0, 1) ? "" : "    "; break;
    case 9: {
      line = g->in(0, 1) ? "camera" : "x";
      while (line.size() < static_cast<size_t>(g->in(250, 520))) line += " " + number(g);
      break;
    }
    case 10: line = "camera " + number(g) + " " + number(g); break;
    default: line = "# comment framed"; break;
  }
  return line;
}

TEST(CameraScriptStream, RandomScriptsReadAsTheStdioStreamReadsThem) {
  const std::string dir = testing::make_temp_dir("camera_stream");
  Lcg g{77};
  int loaded = 0;
  for (int round = 0; round < 300; ++round) {
    std::string lf, crlf;
    const int lines = g.in(0, 40);
    for (int k = 0; k < lines; ++k) {
      const std::string line = random_line(&g);
      const bool last = k == lines - 1;
      const bool newline = !last || g.in(0, 2) != 0;  // some files end without one
      lf += line + (newline ? "\n" : "");
      crlf += line + (newline ? "\r\n" : "");
    }
    const std::string path = dir + "/script.vue";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(lf.data(), 1, lf.size(), f);
    std::fclose(f);
    const Loaded want = read_with_stdio(path);

    CameraScript* script = nullptr;
    const int result = load_camera_memory(CAMERA_HOUSE, crlf.data(), crlf.size(), &script);
    ASSERT_EQ(result, want.result) << "round " << round;
    if (result != 0) continue;
    ++loaded;
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(script->frame_count, static_cast<int32_t>(want.frames.size())) << "round " << round;
    for (size_t i = 0; i < want.frames.size(); ++i) {
      const CameraFrame& a = script->frames[i];
      const CameraFrame& b = want.frames[i];
      ASSERT_STREQ(a.word, b.word) << "round " << round << " frame " << i;
      const float ga[8] = {a.px, a.py, a.pz, a.tx, a.ty, a.tz, a.seventh, a.eighth};
      const float gb[8] = {b.px, b.py, b.pz, b.tx, b.ty, b.tz, b.seventh, b.eighth};
      for (int k = 0; k < 8; ++k) ASSERT_EQ(ga[k], gb[k]) << "round " << round << " frame " << i << " field " << k;
    }
    free_camera_script(&script);
  }
  EXPECT_GT(loaded, 100);
}

}  // namespace
}  // namespace vexil
