// Deterministic synthesis of the song's instruments: drums from noise and sweeps, looped partials, plucks, bells.
#include "assets/synth_voice.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vexil::tools {

namespace {

constexpr double TAU = 6.283185307179586;
constexpr double C4_HZ = 261.6255653005986;

// The one noise source: a fixed linear congruential sequence, so every build
// makes the same samples.
struct Noise {
  uint32_t state;
};

double noise(Noise* n) {
  n->state = n->state * 1664525u + 1013904223u;
  return static_cast<double>((n->state >> 8) & 0xFFFF) / 32768.0 - 1.0;
}

// Scales to 90 % of full scale and stores 16-bit frames; the last 2 ms fade
// to zero so that a one-shot sample never ends on a step.
XmSample to_sample(const char* name, std::vector<double> wave, bool fade_tail) {
  if (fade_tail) {
    size_t tail = std::min<size_t>(wave.size(), SYNTH_RATE / 500);
    for (size_t i = 0; i < tail; ++i) wave[wave.size() - 1 - i] *= static_cast<double>(i) / tail;
  }
  double peak = 1e-9;
  for (double v : wave) peak = std::max(peak, std::fabs(v));
  XmSample s;
  s.name = name;
  s.sixteen_bit = true;
  for (double v : wave) s.data.push_back(static_cast<int16_t>(std::lround(v / peak * 0.9 * 32767.0)));
  return s;
}

// An unpitched one-shot: faded tail, played at its own rate on C-4.
XmSample one_shot(const char* name, const std::vector<double>& wave) {
  XmSample s = to_sample(name, wave, true);
  synth_tune(&s, C4_HZ);
  return s;
}

int frames(double seconds) { return static_cast<int>(seconds * SYNTH_RATE); }

// A looped tone: `loop` frames holding a whole number of periods of every
// partial (each frequency a multiple of SYNTH_RATE / loop), so the seam is
// invisible. Partial k of each voice has amplitude `shape(k, hz)`; the
// phases come from the noise source to keep the peak low.
XmSample looped_tone(const char* name, int loop, const std::vector<double>& voices,
                     double (*shape)(int k, double hz), double top_hz) {
  std::vector<double> wave(loop, 0.0);
  Noise n = {0x5EED1234u};
  for (double hz : voices) {
    for (int k = 1; k * hz < top_hz; ++k) {
      double amp = shape(k, hz);
      if (amp == 0.0) continue;
      double phase = TAU * (noise(&n) + 1.0) / 2.0;
      double step = TAU * k * hz / SYNTH_RATE;
      for (int i = 0; i < loop; ++i) wave[i] += amp * std::sin(phase + step * i);
    }
  }
  XmSample s = to_sample(name, wave, false);
  s.loop = XM_LOOP_FORWARD;
  s.loop_start = 0;
  s.loop_length = static_cast<uint32_t>(loop);
  return s;
}

double pad_shape(int k, double hz) { return 1.0 / k / (1.0 + (k * hz / 1800.0) * (k * hz / 1800.0)); }

double bass_shape(int k, double hz) {
  double saw = 1.0 / k, square = (k % 2) ? 1.0 / k : 0.0;
  return (0.6 * saw + 0.5 * square + (k == 1 ? 0.8 : 0.0)) / (1.0 + (k * hz / 900.0) * (k * hz / 900.0));
}

// Mostly odd partials, rolled off early: a soft square for the arpeggiated hook.
double hook_shape(int k, double hz) {
  double odd = (k % 2) ? 1.0 : 0.25;
  return odd / k / (1.0 + (k * hz / 3000.0) * (k * hz / 3000.0));
}

double lead_shape(int k, double hz) { return 1.0 / k / (1.0 + (k * hz / 4500.0) * (k * hz / 4500.0)); }

}  // namespace

void synth_tune(XmSample* s, double hz) {
  double semis = 12.0 * std::log2(SYNTH_RATE / hz * C4_HZ / 8363.0);
  long rel = std::lround(semis);
  long fine = std::lround((semis - rel) * 128.0);
  if (fine > 127) {
    fine -= 128;
    ++rel;
  }
  s->relative_note = static_cast<int8_t>(rel);
  s->finetune = static_cast<int8_t>(fine);
}

XmSample synth_kick() {
  std::vector<double> w(frames(0.42));
  Noise n = {11};
  double phase = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    double t = static_cast<double>(i) / SYNTH_RATE;
    double hz = 46.0 + 120.0 * std::exp(-t / 0.035);
    phase += TAU * hz / SYNTH_RATE;
    double click = t < 0.004 ? 0.3 * noise(&n) * (1.0 - t / 0.004) : 0.0;
    w[i] = std::exp(-t / 0.16) * std::sin(phase) + click;
  }
  return one_shot("kick", w);
}

XmSample synth_snare() {
  std::vector<double> w(frames(0.32));
  Noise n = {23};
  double low = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    double t = static_cast<double>(i) / SYNTH_RATE;
    low += 0.35 * (noise(&n) - low);
    double tone = 0.55 * std::exp(-t / 0.05) * std::sin(TAU * 185.0 * t) + 0.25 * std::exp(-t / 0.03) * std::sin(TAU * 330.0 * t);
    w[i] = tone + 0.75 * std::exp(-t / 0.09) * low;
  }
  return one_shot("snare", w);
}

XmSample synth_hat(bool open) {
  std::vector<double> w(frames(open ? 0.45 : 0.09));
  Noise n = {open ? 37u : 41u};
  // Band-passed noise: the difference of two one-pole low-passes (about
  // 10 kHz and 3.5 kHz) keeps the sizzle between them and leaves the top
  // octave quiet.
  double high = 0, higher = 0, low = 0, decay = open ? 0.14 : 0.022;
  for (size_t i = 0; i < w.size(); ++i) {
    double t = static_cast<double>(i) / SYNTH_RATE;
    double x = noise(&n);
    higher += 0.76 * (x - higher);
    high += 0.76 * (higher - high);  // two poles: the slope above 10 kHz doubles
    low += 0.40 * (x - low);
    w[i] = std::exp(-t / decay) * (high - low);
  }
  return one_shot(open ? "open hat" : "closed hat", w);
}

XmSample synth_crash() {
  std::vector<double> w(frames(2.2));
  Noise n = {53};
  // The wash under about 9 kHz: the first difference of low-passed noise,
  // over a darker body.
  double previous = 0, bright = 0, low = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    double t = static_cast<double>(i) / SYNTH_RATE;
    double x = noise(&n);
    bright += 0.45 * (x - bright);
    low += 0.3 * (x - low);
    w[i] = std::exp(-t / 0.6) * (0.8 * (bright - previous) + 0.4 * low) * std::min(1.0, t / 0.002);
    previous = bright;
  }
  return one_shot("crash", w);
}

XmSample synth_riser() {
  std::vector<double> w(frames(2.0));
  Noise n = {67};
  double low = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    double t = static_cast<double>(i) / w.size();
    // A low-pass opening up as the noise grows louder.
    double k = 0.02 + 0.6 * t * t;
    low += k * (noise(&n) - low);
    w[i] = t * t * low;
  }
  return one_shot("riser", w);
}

XmSample synth_hook() {
  // A tenth of a second: 44 periods of 440 Hz.
  XmSample s = looped_tone("hook", SYNTH_RATE / 10, {440.0}, hook_shape, 9000.0);
  synth_tune(&s, 440.0);
  return s;
}

XmSample synth_pad() {
  // One second holds whole periods of 219, 220 and 221 Hz and of their partials.
  XmSample s = looped_tone("pad", SYNTH_RATE, {219.0, 220.0, 221.0}, pad_shape, 7000.0);
  synth_tune(&s, 220.0);
  return s;
}

XmSample synth_bass() {
  // A tenth of a second: eleven periods of 110 Hz.
  XmSample s = looped_tone("bass", SYNTH_RATE / 10, {110.0}, bass_shape, 6000.0);
  synth_tune(&s, 110.0);
  return s;
}

XmSample synth_lead() {
  // Partials to 7 kHz: played an octave up the lead still stays under 14 kHz.
  XmSample s = looped_tone("lead", SYNTH_RATE, {440.0, 441.0}, lead_shape, 7000.0);
  synth_tune(&s, 440.5);
  return s;
}

XmSample synth_pluck() {
  // A plucked string: a burst of noise fed back through a period of 100
  // frames (441 Hz) with a two-tap average, losing its highs as it rings.
  const int period = 100;
  std::vector<double> w(frames(0.7));
  Noise n = {79};
  // The burst low-passed once, so the attack does not hiss.
  double burst = 0;
  for (int i = 0; i < period; ++i) w[i] = burst += 0.5 * (noise(&n) - burst);
  for (size_t i = period; i < w.size(); ++i) w[i] = 0.996 * 0.5 * (w[i - period] + w[i - period + 1]);
  for (size_t i = 0; i < w.size(); ++i) w[i] *= std::exp(-static_cast<double>(i) / SYNTH_RATE / 0.25);
  XmSample s = to_sample("pluck", w, true);
  synth_tune(&s, static_cast<double>(SYNTH_RATE) / (period + 0.5));
  return s;
}

XmSample synth_bell() {
  const double ratio[5] = {1.0, 2.0, 2.76, 4.07, 5.4};
  const double amp[5] = {1.0, 0.45, 0.55, 0.22, 0.16};
  const double decay[5] = {1.1, 0.7, 0.5, 0.32, 0.22};
  std::vector<double> w(frames(1.8), 0.0);
  for (size_t i = 0; i < w.size(); ++i) {
    double t = static_cast<double>(i) / SYNTH_RATE;
    double v = 0;
    for (int k = 0; k < 5; ++k) v += amp[k] * std::exp(-t / decay[k]) * std::sin(TAU * 880.0 * ratio[k] * t);
    w[i] = v * std::min(1.0, t / 0.002);
  }
  XmSample s = to_sample("bell", w, true);
  synth_tune(&s, 880.0);
  return s;
}

}  // namespace vexil::tools
