// The pack's song as the show plays it, through the sound kit at amplification 200: loudness, true peak, width, dynamics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "assets/commands.h"
#include "common/files.h"
#include "common/timing.h"
#include "runtime/clock.h"
#include "platform/platform.h"
#include "support/paths.h"
#include "platform/sound_kit.h"
#include "platform/test_backend.h"

namespace vexil {
namespace {

constexpr double PI = 3.14159265358979323846;

// One rendered stereo frame and the song position it was rendered at.
struct Render {
  int rate = 0;
  std::vector<float> left, right;
  std::vector<int> position;  // per frame
};

Render* g_render = nullptr;
int g_position = 0;

void collect(const int16_t* stereo, int frames) {
  for (int i = 0; i < frames; ++i) {
    g_render->left.push_back(stereo[2 * i] / 32768.0f);
    g_render->right.push_back(stereo[2 * i + 1] / 32768.0f);
    g_render->position.push_back(g_position);
  }
}

// The song from its start to position 39 row 43, where the show ends, on the
// headless clock with the audio the recording would get.
const Render& song_render() {
  static Render render = [] {
    Render r;
    std::string dir = testing::make_temp_dir("pack_song_level");
    EXPECT_EQ(tools::build_song(dir.c_str()), 0);
    set_data_dir(dir.c_str());
    test_use_backend(BACKEND_HEADLESS);
    sound_open_silent();
    SoundModule* module = sound_load_xm("groove.xm");
    EXPECT_NE(module, nullptr);
    if (!module) return r;
    r.rate = sound_mixing_rate();
    g_render = &r;
    test_observe_audio(collect);
    sound_set_amplification(200);
    sound_play_module(module);
    timer_add_callback(tick_handler, TICK_DIVISOR);
    // Bounded: six minutes of ticks at most.
    for (int tick = 0; tick < 70 * 360; ++tick) {
      g_position = music_position.load();
      if (g_position == 39 && music_row.load() > 43) break;
      platform_idle();
    }
    timer_remove_callback(tick_handler);
    test_observe_audio(nullptr);
    sound_stop_output();
    sound_free_module(module);
    g_render = nullptr;
    return r;
  }();
  return render;
}

struct Biquad {
  double b0, b1, b2, a1, a2;
  double z1 = 0, z2 = 0;
  double step(double x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// The two stages of the K-weighting (a high shelf, then a high pass), their
// coefficients derived for any rate as libebur128 derives them.
void k_weighting(int rate, Biquad* shelf, Biquad* high_pass) {
  double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
  double k = std::tan(PI * f0 / rate);
  double vh = std::pow(10.0, gain / 20.0), vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1.0 + k / q + k * k;
  *shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
  f0 = 38.13547087602444;
  q = 0.5003270373238773;
  k = std::tan(PI * f0 / rate);
  a0 = 1.0 + k / q + k * k;
  *high_pass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// K-weighted power of both channels summed, per frame.
std::vector<double> weighted_power(const Render& r) {
  Biquad s[2], h[2];
  k_weighting(r.rate, &s[0], &h[0]);
  k_weighting(r.rate, &s[1], &h[1]);
  std::vector<double> p(r.left.size());
  for (size_t i = 0; i < p.size(); ++i) {
    double a = h[0].step(s[0].step(r.left[i])), b = h[1].step(s[1].step(r.right[i]));
    p[i] = a * a + b * b;
  }
  return p;
}

double lufs(double mean_power) { return -0.691 + 10.0 * std::log10(std::max(mean_power, 1e-12)); }

// Integrated loudness: 400 ms blocks every 100 ms, the absolute gate at
// -70 LUFS, then the relative gate 10 LU under the mean of what passed.
double integrated(const std::vector<double>& power, int rate) {
  size_t block = static_cast<size_t>(rate) * 4 / 10, hop = block / 4;
  std::vector<double> blocks;
  std::vector<double> prefix(power.size() + 1, 0.0);
  for (size_t i = 0; i < power.size(); ++i) prefix[i + 1] = prefix[i] + power[i];
  for (size_t at = 0; at + block <= power.size(); at += hop) blocks.push_back((prefix[at + block] - prefix[at]) / block);
  auto gated_mean = [&](double gate) {
    double sum = 0;
    int n = 0;
    for (double b : blocks)
      if (lufs(b) > gate) {
        sum += b;
        ++n;
      }
    return n ? sum / n : 0.0;
  };
  double relative = lufs(gated_mean(-70.0)) - 10.0;
  return lufs(gated_mean(relative));
}

// True peak: the largest sample of the signal upsampled four times, through
// a 48-tap windowed sinc per phase.
double true_peak(const std::vector<float>& x) {
  const int up = 4, half = 24;
  std::vector<double> taps[up];
  for (int ph = 0; ph < up; ++ph)
    for (int k = -half + 1; k <= half; ++k) {
      double t = k - static_cast<double>(ph) / up;
      double sinc = t == 0 ? 1.0 : std::sin(PI * t) / (PI * t);
      double window = 0.5 + 0.5 * std::cos(PI * t / half);
      taps[ph].push_back(sinc * window);
    }
  double peak = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    peak = std::max(peak, static_cast<double>(std::fabs(x[i])));
    if (std::fabs(x[i]) < 0.5f) continue;  // far below any peak that matters
    for (int ph = 1; ph < up; ++ph) {
      double v = 0;
      for (int k = -half + 1, j = 0; k <= half; ++k, ++j) {
        long at = static_cast<long>(i) + k;
        if (at >= 0 && at < static_cast<long>(x.size())) v += taps[ph][static_cast<size_t>(j)] * x[static_cast<size_t>(at)];
      }
      peak = std::max(peak, std::fabs(v));
    }
  }
  return 20.0 * std::log10(std::max(peak, 1e-9));
}

// The drops: the full sections of the song, where it is widest and loudest.
const int DROPS[] = {3, 4, 14, 15, 16, 17, 20, 22, 23, 24, 29, 30, 31, 32, 33};
// The breaks: where the song draws breath.
const int BREAKS[] = {0, 6, 12, 19, 34, 38};

TEST(PackSongLevel, LoudnessPeakWidthAndBreathAsTheShowPlaysIt) {
  const Render& r = song_render();
  ASSERT_GT(r.rate, 0);
  ASSERT_GT(r.left.size(), static_cast<size_t>(r.rate) * 200);
  std::vector<double> power = weighted_power(r);
  double loudness = integrated(power, r.rate);
  double peak = std::max(true_peak(r.left), true_peak(r.right));

  // Per position: K-weighted loudness and left/right correlation.
  std::vector<double> sum(41, 0.0), lr(41, 0.0), ll(41, 0.0), rr(41, 0.0);
  std::vector<size_t> count(41, 0);
  for (size_t i = 0; i < power.size(); ++i) {
    int p = r.position[i];
    if (p < 0 || p > 40) continue;
    sum[p] += power[i];
    ++count[p];
    lr[p] += static_cast<double>(r.left[i]) * r.right[i];
    ll[p] += static_cast<double>(r.left[i]) * r.left[i];
    rr[p] += static_cast<double>(r.right[i]) * r.right[i];
  }
  std::printf("groove.xm through the sound kit: %.1f s, %.2f LUFS integrated, true peak %.2f dBTP\n",
              static_cast<double>(r.left.size()) / r.rate, loudness, peak);
  double drop_lr = 0, drop_ll = 0, drop_rr = 0, loudest = -100, quietest = 100;
  for (int p = 0; p <= 39; ++p) {
    double level = count[p] ? lufs(sum[p] / count[p]) : -100;
    double corr = ll[p] > 0 && rr[p] > 0 ? lr[p] / std::sqrt(ll[p] * rr[p]) : 1.0;
    std::printf("  position %2d: %6.1f LUFS, correlation %.3f\n", p, level, corr);
  }
  for (int p : DROPS) {
    drop_lr += lr[p];
    drop_ll += ll[p];
    drop_rr += rr[p];
    loudest = std::max(loudest, lufs(sum[p] / std::max<size_t>(count[p], 1)));
  }
  for (int p : BREAKS) quietest = std::min(quietest, lufs(sum[p] / std::max<size_t>(count[p], 1)));
  double correlation = drop_lr / std::sqrt(drop_ll * drop_rr);
  std::printf("  drops: correlation %.3f; loudest drop %.1f LUFS, quietest break %.1f LUFS, %.1f LU apart\n",
              correlation, loudest, quietest, loudest - quietest);

  EXPECT_GE(loudness, -16.0);
  EXPECT_LE(loudness, -14.0);
  EXPECT_LE(peak, -1.0);
  EXPECT_LE(correlation, 0.8);
  EXPECT_GE(loudest - quietest, 6.0);

  // The file, for a person to listen to and for other meters.
  std::string path = testing::build_dir() + "/groove-kit.wav";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  uint32_t bytes = static_cast<uint32_t>(r.left.size() * 4);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(2);
  u32(static_cast<uint32_t>(r.rate));
  u32(static_cast<uint32_t>(r.rate) * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  for (size_t i = 0; i < r.left.size(); ++i) {
    int16_t s[2] = {static_cast<int16_t>(std::lround(r.left[i] * 32768.0f)),
                    static_cast<int16_t>(std::lround(r.right[i] * 32768.0f))};
    std::fwrite(s, 2, 2, f);
  }
  EXPECT_EQ(std::fclose(f), 0);
}

// The last phrase is over before the show ends: the last second before
// position 39 row 43 is near silence, while the second before row 32 is not.
TEST(PackSongLevel, TheSongHasFadedWhenTheShowEnds) {
  const Render& r = song_render();
  ASSERT_GT(r.rate, 0);
  size_t n = r.left.size(), second = static_cast<size_t>(r.rate);
  ASSERT_GT(n, 4 * second);
  auto rms_db = [&](size_t from, size_t to) {
    double e = 0;
    for (size_t i = from; i < to; ++i) e += static_cast<double>(r.left[i]) * r.left[i] + r.right[i] * r.right[i];
    return 10.0 * std::log10(std::max(e / (2.0 * (to - from)), 1e-12));
  };
  // A row is 6 x 2.5 / 130 s; the end is row 43 of position 39, and 11 rows
  // before it the home chord is struck.
  size_t row = static_cast<size_t>(r.rate * 6 * 2.5 / 130);
  double end = rms_db(n - row, n);
  double chord = rms_db(n - 11 * row, n - 9 * row);
  std::printf("the home chord %.1f dBFS, the last row before the end %.1f dBFS\n", chord, end);
  for (int k = 12; k >= 1; --k)
    std::printf("  row %d of position 39: %.1f dBFS\n", 44 - k, rms_db(n - k * row, n - (k - 1) * row));
  EXPECT_GT(chord, -30.0);
  EXPECT_LT(end, -50.0);
}

}  // namespace
}  // namespace vexil
