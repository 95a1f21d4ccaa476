// Start-up loading: the progress line, the render log, the numbered fatal messages, the preloaded buffers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/camera.h"
#include "assets/mesh.h"
#include "assets/table.h"
#include "common/buffers.h"
#include "common/files.h"
#include "common/state.h"
#include "common/console.h"
#include "show/preload.h"
#include "platform/platform.h"
#include "platform/test_backend.h"
#include "render/pipeline.h"
#include "support/asset_fixtures.h"
#include "support/gif_encoder.h"
#include "support/paths.h"

namespace vexil {
namespace {

// Runs init_show_data inside the test process against a temporary data directory and compares the
// console text, exit code, render log and global buffers it leaves behind. On the test backend a
// fatal exit arrives as a ProgramExit exception, which run() turns into an exit code. A test first
// removes, spoils or adds files, then calls run(), then reads the globals before TearDown releases
// them. One test forks a child instead, to observe a real process exit.
struct StartupRun {
  std::string out;
  int exit_code = -1;  // -1: init_show_data returned
};

class Preload : public ::testing::Test {
 protected:
  // GoogleTest runs this once per suite, so for Preload and again for the parameterised one. The
  // buffers outlive each test, and their contents carry over unless a test fills them itself.
  static void SetUpTestSuite() {
    test_use_backend(BACKEND_TEST);
    ASSERT_TRUE(alloc_buffers());
  }
  void SetUp() override {
    dir_ = vexil::testing::make_temp_dir("preload");
    vexil::testing::write_renderer_files(dir_);
    set_data_dir(dir_.c_str());
    opt_log = 0;
    log_file = nullptr;
  }
  void TearDown() override {
    vexil::testing::reset_render_log();
    vexil::testing::free_loaded_assets();
    set_data_dir(".");
  }
  // Catching ProgramExit lets both outcomes reach GetCapturedStdout; otherwise the capture would
  // stay open into the next test.
  StartupRun run() {
    StartupRun r;
    ::testing::internal::CaptureStdout();
    try {
      init_show_data();
    } catch (const ProgramExit& e) {
      r.exit_code = e.code;
    }
    r.out = ::testing::internal::GetCapturedStdout();
    return r;
  }
  std::string dir_;
};

std::string dots(int n) { return std::string(static_cast<size_t>(n), '.'); }

// The progress line when every picture is tried: one dot per file, the last
// one followed by "ok".
std::string picture_progress() {
  // Each heading has three dots of its own before those of its files: movies show 3 + 19 = 22. No
  // line break follows the last "ok", so text expected after it must begin with one.
  return "\r\n> Loading chunk data" + dots(3) + dots(3) + "ok" + "\r\n> Loading movies" + dots(3) + dots(19) + "ok" +
         "\r\n> Loading textures" + dots(3) + dots(20) + "ok" + "\r\n> Loading graphics" + dots(3) + dots(4) + "ok";
}

TEST_F(Preload, WholeStartupPrintsEveryDot) {
  StartupRun r = run();
  EXPECT_EQ(r.exit_code, -1);
  // The seventeen dots are the mesh and camera files; the one in ".ok" comes after the colour
  // table, whose failure case also counts 17 loaders done.
  EXPECT_EQ(r.out, picture_progress() + "\r\n> Initializing qvRender" + dots(3) + dots(17) + ".ok");
  EXPECT_EQ(focal_x, -904.34375f);
  EXPECT_EQ(vexil_set.object_count, 7);
  ASSERT_NE(house_script, nullptr);
  EXPECT_EQ(house_script->frame_count, 3);
  EXPECT_EQ(light_table[1], 7);
}

struct FailureCase {
  const char* missing;  // file removed from the data directory
  int loaders_done;     // dots after "Initializing qvRender..."
  // Compared as text. The codes leave out 03, so from the fourth loader on they are loaders_done +
  // 1 in hex: 9 gives 0A, 15 gives 10.
  const char* code;
};

// GoogleTest finds this by argument-dependent lookup and labels a case with its file name instead
// of the struct's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.missing; }

class PreloadFailures : public Preload, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PreloadFailures, StopWithTheLoadersNumberedMessage) {
  const FailureCase& c = GetParam();
  // remove returns false when nothing was there, so a misspelt file name stops the case here.
  ASSERT_TRUE(std::filesystem::remove(dir_ + "/" + c.missing));
  StartupRun r = run();
  EXPECT_EQ(r.exit_code, 1);
  // The colour table prints a line of its own before a differently worded fatal message; after the
  // other loaders the fatal text follows the dots directly. The std::string makes == compare
  // characters, not pointers.
  const std::string table_message = std::string(c.code) == "c01" ? "\r\n> Error loading LightTable!" : "";
  const std::string fatal = std::string(c.code) == "c01"
                                ? "> Fatal: Obscure error while initializing qvRender! [c01]\r\n\r\n"
                                : "> Fatal: Error while initializing qvRender [" + std::string(c.code) + "]\r\n\r\n";
  EXPECT_EQ(r.out, picture_progress() + "\r\n> Initializing qvRender..." + dots(c.loaders_done) + table_message + fatal);
}

INSTANTIATE_TEST_SUITE_P(
    Preload, PreloadFailures,
    ::testing::Values(FailureCase{"meshes/vexil00.qvr", 0, "00"}, FailureCase{"meshes/vexil00.vue", 1, "01"},
                      FailureCase{"meshes/spike.qvr", 2, "02"}, FailureCase{"meshes/Star.qvr", 3, "04"},
                      FailureCase{"meshes/prince.vue", 4, "05"}, FailureCase{"meshes/prince.qvr", 5, "06"},
                      FailureCase{"meshes/brain.qvr", 6, "07"}, FailureCase{"meshes/starpth.qvr", 7, "08"},
                      FailureCase{"meshes/3dball.qvr", 8, "09"}, FailureCase{"meshes/radio.vue", 9, "0A"},
                      FailureCase{"meshes/radio.qvr", 10, "0B"}, FailureCase{"meshes/puzzle.qvr", 11, "0C"},
                      FailureCase{"meshes/dual.qvr", 12, "0D"}, FailureCase{"meshes/amorph.qvr", 13, "0E"},
                      FailureCase{"meshes/house.vue", 14, "0F"}, FailureCase{"meshes/house.qvr", 15, "10"},
                      FailureCase{"meshes/whirl.qvr", 16, "11"}, FailureCase{"chunks/vexil00.tbl", 17, "c01"}));

TEST_F(Preload, ABadMeshFailsLikeAMissingOne) {
  // Star.qvr with a face index outside its object.
  testing::RawObject t = testing::tetrahedron(1);
  // Index 99 is far past a tetrahedron's four vertices. The file is present and replaces the
  // fixture's copy, so only its content can cause the failure.
  t.faces[1].i2 = 99;
  testing::write_file(dir_ + "/meshes/Star.qvr", testing::raw_qvr({t}, 1, 2, 3));
  StartupRun r = run();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("qvRender..." + dots(3) + "> Fatal: Error while initializing qvRender [04]\r\n"),
            std::string::npos);
}

TEST_F(Preload, MissingStarMeshEndsTheProcessWithCodeOne) {
  // The real exit path, in a child process of its own.
  ASSERT_TRUE(std::filesystem::remove(dir_ + "/meshes/Star.qvr"));
  int out_pipe[2];
  ASSERT_EQ(pipe(out_pipe), 0);
  // Text still buffered at the fork would exist in both processes, and the child's copy could end
  // up in the pipe.
  std::fflush(stdout);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    close(out_pipe[0]);
    test_use_backend(BACKEND_HEADLESS);
    init_show_data();
    // Reached only if start-up returns, and status 0 then fails the check for 1. _exit also skips
    // the exit handlers inherited from the test program.
    _exit(0);
  }
  // While the parent holds a write end, read never reports end of file and the loop below would
  // hang.
  close(out_pipe[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(out_pipe[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(out_pipe[0]);
  int status = 0;
  // Waiting comes after draining the pipe, since a child blocked on a full pipe could not exit.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string tail = "\r\n> Initializing qvRender......> Fatal: Error while initializing qvRender [04]\r\n\r\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

// --- The render log ----------------------------------------------------------

TEST_F(Preload, RenderLogHeaderThenTheLoadersLines) {
  opt_log = 1;
  StartupRun r = run();
  EXPECT_EQ(r.exit_code, -1);
  EXPECT_EQ(log_file, nullptr) << "closed after the colour table";
  std::vector<uint8_t> bytes = testing::read_file(dir_ + "/qvrender.log");
  std::string log(bytes.begin(), bytes.end());
  const std::string head = std::string(title_line()) + "\r\n\r\n> " + version_text() + "\r\n> Log generated ";
  ASSERT_EQ(log.rfind(head, 0), 0u) << log;
  // The date changes from run to run, so the comparison stops before it and resumes after its line
  // break.
  size_t date_end = log.find("\r\n", head.size());
  ASSERT_NE(date_end, std::string::npos);
  const std::string rest = log.substr(date_end + 2);
  EXPECT_EQ(rest.rfind("> please read vexil.nfo\r\n\r\n - vexil00.qvr\r\n . 7 objects\r\n", 0), 0u) << rest;
  // The loaders follow in start-up order.
  size_t at = 0;
  for (const char* line : {" - vexil00.qvr", " - vexil00.vue", " - Spike.qvr", " - Star.qvr", " - prince00.vue",
                           " - Prince.qvr", " - Brain.qvr", " - starpth.qvr", " - 3dball.qvr", " - radio.vue",
                           " - radio.qvr", " - puzzle.qvr", " - Dual.qvr", " - Amorph.qvr", " - House.vue",
                           " - House.qvr", " - whirl.qvr"}) {
    size_t found = log.find(std::string(line) + "\r\n", at);
    ASSERT_NE(found, std::string::npos) << line;
    // Searching on from past this hit makes the order count, not just the presence of each line.
    at = found + 1;
  }
  EXPECT_EQ(log.substr(log.size() - 25), " # Normals calculated\r\n\r\n");
}

TEST_F(Preload, LogDateReadsYearDayMonth) {
  log_file = std::tmpfile();
  // The second number, 20, cannot be a month, so swapping day and month would show. The hour is
  // padded with a space and the later parts with zeros: " 9:05:07.03".
  write_render_log_header(2026, 20, 12, 9, 5, 7, 3);
  std::string text = testing::stream_text(log_file);
  EXPECT_NE(text.find("\r\n> Log generated 2026-20-12,  9:05:07.03\r\n> please read vexil.nfo\r\n\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.rfind(std::string(title_line()) + "\r\n\r\n> party version 1.0 [may14 1999]\r\n", 0), 0u);
}

// A directory cannot be opened as a log file; start-up must still finish with the same console
// text as without a log.
TEST_F(Preload, ALogThatCannotBeCreatedIsSkipped) {
  std::filesystem::create_directories(dir_ + "/qvrender.log");  // a directory in the way
  opt_log = 1;
  StartupRun r = run();
  EXPECT_EQ(r.exit_code, -1);
  EXPECT_EQ(r.out, picture_progress() + "\r\n> Initializing qvRender" + dots(3) + dots(17) + ".ok");
}

// --- The preloaded buffers ----------------------------------------------------

void write_picture(const std::string& path, int w, int h, uint32_t seed, std::vector<uint8_t>* pixels) {
  *pixels = testing::make_test_picture(w, h, 256, testing::PICTURE_RUNS, seed);
  testing::GifEncodeOptions o;
  o.seed = seed;
  testing::write_file(path, testing::encode_gif(pixels->data(), w, h, o));
}

TEST_F(Preload, PicturesGoIntoTheirBuffersAndNoFurther) {
  std::vector<uint8_t> cred01, box, tunnel, symbols;
  write_picture(dir_ + "/images/cred01.gif", 320, 200, 1, &cred01);  // 64000 pixels into 40000 bytes
  write_picture(dir_ + "/images/boxtxt.gif", 128, 128, 2, &box);
  write_picture(dir_ + "/images/tunnelp.gif", 320, 200, 3, &tunnel);
  write_picture(dir_ + "/images/symbols.gif", 32, 300, 4, &symbols);  // longer than its 8000 bytes
  std::vector<uint8_t> negpal_px;
  write_picture(dir_ + "/images/negpal.gif", 4, 4, 5, &negpal_px);
  std::vector<uint8_t> negpal_file = testing::read_file(dir_ + "/images/negpal.gif");

  // Distinct fill values show afterwards which bytes the loading left alone.
  std::memset(credits_buf_a, 0x11, PAGE_BYTES);
  std::memset(credits_buf_b, 0x22, PAGE_BYTES);
  std::memset(palette_neg, 0x33, PALETTE_BYTES);
  std::memset(tex_radiosym, 0x44, RADIOSYM_BYTES);
  StartupRun r = run();
  EXPECT_EQ(r.exit_code, -1);

  // The picture starts at offset 24000, which leaves 64000 - 24000 = 40000 bytes: the bytes before
  // it keep their fill, and the last 24000 of its pixels are dropped.
  EXPECT_EQ(std::vector<uint8_t>(credits_buf_a, credits_buf_a + 24000), std::vector<uint8_t>(24000, 0x11));
  EXPECT_EQ(0, std::memcmp(credits_buf_a + 24000, cred01.data(), PAGE_BYTES - 24000));
  EXPECT_EQ(std::vector<uint8_t>(credits_buf_b, credits_buf_b + PAGE_BYTES), std::vector<uint8_t>(PAGE_BYTES, 0x22));
  EXPECT_EQ(0, std::memcmp(tex_boxtxt, box.data(), TEX_SMALL_BYTES));
  EXPECT_EQ(0, std::memcmp(tunnel_texture_buf, tunnel.data(), PAGE_BYTES));
  EXPECT_EQ(0, std::memcmp(tex_symbols, symbols.data(), SYMBOLS_BYTES));
  EXPECT_EQ(tex_radiosym[0], 0x44);  // missing: left as it was
  // A GIF's global colour table starts at byte 13, after the 6-byte signature and 7-byte screen
  // descriptor. The shift reduces 8-bit components to 6 bits, so 255 becomes 63.
  for (int i = 0; i < PALETTE_BYTES; ++i) ASSERT_EQ(palette_neg[i], negpal_file[13 + i] >> 2) << i;
}

}  // namespace
}  // namespace vexil
