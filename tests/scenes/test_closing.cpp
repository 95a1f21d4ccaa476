// Scene 14 on the test backend: five pictures, their fades and thresholds, the zoom-out and the exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "assets/gif.h"
#include "common/buffers.h"
#include "common/files.h"
#include "common/timing.h"
#include "display/screen.h"
#include "effects/zoom.h"
#include "runtime/clock.h"
#include "assets/gif_writer.h"
#include "platform/platform.h"
#include "platform/test_backend.h"
#include "scenes/scenes.h"
#include "support/paths.h"
#include "support/scene_harness.h"
#include "support/frames.h"

namespace vexil::testing {
namespace {

using Page = std::vector<uint8_t>;

struct Picture {
  Page pixels = Page(PAGE_BYTES, 0);
  Palette palette = filled_palette(0);
};

Picture load_picture(const char* name) {
  Picture p;
  load_gif(name, 0, p.pixels.data(), p.palette.data(), nullptr, nullptr, PAGE_BYTES);
  return p;
}

void step_down(Palette* work, const Palette& target) {
  for (int i = 0; i < PALETTE_BYTES; ++i)
    if ((*work)[i] > target[i]) --(*work)[i];
}

// What the screen should show tick by tick, written out from the scene's
// rules over a given song timeline: the page, the DAC, and the phase.
struct Expected {
  std::vector<Page> pages;
  std::vector<Palette> dacs;
  std::vector<int> phases;
  int last_zoom_index = 0;
};

Expected expected_closing(const SongTimeline& t, const Picture pics[5]) {
  Expected e;
  size_t tick = 0;
  auto pos = [&] { return t.positions[std::min(tick, t.positions.size() - 1)]; };
  auto row = [&] { return t.rows[std::min(tick, t.rows.size() - 1)]; };
  Palette dac;
  auto record = [&](const Page& page, int phase) {
    e.pages.push_back(page);
    e.dacs.push_back(dac);
    e.phases.push_back(phase);
    ++tick;
  };
  // Phase 1: title from white, fading out from position 35.
  Palette work = filled_palette(63);
  dac = work;
  int level = 32;
  for (;;) {
    if (work[2] != 0) step_down(&work, pics[0].palette);
    dac = work;
    record(pics[0].pixels, 1);
    if (level <= 0) break;
    if (pos() <= 34) continue;
    work = scaled(pics[0].palette, level--);
  }
  dac = filled_palette(0);
  // Phases 2 and 3: end1 and end2.
  const int leave[2] = {36, 37}, in_below[2] = {36, 38}, out_above[2] = {36, 37};
  for (int p = 0; p < 2; ++p) {
    const Picture& pic = pics[1 + p];
    level = 0;
    if (p == 0) work = filled_palette(0);
    for (;;) {
      record(pic.pixels, 2 + p);
      dac = work;
      if (pos() > leave[p] && level <= 0) break;
      if (level < 32 && pos() < in_below[p]) work = scaled(pic.palette, level++);
      if (level > 0 && pos() > out_above[p]) work = scaled(pic.palette, level--);
    }
    dac = filled_palette(0);
  }
  // Phase 4: end3 until row 32 of position 39.
  level = 0;
  for (;;) {
    record(pics[3].pixels, 4);
    dac = work;
    if (pos() == 39 && row() >= 32) break;
    if (level < 32) work = scaled(pics[3].palette, level++);
  }
  // Phase 5: the zoom-out from white.
  work = filled_palette(63);
  dac = work;
  int zoom = 1;
  level = 32;
  const Palette& target = pics[4].palette;
  for (;;) {
    Page page(PAGE_BYTES, 0);
    zoom_picture(pics[4].pixels.data(), page.data(), zoom, 160, 100, 100, 160);
    e.last_zoom_index = zoom;
    record(page, 5);
    dac = work;
    if (level <= 0) break;
    zoom = std::min(zoom + 1, 359);
    if (work[2] > target[2]) {
      step_down(&work, target);
      if (work[2] > target[2]) continue;
    }
    work = scaled(target, level--);
  }
  return e;
}

SongTimeline show_timeline() {
  SongTimeline t;
  t.hold(34, 70);
  t.hold(35, 80);
  t.hold(36, 40);
  t.hold(37, 50);
  t.hold(38, 60);
  t.hold(39, 400, 6);  // row 32 after 186 ticks
  return t;
}

// Plays the closing scene to its end; with `out`, what it prints is kept.
int run_closing(std::string* out = nullptr) {
  if (out != nullptr) ::testing::internal::CaptureStdout();
  int code = -1;
  try {
    scene_closing();
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  if (out != nullptr) *out = ::testing::internal::GetCapturedStdout();
  // The exit stopped the clock and closed the screen: put them back (the
  // timeline, not the freed module, drives the song words) for the next test.
  set_video_mode(0x13);
  install_keyboard();
  timer_add_callback(tick_handler, TICK_DIVISOR);
  return code;
}

TEST(SceneClosing, FivePhasesTickByTick) {
  start_show_for_test();
  Picture pics[5] = {load_picture("images\\gorb2.gif"), load_picture("images\\end1.gif"),
                     load_picture("images\\end2.gif"), load_picture("images\\end3.gif"),
                     load_picture("images\\cya.gif")};
  ASSERT_EQ(pics[4].palette[2], 0) << "the show's farewell picture has colour 0 without blue";
  SongTimeline t = show_timeline();
  t.install();
  Expected e = expected_closing(t, pics);
  EXPECT_EQ(run_closing(), 0);
  ASSERT_EQ(test_frame_count(), static_cast<int>(e.pages.size()));
  int bad_pages = 0, bad_dacs = 0;
  for (int i = 0; i < test_frame_count(); ++i) {
    if (!page_equals(test_frame_page(i), e.pages[i].data())) {
      if (bad_pages++ < 3) ADD_FAILURE() << "page of tick " << i << " phase " << e.phases[i];
    }
    if (recorded_dac(i) != e.dacs[i]) {
      if (bad_dacs++ < 3) ADD_FAILURE() << "palette of tick " << i << " phase " << e.phases[i];
    }
  }
  EXPECT_EQ(bad_pages, 0);
  EXPECT_EQ(bad_dacs, 0);
  EXPECT_GE(e.last_zoom_index, 90);
  EXPECT_LE(e.last_zoom_index, 100);
  std::vector<int> idx;
  for (int i = 0; i < test_frame_count(); i += 25) idx.push_back(i);
  idx.push_back(test_frame_count() - 40);
  dump_frames("closing", idx);
}

// The thresholds, counted: the title's fade-out takes 32 ticks, end1 fades
// in to 31/32 and out from a full palette, end3 waits for row 32 of 39.
TEST(SceneClosing, FadeLevelsAndThresholds) {
  start_show_for_test();
  Picture pics[5] = {load_picture("images\\gorb2.gif"), load_picture("images\\end1.gif"),
                     load_picture("images\\end2.gif"), load_picture("images\\end3.gif"),
                     load_picture("images\\cya.gif")};
  SongTimeline t = show_timeline();
  t.install();
  ASSERT_EQ(run_closing(), 0);
  int n = test_frame_count();
  auto first_record_of = [&](const Page& page) {
    for (int i = 0; i < n; ++i)
      if (page_equals(test_frame_page(i), page.data())) return i;
    return -1;
  };
  int end1 = first_record_of(pics[1].pixels);
  int end2 = first_record_of(pics[2].pixels);
  int end3 = first_record_of(pics[3].pixels);
  ASSERT_GT(end1, 0);
  ASSERT_GT(end2, end1);
  ASSERT_GT(end3, end2);
  // Title: 70 ticks at position 34 and before, then levels 32..1, one a tick.
  EXPECT_EQ(end1, 70 + 32);
  for (int j = 0; j < 32; ++j) EXPECT_EQ(recorded_dac(70 + j), scaled(pics[0].palette, 32 - j));
  // end1: black first (the blank between pictures), then levels 0..31.
  EXPECT_EQ(recorded_dac(end1), filled_palette(0));
  for (int l = 0; l < 32; ++l) EXPECT_EQ(recorded_dac(end1 + 2 + l), scaled(pics[1].palette, l));
  EXPECT_EQ(recorded_dac(end1 + 40), scaled(pics[1].palette, 31)) << "held at 31/32";
  // Position 37 arrives at tick 230: a full palette for one tick, then 31..1.
  const int p37 = 70 + 80 + 40;
  EXPECT_EQ(recorded_dac(p37 + 1), scaled(pics[1].palette, 32));
  EXPECT_EQ(recorded_dac(p37 + 2), scaled(pics[1].palette, 31));
  // Its last tick shows 2/32: the level-1 palette is uploaded and at once
  // blanked for the next picture.
  EXPECT_EQ(recorded_dac(p37 + 31), scaled(pics[1].palette, 2));
  EXPECT_EQ(end2, p37 + 32);
  EXPECT_EQ(recorded_dac(end2), filled_palette(0));
  // end3 stays until row 32 of position 39 (tick 340 + 186).
  const int p39 = p37 + 50 + 60;
  int farewell = end3;
  while (farewell < n && page_equals(test_frame_page(farewell), pics[3].pixels.data())) ++farewell;
  EXPECT_EQ(farewell, p39 + 186);
  EXPECT_EQ(recorded_dac(farewell - 1), scaled(pics[3].palette, 31)) << "not faded out";
  // The farewell: white at once; 63 ticks stepping down from white, then the
  // levels 32..2 on screen (level 1 is uploaded and blanked at once).
  EXPECT_EQ(recorded_dac(farewell), filled_palette(63));
  EXPECT_EQ(recorded_dac(farewell + 1), filled_palette(63));
  EXPECT_EQ(n - farewell, 63 + 32);
  EXPECT_EQ(recorded_dac(farewell + 64), scaled(pics[4].palette, 32));
  EXPECT_EQ(recorded_dac(n - 1), scaled(pics[4].palette, 2));
  EXPECT_EQ(palette_of(vga_dac), filled_palette(0));
}

// Past position 36 when end1 comes up: one black tick of end1 and no fade.
// A song that skips from 38 to 40 keeps end3 up until it comes back to 39.
TEST(SceneClosing, LatePositionsSkipEnd1AndEnd3WaitsFor39) {
  start_show_for_test();
  Picture end1 = load_picture("images\\end1.gif");
  Picture end3 = load_picture("images\\end3.gif");
  SongTimeline t;
  t.hold(37, 40);
  t.hold(38, 40);
  t.hold(40, 100, 1, 40);
  t.hold(39, 400, 1, 40);
  t.install();
  ASSERT_EQ(run_closing(), 0);
  int n = test_frame_count();
  int end1_ticks = 0, end1_at = -1, end3_first = -1, end3_last = -1;
  for (int i = 0; i < n; ++i) {
    if (page_equals(test_frame_page(i), end1.pixels.data())) {
      ++end1_ticks;
      end1_at = i;
    }
    if (page_equals(test_frame_page(i), end3.pixels.data())) {
      if (end3_first < 0) end3_first = i;
      end3_last = i;
    }
  }
  EXPECT_EQ(end1_ticks, 1);
  EXPECT_EQ(end1_at, 33) << "after the title's 33 ticks of fade-out";
  EXPECT_EQ(recorded_dac(end1_at), filled_palette(0));
  ASSERT_GE(end3_first, 0);
  EXPECT_LT(end3_first, 80) << "end3 is up before the song skips to 40";
  EXPECT_EQ(end3_last, 179) << "and stays until position 39 comes at tick 180";
  for (int i = end3_first; i <= end3_last; ++i)
    ASSERT_TRUE(page_equals(test_frame_page(i), end3.pixels.data())) << "tick " << i;
}

TEST(SceneClosing, EndsWithTheClosingLinesAndExitCode0) {
  start_show_for_test();
  SongTimeline t;
  t.hold(39, 400, 1, 40);  // every phase's end condition already holds
  t.install();
  std::string out;
  EXPECT_EQ(run_closing(&out), 0);
  const std::string tail = "> party version 1.0 [may14 1999]\r\n> please read vexil.nfo\r\n";
  size_t at = out.rfind(tail);
  ASSERT_NE(at, std::string::npos) << out;
  std::string contact = out.substr(at + tail.size());
  ASSERT_GE(contact.size(), 3u);
  EXPECT_EQ(contact.substr(contact.size() - 2), "\r\n");
  EXPECT_EQ(contact.find("\r\n"), contact.size() - 2) << "nothing after the contact line";
  ASSERT_GE(at, 4u);
  EXPECT_EQ(out.substr(at - 4, 4), "\r\n\r\n") << "the banner line and an empty line first";
  EXPECT_EQ(out.find("aborted"), std::string::npos);
}

// A farewell picture whose colour 0 keeps some blue: the emergence stops
// when that blue reaches its target, and the fade-out still ends the phase.
TEST(SceneClosing, FarewellWithBlueColour0StillEnds) {
  start_show_for_test();
  std::string dir = make_temp_dir("closing_blue");
  std::string images = dir + "/images";
  std::filesystem::create_directories(images);
  Page pixels(PAGE_BYTES, 0);
  for (int i = 0; i < PAGE_BYTES; ++i) pixels[i] = static_cast<uint8_t>(i % 7);
  Palette palette = filled_palette(20);
  palette[0] = 5;
  palette[1] = 10;
  palette[2] = 40;
  ASSERT_EQ(vexil::tools::write_gif((images + "/cya.gif").c_str(), pixels.data(), 320, 200,
                                    palette.data()),
            0);
  set_data_dir(dir.c_str());
  SongTimeline t;
  t.hold(39, 400, 1, 40);
  t.install();
  int code = run_closing();
  set_data_dir(pack_dir().c_str());
  EXPECT_EQ(code, 0);
  // The farewell's 55 ticks: 23 stepping from white until the blue of
  // colour 0 is down to its 40, then the levels 32..2 on screen.
  int n = test_frame_count();
  ASSERT_GE(n, 56);
  int first = n - 55;
  EXPECT_EQ(recorded_dac(first), filled_palette(63));
  EXPECT_NE(recorded_dac(first - 1), filled_palette(63));
  EXPECT_EQ(recorded_dac(first + 23)[2], 41);
  EXPECT_EQ(recorded_dac(first + 24), scaled(palette, 32));
  EXPECT_EQ(recorded_dac(n - 1), scaled(palette, 2));
  EXPECT_EQ(palette_of(vga_dac), filled_palette(0));
  for (int i : {0, 54}) {
    Page page(PAGE_BYTES, 0);
    zoom_picture(pixels.data(), page.data(), 1 + i, 160, 100, 100, 160);
    EXPECT_TRUE(page_equals(test_frame_page(first + i), page.data())) << "zoom index " << 1 + i;
  }
}

}  // namespace
}  // namespace vexil::testing
