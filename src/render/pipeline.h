// The per-frame 3D pipeline: rotation, look-at camera, projection, shading.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/numeric.h"
#include "common/records.h"
#include "render/zbuffer_rows.h"

namespace vexil {

// a . b, the products and sums in double.
inline double vec_dot(Vec3 a, Vec3 b) {
  return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
         static_cast<double>(a.z) * b.z;
}

// Projection constants, set once at start-up: both negative.
extern float focal_x;  // -904.34375
extern float focal_y;  // -689.28644
void compute_focal_constants();

// The clip rectangle of the fillers: 0, 320, 0, 200 at program start.
extern int32_t clip_left;
extern int32_t clip_right;
extern int32_t clip_top;
extern int32_t clip_bottom;

// Fills the first zbuffer_bytes bytes of zbuffer with 0xFF (a NaN per entry).
// It writes only the rows zbuffer_rows holds as drawn: the rest are 0xFF already.
void clear_zbuffer();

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
extern AngleCache angle_cache[6];
// Takes cos and sin of the angle in double into the cache.
void fill_angle_cache(AngleCache* cache, float angle, uint32_t bits);

inline void cached_cos_sin(AngleCache* cache, float angle, double* c, double* s) {
  uint32_t bits;
  std::memcpy(&bits, &angle, 4);
  if (!cache->valid || cache->bits != bits) fill_angle_cache(cache, angle, bits);
  *c = cache->c;
  *s = cache->s;
}

// One rotation step of the sign table: (a, b) -> (a c - b s, a s + b c),
// in double, each new coordinate stored as a float. About y the pair is
// (z, x), which gives (x c + z s, -x s + z c) for (x, z).
inline void rotate_pair(float* a, float* b, float angle, AngleCache* cache) {
  double c, s;
  cached_cos_sin(cache, angle, &c, &s);
  const double a0 = *a;
  const double b0 = *b;
  *a = static_cast<float>(a0 * c - b0 * s);
  *b = static_cast<float>(a0 * s + b0 * c);
}

// Rotate about z, then y, then x (positions and the light).
inline Vec3 rotate_zyx(Vec3 p, float az, float ay, float ax) {
  rotate_pair(&p.x, &p.y, az, &angle_cache[0]);
  rotate_pair(&p.z, &p.x, ay, &angle_cache[1]);
  rotate_pair(&p.y, &p.z, ax, &angle_cache[2]);
  return p;
}
// Rotate about y, then z, then x (normals for environment mapping).
inline Vec3 rotate_yzx(Vec3 p, float ay, float az, float ax) {
  rotate_pair(&p.z, &p.x, ay, &angle_cache[3]);
  rotate_pair(&p.x, &p.y, az, &angle_cache[4]);
  rotate_pair(&p.y, &p.z, ax, &angle_cache[5]);
  return p;
}

CameraBasis camera_from_frame(const CameraFrame* frame);

// The operations below run for every vertex and face of every frame; they
// are defined here so that the scenes' loops take them in line.

// trunc_to_int for the values of a frame's vertices, which nearly always lie
// well inside the int range: those convert directly, the rest (and NaN) as
// trunc_to_int says.
inline int32_t vertex_int(float v) {
  if (std::fabs(v) < 2147483648.0f) return static_cast<int32_t>(v);
  return trunc_to_int(v);
}
inline int32_t vertex_int(double v) {
  if (std::fabs(v) < 2147483648.0) return static_cast<int32_t>(v);
  return trunc_to_int(v);
}

// Scripted camera: writes v->sx, v->sy, v->depth.
inline void project_lookat(const CameraBasis* basis, Vec3 p, float cx, float cy, Vertex* v) {
  const float depth = static_cast<float>(vec_dot(basis->f, p) + basis->Q);
  const float a = static_cast<float>(vec_dot(basis->r, p) + basis->R);
  const float b = static_cast<float>(vec_dot(basis->w, p) + basis->S);
  // The horizontal quotient is stored before the centre is added; the
  // vertical one is subtracted from the centre unrounded.
  const float qx = static_cast<float>(static_cast<double>(a) * focal_x / depth);
  v->sx = static_cast<float>(static_cast<double>(qx) + cx);
  v->sy = static_cast<float>(cy - static_cast<double>(b) * focal_y / depth);
  v->depth = depth;
}

// Fixed camera looking along +z from distance D: writes v->sx, v->sy, v->depth.
// The quotient is rounded to float before the centre is added.
inline void project_simple(Vec3 p, float D, float cx, float cy, Vertex* v) {
  const float q = static_cast<float>(static_cast<double>(p.z) + D);
  const float qx = static_cast<float>(static_cast<double>(p.x) * D / q);
  const float qy = static_cast<float>(static_cast<double>(p.y) * D / q);
  v->sx = static_cast<float>(static_cast<double>(qx) + cx);
  v->sy = static_cast<float>(static_cast<double>(qy) + cy);
  v->depth = p.z;
}

// Environment-map coordinates of a rotated unit normal: writes v->ex, v->ey.
inline void env_coords(Vec3 n, float K, float C, Vertex* v) {
  v->ex = static_cast<float>(static_cast<double>(n.x) * K + C);
  v->ey = static_cast<float>(static_cast<double>(n.y) * K + C);
}

// Shade of a vertex under the light's current direction: the low 8 bits of
// trunc((n.l + 1) * K), stored in v->shade and returned.
inline int32_t vertex_shade(Vertex* v, const Light* light, float K) {
  const float s = static_cast<float>(static_cast<double>(v->nx) * light->dx +
                                     static_cast<double>(v->ny) * light->dy +
                                     static_cast<double>(v->nz) * light->dz);
  // Only the low byte is kept, so a value of 256 or more wraps round.
  const int32_t full = trunc_to_int((static_cast<double>(s) + 1.0) * K);
  v->shade = full & 0xFF;
  return v->shade;
}

// Screen-space orientation of a face. sense +1: visible when Y < 0 (the usual
// sense); sense -1: visible when Y > 0 (scripted cameras, which mirror).
// Collinear corners (Y = 0) are never visible.
inline float face_orientation(const Vertex* a, const Vertex* b, const Vertex* c) {
  const float bx = b->sx - a->sx;
  const float by = b->sy - a->sy;
  const float cx = c->sx - a->sx;
  const float cy = c->sy - a->sy;
  return static_cast<float>(static_cast<double>(bx) * cy - static_cast<double>(by) * cx);
}
inline bool faces_viewer(const Vertex* a, const Vertex* b, const Vertex* c, int sense) {
  const float y = face_orientation(a, b, c);
  return sense < 0 ? y > 0.0f : y < 0.0f;
}

// a + step, wrapped by the float -6.2800002 once the sum reaches 6.28.
float advance_angle(float a, float step);

}  // namespace vexil
