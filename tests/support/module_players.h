// Two module players (libxmp, libopenmpt) looking at the same XM bytes, for the XM tests.
#pragma once

#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace vexil::testing {

// What a player made of a module: -1 orders when it refused it.
struct PlayerView {
  int orders = -1;
  int patterns = -1;
  int instruments = -1;
  int samples = -1;
  int channels = -1;
  double duration = -1.0;  // seconds, the player's own estimate
};

inline PlayerView xmp_view(const std::vector<uint8_t>& bytes) {
  PlayerView view;
  xmp_context ctx = xmp_create_context();
  if (xmp_load_module_from_memory(ctx, const_cast<uint8_t*>(bytes.data()), static_cast<long>(bytes.size())) == 0) {
    xmp_module_info mi;
    xmp_get_module_info(ctx, &mi);
    view.orders = mi.mod->len;
    view.patterns = mi.mod->pat;
    view.instruments = mi.mod->ins;
    view.samples = mi.mod->smp;
    view.channels = mi.mod->chn;
    view.duration = mi.seq_data[0].duration / 1000.0;
    xmp_release_module(ctx);
  }
  xmp_free_context(ctx);
  return view;
}

inline openmpt_module* openmpt_open(const std::vector<uint8_t>& bytes) {
  return openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
}

inline PlayerView openmpt_view(const std::vector<uint8_t>& bytes) {
  PlayerView view;
  openmpt_module* mod = openmpt_open(bytes);
  if (!mod) return view;
  view.orders = openmpt_module_get_num_orders(mod);
  view.patterns = openmpt_module_get_num_patterns(mod);
  view.instruments = openmpt_module_get_num_instruments(mod);
  view.samples = openmpt_module_get_num_samples(mod);
  view.channels = openmpt_module_get_num_channels(mod);
  view.duration = openmpt_module_get_duration_seconds(mod);
  openmpt_module_destroy(mod);
  return view;
}

// (song position, row) -> the time in seconds at which playback first reaches it.
using Timeline = std::map<std::pair<int, int>, double>;

// Plays the module through libxmp tick by tick (no device), noting when each row starts.
inline Timeline xmp_timeline(const std::vector<uint8_t>& bytes) {
  Timeline t;
  xmp_context ctx = xmp_create_context();
  if (xmp_load_module_from_memory(ctx, const_cast<uint8_t*>(bytes.data()), static_cast<long>(bytes.size())) == 0) {
    xmp_start_player(ctx, 8000, XMP_FORMAT_MONO);
    double time = 0.0;
    xmp_frame_info fi;
    while (xmp_play_frame(ctx) == 0) {
      xmp_get_frame_info(ctx, &fi);
      if (fi.loop_count > 0) break;
      t.emplace(std::make_pair(fi.pos, fi.row), time);
      time += fi.frame_time / 1e6;
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
  }
  xmp_free_context(ctx);
  return t;
}

// The same through libopenmpt, polling its order and row every 2 ms of output.
// The rate is a real one: libopenmpt renders whole frames per tick, and at a
// low rate the rounding makes the song run fast.
inline Timeline openmpt_timeline(const std::vector<uint8_t>& bytes) {
  Timeline t;
  openmpt_module* mod = openmpt_open(bytes);
  if (!mod) return t;
  const int rate = 48000;
  std::vector<int16_t> buffer(96);
  for (;;) {
    double time = openmpt_module_get_position_seconds(mod);
    t.emplace(std::make_pair(openmpt_module_get_current_order(mod), openmpt_module_get_current_row(mod)), time);
    if (openmpt_module_read_mono(mod, rate, buffer.size(), buffer.data()) == 0) break;
  }
  openmpt_module_destroy(mod);
  return t;
}

}  // namespace vexil::testing
