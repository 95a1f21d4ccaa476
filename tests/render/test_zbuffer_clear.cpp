// Tests of the z-buffer clear that writes only the rows drawn since the last one: frames by every filler, a restored state, another buffer and another size, against clears of every byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/buffers.h"
#include "common/page.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "support/render_state.h"

namespace vexil {
namespace {

// Three corners with every attribute a filler takes.
struct Tri {
  int32_t x[3], y[3], z[3], u[3], v[3], s[3];
};

struct Filler {
  const char* name;
  std::function<void(const Tri&, const uint8_t* texture, uint8_t* page)> draw;
};

// Every way the renderer writes depth: the five triangle fillers and the
// five spans on their own (a span takes the triangle's first row).
const std::vector<Filler>& fillers() {
  static const std::vector<Filler> table = {
      {"flat", [](const Tri& t, const uint8_t*, uint8_t* page) {
         fill_tri_flat_z(t.x[0], t.y[0], t.z[0], t.x[1], t.y[1], t.z[1], t.x[2], t.y[2], t.z[2],
                         t.s[0], page);
       }},
      {"gouraud", [](const Tri& t, const uint8_t*, uint8_t* page) {
         fill_tri_gouraud_z(t.x[0], t.y[0], t.z[0], t.x[1], t.y[1], t.z[1], t.x[2], t.y[2],
                            t.z[2], t.s[0], t.s[1], t.s[2], page);
       }},
      {"textured", [](const Tri& t, const uint8_t* tex, uint8_t* page) {
         fill_tri_textured_z(t.x[0], t.y[0], t.u[0], t.v[0], t.x[1], t.y[1], t.u[1], t.v[1],
                             t.x[2], t.y[2], t.u[2], t.v[2], 256, tex, 0, t.z[0], t.z[1], t.z[2],
                             page);
       }},
      {"blend", [](const Tri& t, const uint8_t* tex, uint8_t* page) {
         fill_tri_blend_z(t.x[0], t.y[0], t.u[0], t.v[0], t.x[1], t.y[1], t.u[1], t.v[1],
                          t.x[2], t.y[2], t.u[2], t.v[2], 256, tex, 0, t.z[0], t.z[1], t.z[2],
                          page);
       }},
      {"lit", [](const Tri& t, const uint8_t* tex, uint8_t* page) {
         fill_tri_textured_lit_z(t.x[0], t.y[0], t.u[0], t.v[0], t.s[0], t.x[1], t.y[1], t.u[1],
                                 t.v[1], t.s[1], t.x[2], t.y[2], t.u[2], t.v[2], t.s[2], 256, tex,
                                 t.z[0], t.z[1], t.z[2], page);
       }},
      {"flat span", [](const Tri& t, const uint8_t*, uint8_t* page) {
         span_flat_z(t.y[0], t.x[0], t.x[1], t.z[0], t.z[1], t.s[0], page);
       }},
      {"gouraud span", [](const Tri& t, const uint8_t*, uint8_t* page) {
         span_gouraud_z(t.y[0], t.x[0], t.x[1], t.z[0], t.z[1], t.s[0], t.s[1], page);
       }},
      {"textured span", [](const Tri& t, const uint8_t* tex, uint8_t* page) {
         span_textured_z(t.y[0], t.x[0], t.x[1], t.u[0], t.v[0], t.u[1], t.v[1], 256, tex, page,
                         t.z[0], t.z[1], 0);
       }},
      {"blend span", [](const Tri& t, const uint8_t* tex, uint8_t* page) {
         span_blend_z(t.y[0], t.x[0], t.x[1], t.u[0], t.v[0], t.u[1], t.v[1], 256, tex, page,
                      t.z[0], t.z[1], 0);
       }},
      {"lit span", [](const Tri& t, const uint8_t* tex, uint8_t* page) {
         span_textured_lit_z(t.y[0], t.x[0], t.x[1], t.u[0], t.v[0], t.s[0], t.u[1], t.v[1],
                             t.s[1], 256, tex, page, t.z[0], t.z[1]);
       }},
  };
  return table;
}

// One step of a script, run the same way with either clear.
struct Step {
  enum Kind {
    FRAMES,        // `count` frames, each cleared, then drawn by one filler in rows top..top+height-1
    SAVE,          // keep the page and the z-buffer, as a scene state does
    RESTORE,       // put back what SAVE kept, all of it at once
    OTHER_BUFFER,  // draw against the other of two depth buffers from now on
    BYTES,         // zbuffer_bytes becomes `count`
  };
  Kind kind;
  int count;
  int top;
  int height;
};

// Frames change the rows they draw, so that a row left out of a clear meets
// triangles of a later frame or none at all; the restore and the other
// buffer bring back rows that the frames just before did not draw.
const Step SCRIPT[] = {
    {Step::FRAMES, 3, 0, 200},  {Step::FRAMES, 10, 40, 30},  {Step::FRAMES, 10, 150, 50},
    {Step::FRAMES, 10, 0, 20},  {Step::FRAMES, 10, 90, 3},   {Step::FRAMES, 10, 0, 200},
    {Step::SAVE, 0, 0, 0},      {Step::FRAMES, 10, 60, 10},  {Step::RESTORE, 0, 0, 0},
    {Step::FRAMES, 10, 120, 8}, {Step::OTHER_BUFFER, 0, 0, 0}, {Step::FRAMES, 10, 10, 190},
    {Step::FRAMES, 10, 100, 5}, {Step::OTHER_BUFFER, 0, 0, 0}, {Step::FRAMES, 10, 180, 20},
    {Step::BYTES, 100000, 0, 0}, {Step::FRAMES, 10, 0, 200}, {Step::FRAMES, 10, 50, 20},
    {Step::BYTES, 256000, 0, 0}, {Step::FRAMES, 10, 5, 190}, {Step::FRAMES, 10, 30, 4},
};

// The page and the depth buffer drawn against after one step.
struct Picture {
  std::vector<uint8_t> page;
  std::vector<uint8_t> depth;
};

class ZbufferClear : public ::testing::Test {
 protected:
  std::vector<uint8_t> texture = std::vector<uint8_t>(65536);
  std::vector<uint8_t> saved_light = std::vector<uint8_t>(light_table, light_table + LIGHT_TABLE_BYTES);
  float* saved_zbuffer = zbuffer;
  int32_t saved_bytes = zbuffer_bytes;

  void SetUp() override {
    for (size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<uint8_t>(i * 29 + (i >> 8));
    for (int i = 0; i < LIGHT_TABLE_BYTES; ++i) light_table[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
  }
  void TearDown() override {
    std::memcpy(light_table, saved_light.data(), LIGHT_TABLE_BYTES);
    zbuffer = saved_zbuffer;
    zbuffer_bytes = saved_bytes;
    zbuffer_written_whole();
    testing::clip_to_page();
  }

  // The script with clear_zbuffer(), or with every byte up to zbuffer_bytes
  // set to 0xFF before each frame as the clear always did; the pictures
  // after every clear and after every frame.
  std::vector<Picture> run(bool rows_only) {
    std::mt19937 rng(4242);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    // Both buffers start with leftovers that no clear has seen.
    std::vector<float> buffers[2] = {std::vector<float>(PAGE_BYTES, 3.0f), std::vector<float>(PAGE_BYTES, -7.0f)};
    std::vector<uint8_t> page(PAGE_BYTES, 0);
    int current = 0;
    testing::draw_against(buffers[current].data());
    Picture kept;
    std::vector<Picture> out;
    auto picture = [&] {
      const uint8_t* depth = reinterpret_cast<const uint8_t*>(zbuffer);
      out.push_back(Picture{page, std::vector<uint8_t>(depth, depth + PAGE_BYTES * 4)});
    };
    int frame = 0;
    for (const Step& step : SCRIPT) {
      switch (step.kind) {
        case Step::FRAMES:
          for (int f = 0; f < step.count; ++f, ++frame) {
            if (rows_only)
              clear_zbuffer();
            else
              std::memset(zbuffer, 0xFF, static_cast<size_t>(std::min(zbuffer_bytes, PAGE_BYTES * 4)));
            picture();
            const Filler& filler = fillers()[static_cast<size_t>(frame) % fillers().size()];
            for (int t = 0; t < 12; ++t) {
              Tri tri;
              const int32_t cx = pick(-40, 360);
              for (int k = 0; k < 3; ++k) {
                tri.x[k] = cx + pick(-60, 60);
                tri.y[k] = pick(step.top, step.top + step.height - 1);
                tri.z[k] = pick(100, 4000);
                tri.u[k] = pick(0, 255);
                tri.v[k] = pick(0, 255);
                tri.s[k] = pick(0, 255);
              }
              filler.draw(tri, texture.data(), page.data());
            }
            picture();
          }
          break;
        case Step::SAVE:
          kept = out.back();
          break;
        case Step::RESTORE:
          page = kept.page;
          std::memcpy(zbuffer, kept.depth.data(), kept.depth.size());
          zbuffer_written_whole();
          break;
        case Step::OTHER_BUFFER:
          current = 1 - current;
          zbuffer = buffers[current].data();
          break;
        case Step::BYTES:
          zbuffer_bytes = step.count;
          break;
      }
    }
    return out;
  }
};

TEST_F(ZbufferClear, LeavesThePicturesOfAClearOfEveryByte) {
  const std::vector<Picture> whole = run(false);
  const std::vector<Picture> rows = run(true);
  ASSERT_EQ(whole.size(), rows.size());
  // Every filler draws in some frame, and frames see the rows of earlier ones.
  int drawn = 0;
  for (size_t i = 0; i < whole.size(); ++i) {
    const Picture& a = whole[i];
    const Picture& b = rows[i];
    // A clear is wrong for the rows of the frame before it.
    const size_t frame = i / 2;
    const std::string when =
        i % 2 == 1 ? std::string("after a frame of ") + fillers()[frame % fillers().size()].name
        : frame == 0 ? std::string("after the first clear")
                     : std::string("after the clear that follows a frame of ") +
                           fillers()[(frame - 1) % fillers().size()].name;
    for (size_t p = 0; p < a.depth.size(); ++p)
      ASSERT_EQ(a.depth[p], b.depth[p]) << "picture " << i << ", " << when << ": depth byte of row "
                                        << p / (SCREEN_W * 4);
    for (size_t p = 0; p < a.page.size(); ++p)
      ASSERT_EQ(a.page[p], b.page[p]) << "picture " << i << ", " << when << ": pixel of row "
                                      << p / SCREEN_W;
    if (i % 2 == 1) drawn += a.page != whole[i - 1].page;
  }
  EXPECT_GT(drawn, static_cast<int>(whole.size() / 2) * 9 / 10);
}

}  // namespace
}  // namespace vexil
