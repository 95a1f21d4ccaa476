// The GIF reader against giflib's DGifSlurp on the same files, with the speed ratio.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "assets/gif.h"
#include "common/files.h"
#include "support/giflib_reference.h"

namespace {

// One picture as each reader wants it: dir and dos_name together for load_gif, path for giflib,
// and bytes for the two benchmarks that read from memory. The width and height are filled in by
// add_file and size the pixel buffers.
struct BenchFile {
  std::string label;
  std::string dir;       // data directory for load_gif
  std::string dos_name;  // name under it
  std::string path;      // the same file for giflib
  std::vector<uint8_t> bytes;
  int width = 0;
  int height = 0;
};

// The registered benchmarks keep pointers to these elements, so the list must not grow or move
// once main has begun to register them.
std::vector<BenchFile> bench_files;

// Output callback for giflib: UserData is the vector that giflib_encode gave to EGifOpen. The
// returned count tells giflib how many bytes were taken, and all of them are.
int write_memory(GifFileType* gif, const GifByteType* buf, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), buf, buf + n);
  return n;
}

// A picture written by giflib's own encoder, as a paint program would.
std::vector<uint8_t> giflib_encode(int width, int height, bool noisy) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write_memory, &error);
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  for (int i = 0; i < 256; ++i) {
    map->Colors[i].Red = static_cast<GifByteType>(i);
    map->Colors[i].Green = static_cast<GifByteType>(255 - i);
    map->Colors[i].Blue = static_cast<GifByteType>(i * 7);
  }
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The two waves keep v between 0 and 256, and the mask below turns a full 256 into 0.
      double v = 64 * std::sin(x * 0.045) + 64 * std::sin(y * 0.06 + x * 0.02) + 128;
      int c = static_cast<int>(v) & 0xFF;
      if (noisy) {
        // A generator with a fixed seed, so the noisy picture is the same in every run. The 0 to 7
        // it adds to each pixel breaks up the repeats that LZW feeds on, which makes the file
        // longer and harder to decode.
        state = state * 1103515245u + 12345u;
        c = (c + static_cast<int>((state >> 16) & 7)) & 0xFF;
      }
      line[static_cast<size_t>(x)] = static_cast<GifPixelType>(c);
    }
    EGifPutLine(gif, line.data(), width);
  }
  // Closing writes the end of the file into out and frees gif, so out is complete only after this
  // call. The colour map is freed apart, as giflib works from its own copy.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// A file that cannot be opened gives an empty vector, which add_file takes as a reason to leave it
// out.
std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void add_file(const std::string& label, const std::string& dir, const std::string& dos_name,
              const std::string& path) {
  BenchFile f;
  f.label = label;
  f.dir = dir;
  f.dos_name = dos_name;
  f.path = path;
  f.bytes = read_bytes(path);
  if (f.bytes.empty()) return;
  // Called without pixel or palette buffers, just to learn the picture's size.
  vexil::decode_gif(f.bytes.data(), f.bytes.size(), nullptr, nullptr, &f.width, &f.height, 0);
  bench_files.push_back(std::move(f));
}

void make_files() {
  const std::string testdata = std::string(VEXIL_TESTDATA_DIR) + "/gif";
  for (const char* name : {"giflib/pic_porsche.gif", "giflib/pic_solid2.gif", "giflib/tests_wedge.gif",
                           "gif-test-suite/4095-codes.gif"}) {
    std::string dos = name;
    // load_gif is given the name with backslashes: "giflib/pic_solid2.gif" becomes
    // "giflib\pic_solid2.gif". The path for giflib keeps its slashes.
    for (char& c : dos)
      if (c == '/') c = '\\';
    add_file(std::filesystem::path(name).filename().string(), testdata, dos, testdata + "/" + name);
  }
  // The show's own pictures, when the build has made its data pack.
  const std::string pack = std::string(VEXIL_BUILD_DIR) + "/data";
  for (const char* name : {"tunnelp.gif", "play00.gif", "spike.gif", "radiow.gif"}) {
    if (std::filesystem::exists(pack + "/images/" + name))
      add_file(std::string("pack:") + name, pack, std::string("images\\") + name, pack + "/images/" + name);
  }
  // The made pictures go into an images directory under a data directory of their own, so load_gif
  // can name them just as it names those of the pack.
  const std::string dir = std::string(VEXIL_BUILD_DIR) + "/bench-tmp";
  std::filesystem::create_directories(dir + "/images");
  struct Made {
    const char* name;
    int w, h;
    bool noisy;
  };
  for (Made m : {Made{"page.gif", 320, 200, false}, Made{"noisy.gif", 320, 200, true},
                 Made{"texture.gif", 256, 256, true}}) {
    std::vector<uint8_t> bytes = giflib_encode(m.w, m.h, m.noisy);
    std::string path = dir + "/images/" + m.name;
    // The unnamed stream is closed at the end of this statement, so the whole file is on disk
    // before add_file reads it back.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    add_file(m.name, dir, std::string("images\\") + m.name, path);
  }
}

// Decodes and then closes gif, which the caller must not use afterwards. A null gif, from a failed
// open, is reported as an error. Decoding and closing both fall inside the callers' timed loops.
void slurp_check(GifFileType* gif, benchmark::State& state) {
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) state.SkipWithError("giflib refused the file");
  if (gif != nullptr) {
    benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
    int error = 0;
    DGifCloseFile(gif, &error);
  }
}

void bm_decode_gif(benchmark::State& state, const BenchFile* f) {
  // One buffer serves all the rounds, so its allocation is not timed, while giflib allocates its
  // own raster in every round.
  std::vector<uint8_t> pixels(static_cast<size_t>(f->width) * f->height);
  std::vector<uint8_t> palette(768);
  for (auto _ : state) {
    vexil::decode_gif(f->bytes.data(), f->bytes.size(), pixels.data(), palette.data(), nullptr, nullptr,
                      pixels.size());
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}

void bm_giflib_memory(benchmark::State& state, const BenchFile* f) {
  for (auto _ : state) {
    vexil::testing::GiflibMemory src{f->bytes.data(), f->bytes.size(), 0};
    int error = 0;
    slurp_check(DGifOpen(&src, vexil::testing::giflib_read_memory, &error), state);
  }
  // One byte a pixel, the same count as in bm_decode_gif, so the two throughputs can be compared
  // directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f->width * f->height);
}

void bm_load_gif(benchmark::State& state, const BenchFile* f) {
  std::vector<uint8_t> pixels(static_cast<size_t>(f->width) * f->height);
  std::vector<uint8_t> palette(768);
  // The data directory is a setting shared by all load_gif calls, and the files lie under
  // different ones, so each benchmark sets its own before the loop.
  vexil::set_data_dir(f->dir.c_str());
  for (auto _ : state) {
    if (vexil::load_gif(f->dos_name.c_str(), 0, pixels.data(), palette.data(), nullptr, nullptr, pixels.size()) != 1)
      state.SkipWithError("load_gif failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}

void bm_giflib_file(benchmark::State& state, const BenchFile* f) {
  for (auto _ : state) {
    int error = 0;
    // Opens the file by name in every round, so reading it is timed along with decoding, as in
    // bm_load_gif.
    slurp_check(DGifOpenFileName(f->path.c_str(), &error), state);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f->width * f->height);
}

// Keeps each run's time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    // Keyed by the full name, such as "decode_gif/page.gif". A later run of the same name replaces
    // the earlier time.
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    // The base class still prints its usual console lines.
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Must come first: the benchmarks are registered from the finished list and hold addresses into
  // it.
  make_files();
  for (const BenchFile& f : bench_files) {
    // The part before the slash is what the table's get() looks up below, so the names must change
    // together.
    benchmark::RegisterBenchmark(("decode_gif/" + f.label).c_str(), bm_decode_gif, &f);
    benchmark::RegisterBenchmark(("giflib_memory/" + f.label).c_str(), bm_giflib_memory, &f);
    benchmark::RegisterBenchmark(("load_gif/" + f.label).c_str(), bm_load_gif, &f);
    benchmark::RegisterBenchmark(("giflib_file/" + f.label).c_str(), bm_giflib_file, &f);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nSpeed against giflib DGifSlurp (giflib time / our time; 1.0 or more is the target):\n");
  std::printf("%-22s %10s %14s %10s %14s\n", "file", "pixels", "memory", "", "file");
  for (const BenchFile& f : bench_files) {
    auto get = [&](const std::string& name) {
      auto it = reporter.times.find(name + "/" + f.label);
      // Zero stands for a benchmark that did not run, for instance one left out by a filter on the
      // command line.
      return it == reporter.times.end() ? 0.0 : it->second;
    };
    double ours_mem = get("decode_gif"), ref_mem = get("giflib_memory");
    double ours_file = get("load_gif"), ref_file = get("giflib_file");
    // Both of our times are divisors below, so a file without them gets no row.
    if (ours_mem <= 0 || ours_file <= 0) continue;
    // Giflib's time over ours: 300 against 200 prints as 1.50x.
    std::printf("%-22s %10d %13.2fx %10s %13.2fx\n", f.label.c_str(), f.width * f.height, ref_mem / ours_mem, "",
                ref_file / ours_file);
  }
  benchmark::Shutdown();
  return 0;
}
