// The per-frame 3D pipeline: z-buffer clear, rotations, look-at camera, projections, shading.
#include "render/pipeline.h"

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

void clear_zbuffer() {
  // Every byte 0xFF makes every entry a NaN, which no depth compares as
  // nearer or equal to, so the first pixel drawn on an entry always passes.
  int32_t bytes = zbuffer_bytes;
  if (bytes > PAGE_BYTES * 4) bytes = PAGE_BYTES * 4;
  if (bytes <= 0 || zbuffer == nullptr) return;
  std::memset(zbuffer, 0xFF, static_cast<size_t>(bytes));
}

namespace {

// Cosine and sine of the angle last used in one place of a rotation: a
// scene turns every vertex of an object by the same angles, so each place
// keeps its last pair instead of taking both again per vertex. Places 0-2
// are the steps of rotate_zyx, 3-5 those of rotate_yzx, so that a scene
// turning positions and normals by different angles keeps both.
struct AngleCache {
  uint32_t bits;
  bool valid;
  double c, s;
};
AngleCache angle_cache[6];

void cos_sin(AngleCache* cache, float angle, double* c, double* s) {
  uint32_t bits;
  std::memcpy(&bits, &angle, 4);
  if (!cache->valid || cache->bits != bits) {
    cache->bits = bits;
    cache->valid = true;
    cache->c = std::cos(static_cast<double>(angle));
    cache->s = std::sin(static_cast<double>(angle));
  }
  *c = cache->c;
  *s = cache->s;
}

// One rotation step of the sign table: (a, b) -> (a c - b s, a s + b c),
// in double, each new coordinate stored as a float.
void rotate_pair(float* a, float* b, float angle, AngleCache* cache) {
  double c, s;
  cos_sin(cache, angle, &c, &s);
  const double a0 = *a;
  const double b0 = *b;
  *a = static_cast<float>(a0 * c - b0 * s);
  *b = static_cast<float>(a0 * s + b0 * c);
}

// About y the pair is (x, z) with the other sign: (x c + z s, -x s + z c),
// which is rotate_pair on (z, x).
// `place` picks the step's cache.
void rotate_y(Vec3* p, float angle, int place) {
  rotate_pair(&p->z, &p->x, angle, &angle_cache[place]);
}
void rotate_z(Vec3* p, float angle, int place) {
  rotate_pair(&p->x, &p->y, angle, &angle_cache[place]);
}
void rotate_x(Vec3* p, float angle, int place) {
  rotate_pair(&p->y, &p->z, angle, &angle_cache[place]);
}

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

Vec3 rotate_zyx(Vec3 p, float az, float ay, float ax) {
  rotate_z(&p, az, 0);
  rotate_y(&p, ay, 1);
  rotate_x(&p, ax, 2);
  return p;
}

Vec3 rotate_yzx(Vec3 p, float ay, float az, float ax) {
  rotate_y(&p, ay, 3);
  rotate_z(&p, az, 4);
  rotate_x(&p, ax, 5);
  return p;
}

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
