// The per-frame 3D pipeline: z-buffer clear, rotations, look-at camera, projections, shading.
#include "render/pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/buffers.h"
#include "common/numeric.h"
#include "common/page.h"

namespace vexil {

float focal_x;
float focal_y;

int32_t clip_left = 0;
int32_t clip_right = 320;
int32_t clip_top = 0;
int32_t clip_bottom = 200;

void compute_focal_constants() {
  // The field of view is given as a huge angle in radians; its tangent is
  // negative, and so are both constants. The vertical one divides by the
  // tangent after it was stored as a float, the horizontal one does not.
  const double t = std::tan(1432.391138273491);
  focal_x = static_cast<float>(160.0 / t);
  focal_y = static_cast<float>((100.0 / static_cast<double>(static_cast<float>(t))) / 0.82);
}

ZbufferRows zbuffer_rows = {nullptr, 0, 0, SCREEN_H - 1};

void zbuffer_written_whole() { zbuffer_rows.buffer = nullptr; }

void clear_zbuffer() {
  // Every byte 0xFF makes every entry a NaN, which no depth compares as
  // nearer or equal to, so the first pixel drawn on an entry always passes.
  int32_t bytes = zbuffer_bytes;
  if (bytes > PAGE_BYTES * 4) bytes = PAGE_BYTES * 4;
  if (bytes <= 0 || zbuffer == nullptr) return;
  // The same bytes as a clear of all of them: the rows outside the ones
  // drawn since the last clear of this buffer and size still hold 0xFF.
  constexpr int32_t ROW_BYTES = SCREEN_W * 4;
  int32_t from = 0;
  int32_t to = bytes;
  const ZbufferRows& rows = zbuffer_rows;
  if (rows.buffer == zbuffer && rows.bytes == bytes) {
    if (rows.first > rows.last) return;
    from = std::min(rows.first * ROW_BYTES, bytes);
    to = std::min((rows.last + 1) * ROW_BYTES, bytes);
  }
  std::memset(reinterpret_cast<uint8_t*>(zbuffer) + from, 0xFF, static_cast<size_t>(to - from));
  zbuffer_rows = ZbufferRows{zbuffer, bytes, SCREEN_H, -1};
}

AngleCache angle_cache[6];

void fill_angle_cache(AngleCache* cache, float angle, uint32_t bits) {
  cache->bits = bits;
  cache->valid = true;
  cache->c = std::cos(static_cast<double>(angle));
  cache->s = std::sin(static_cast<double>(angle));
}

namespace {

double dot(Vec3 a, Vec3 b) { return vec_dot(a, b); }

// Divides by the length, itself stored as a float first.
Vec3 normalised(Vec3 a) {
  const float len = static_cast<float>(std::sqrt(dot(a, a)));
  return Vec3{static_cast<float>(a.x / static_cast<double>(len)),
              static_cast<float>(a.y / static_cast<double>(len)),
              static_cast<float>(a.z / static_cast<double>(len))};
}

Vec3 cross(Vec3 a, Vec3 b) {
  return Vec3{static_cast<float>(static_cast<double>(a.y) * b.z - static_cast<double>(a.z) * b.y),
              static_cast<float>(static_cast<double>(a.z) * b.x - static_cast<double>(a.x) * b.z),
              static_cast<float>(static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x)};
}

}  // namespace

CameraBasis camera_from_frame(const CameraFrame* frame) {
  const Vec3 d{frame->tx - frame->px, frame->ty - frame->py, frame->tz - frame->pz};
  const Vec3 f = normalised(d);
  // The up hint comes from the angle 3.14, not pi, so it leans a little
  // towards +x and the picture is turned by a hair.
  const Vec3 up{static_cast<float>(std::sin(3.14)), static_cast<float>(-std::cos(3.14)), 0.0f};
  const Vec3 r = normalised(cross(up, f));
  const Vec3 w = normalised(cross(r, f));
  const Vec3 pos{frame->px, frame->py, frame->pz};
  CameraBasis basis;
  basis.f = f;
  basis.r = r;
  basis.w = w;
  basis.Q = static_cast<float>(-dot(f, pos));
  basis.R = static_cast<float>(-dot(r, pos));
  basis.S = static_cast<float>(-dot(w, pos));
  return basis;
}

float advance_angle(float a, float step) {
  const double sum = static_cast<double>(a) + step;
  float next = static_cast<float>(sum);
  // The wrap compares the unrounded sum with 6.28, then adds the float
  // nearest to -6.28, so the angle drifts a little on every turn.
  if (sum >= 6.28) next = static_cast<float>(static_cast<double>(next) + -6.2800002f);
  return next;
}

}  // namespace vexil
