// Tests of the 3D pipeline: focal constants, rotations, camera, projections, shading, culling, angles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "common/buffers.h"
#include "common/numeric.h"
#include "render/pipeline.h"

namespace vexil {
namespace {

constexpr double HALF_PI = 1.5707963267948966;

// Exact comparison works for focal_x because 904.34375 is 904 + 11/32, which a float holds
// exactly; the focal_y literal has to be rounded to float first.
TEST(RenderPipeline, FocalConstantsAreTheNegativeFloats) {
  compute_focal_constants();
  EXPECT_EQ(focal_x, -904.34375f);
  EXPECT_EQ(focal_y, static_cast<float>(-689.2864379882812));
  EXPECT_NEAR(focal_y, -689.28644, 1e-4);
}

// Reads the globals without setting them, so any test that moves the rectangle must put it back.
// Right and bottom are one past the last column and row.
TEST(RenderPipeline, ClipRectangleStartsAsThePage) {
  EXPECT_EQ(clip_left, 0);
  EXPECT_EQ(clip_right, 320);
  EXPECT_EQ(clip_top, 0);
  EXPECT_EQ(clip_bottom, 200);
}

// Points the global z-buffer at a local vector with 16 spare floats behind the page, which show
// whether the clear runs past its byte count. The globals must be restored before the vector goes
// away.
TEST(RenderPipeline, ClearZbufferFillsTheGivenBytesWithNaN) {
  std::vector<float> zb(64000 + 16, 5.0f);
  float* saved = zbuffer;
  const int32_t saved_bytes = zbuffer_bytes;
  zbuffer = zb.data();
  zbuffer_bytes = 256000;
  zbuffer_written_whole();
  clear_zbuffer();
  for (int i = 0; i < 64000; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &zb[i], 4);
    // NaN never equals itself, so the bits are checked instead: every byte is 0xFF.
    ASSERT_EQ(bits, 0xFFFFFFFFu) << i;
  }
  for (int i = 64000; i < 64016; ++i) EXPECT_EQ(zb[i], 5.0f);
  // Only the first zbuffer_bytes bytes.
  std::fill(zb.begin(), zb.end(), 5.0f);
  zbuffer_written_whole();
  // 40 bytes are 10 floats, so index 9 is the last one cleared and index 10 must keep its 5.
  zbuffer_bytes = 40;
  clear_zbuffer();
  EXPECT_TRUE(std::isnan(zb[9]));
  EXPECT_EQ(zb[10], 5.0f);
  zbuffer = saved;
  zbuffer_bytes = saved_bytes;
  zbuffer_written_whole();
}

// One turn and its result. The angles are in the order the function applies them: a, b, c turn
// about z, y, x for rotate_zyx, but about y, z, x for rotate_yzx.
struct RotationCase {
  const char* name;
  bool zyx;  // rotate_zyx(p, a, b, c) or rotate_yzx(p, a, b, c)
  Vec3 p;
  double a, b, c;
  Vec3 expected;
};

TEST(RenderPipeline, RotationsFollowTheSignTableAndOrder) {
  const RotationCase cases[] = {
      {"z turns +x to +y", true, {1, 0, 0}, HALF_PI, 0, 0, {0, 1, 0}},
      {"z turns +y to -x", true, {0, 1, 0}, HALF_PI, 0, 0, {-1, 0, 0}},
      {"y turns +x to -z", true, {1, 0, 0}, 0, HALF_PI, 0, {0, 0, -1}},
      {"y turns +z to +x", true, {0, 0, 1}, 0, HALF_PI, 0, {1, 0, 0}},
      {"x turns +y to +z", true, {0, 1, 0}, 0, 0, HALF_PI, {0, 0, 1}},
      {"x turns +z to -y", true, {0, 0, 1}, 0, 0, HALF_PI, {0, -1, 0}},
      // z first, then y: +x -> +y, which y leaves alone.
      {"zyx order", true, {1, 0, 0}, HALF_PI, HALF_PI, 0, {0, 1, 0}},
      // y first, then z: +x -> -z, which z leaves alone.
      {"yzx order", false, {1, 0, 0}, HALF_PI, HALF_PI, 0, {0, 0, -1}},
      {"yzx then x", false, {0, 1, 0}, 0, HALF_PI, HALF_PI, {-1, 0, 0}},
  };
  for (const RotationCase& t : cases) {
    const float a = static_cast<float>(t.a), b = static_cast<float>(t.b),
                c = static_cast<float>(t.c);
    const Vec3 r = t.zyx ? rotate_zyx(t.p, a, b, c) : rotate_yzx(t.p, a, b, c);
    // A float cannot hold a quarter turn exactly, so its cosine is a tiny non-zero number; hence a
    // tolerance instead of equality.
    EXPECT_NEAR(r.x, t.expected.x, 1e-6) << t.name;
    EXPECT_NEAR(r.y, t.expected.y, 1e-6) << t.name;
    EXPECT_NEAR(r.z, t.expected.z, 1e-6) << t.name;
  }
}

TEST(RenderPipeline, RotationStoresEachStepAsFloat) {
  // The sign table step by step, in double, each new coordinate stored as
  // a float; the same angles again and then others must agree every time.
  const float angles[][3] = {{0.3f, 0.5f, 0.7f}, {0.3f, 0.5f, 0.7f}, {6.2f, -1.0f, 2.5f},
                             {0.3f, 0.5f, 0.7f}};
  for (const auto& a : angles) {
    const Vec3 p{1.5f, -2.25f, 3.0f};
    float x = p.x, y = p.y, z = p.z, t;
    // The new coordinate waits in t because the next line still needs the old x. Each angle is
    // widened to double before sin and cos, and the result is rounded once, on the store; the
    // exact comparisons below depend on that rounding.
    t = static_cast<float>(x * std::cos(double{a[0]}) - y * std::sin(double{a[0]}));
    y = static_cast<float>(x * std::sin(double{a[0]}) + y * std::cos(double{a[0]}));
    x = t;
    t = static_cast<float>(x * std::cos(double{a[1]}) + z * std::sin(double{a[1]}));
    z = static_cast<float>(-x * std::sin(double{a[1]}) + z * std::cos(double{a[1]}));
    x = t;
    t = static_cast<float>(y * std::cos(double{a[2]}) - z * std::sin(double{a[2]}));
    z = static_cast<float>(y * std::sin(double{a[2]}) + z * std::cos(double{a[2]}));
    y = t;
    // The order is z, y, x, each turn working on the rounded output of the one before.
    const Vec3 r = rotate_zyx(p, a[0], a[1], a[2]);
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.z, z);
    // Interleaved with the other order, as scenes turn positions and normals.
    const Vec3 n = rotate_yzx(p, a[1], a[0], a[2]);
    const Vec3 again = rotate_zyx(p, a[0], a[1], a[2]);
    EXPECT_EQ(again.x, x);
    // Both calls give each axis the same angle, as the first two arguments are swapped along with
    // the order. Only the order of the turns can make the results differ.
    EXPECT_NE(n.x, r.x);
  }
}

// Builds a camera frame from an eye position (p) and the point it looks at (t); every other field
// is zero.
CameraFrame frame_at(float px, float py, float pz, float tx, float ty, float tz) {
  CameraFrame f{};
  f.px = px;
  f.py = py;
  f.pz = pz;
  f.tx = tx;
  f.ty = ty;
  f.tz = tz;
  return f;
}

TEST(RenderPipeline, CameraLookingAtTheOriginFromMinusZ) {
  // The screen positions expected below rest on focal_x and focal_y, so these are computed first
  // and the test does not depend on another one having run.
  compute_focal_constants();
  const CameraFrame frame = frame_at(0, 0, -10, 0, 0, 0);
  const CameraBasis b = camera_from_frame(&frame);
  EXPECT_EQ(b.f.x, 0.0f);
  EXPECT_EQ(b.f.y, 0.0f);
  EXPECT_EQ(b.f.z, 1.0f);
  // The up hint of angle 3.14 leans the right and up vectors by sin 3.14.
  const float lean = static_cast<float>(std::sin(3.14));
  EXPECT_NEAR(b.r.x, 0.9999987, 1e-7);
  EXPECT_NEAR(b.r.y, -lean, 1e-9);
  EXPECT_EQ(b.r.z, 0.0f);
  EXPECT_NEAR(b.w.x, -lean, 1e-9);
  EXPECT_NEAR(b.w.y, -0.9999987, 1e-7);
  EXPECT_EQ(b.w.z, 0.0f);
  EXPECT_EQ(b.Q, 10.0f);
  EXPECT_EQ(b.R, 0.0f);
  EXPECT_EQ(b.S, 0.0f);

  // With every point 10 units ahead, +x moves sx by 904.34 / 10 = 90.43 to the left, 160 to 69.57,
  // and +y moves sy by 689.29 / 10 = 68.93 up, 100 to 31.07. The small shifts, such as 160.144,
  // come from the lean: 904.34 * 0.00159 / 10 = 0.144.
  struct {
    Vec3 p;
    double sx, sy, tolerance;
  } cases[] = {
      {{0, 0, 0}, 160.0, 100.0, 0.0},
      {{0, 1, 0}, 160.144, 31.07, 0.01},
      {{1, 0, 0}, 69.57, 99.89, 0.01},
  };
  for (const auto& t : cases) {
    Vertex v{};
    project_lookat(&b, t.p, 160.0f, 100.0f, &v);
    // Depth is the distance along the view direction, not the straight line to the eye: all three
    // points lie in the plane z = 0 and share the value 10.
    EXPECT_EQ(v.depth, 10.0f);
    EXPECT_NEAR(v.sx, t.sx, t.tolerance);
    EXPECT_NEAR(v.sy, t.sy, t.tolerance);
  }
  // A point with larger world y lands higher on the screen; +x lands left.
  Vertex up{}, right{};
  project_lookat(&b, Vec3{0, 1, 0}, 160.0f, 100.0f, &up);
  project_lookat(&b, Vec3{1, 0, 0}, 160.0f, 100.0f, &right);
  EXPECT_LT(up.sy, 100.0f);
  EXPECT_LT(right.sx, 160.0f);
}

// The expected position is centre + coordinate * D / (z + D). For x 64, z 128 and D 128 that is
// 160 + 64 * 128 / 256 = 192. Here larger y lands lower on the screen, the opposite of
// project_lookat, and the stored depth is z without D added.
TEST(RenderPipeline, ProjectSimpleDividesByDepthPlusDistance) {
  struct {
    Vec3 p;
    float D, cx, cy;
    float sx, sy, depth;
  } cases[] = {
      {{64, 0, 0}, 128, 160, 100, 160 + 64, 100, 0},
      {{64, 0, 128}, 128, 160, 100, 160 + 32, 100, 128},
      {{0, 64, 128}, 128, 50, 20, 50, 20 + 32, 128},
      {{-30, 10, -28}, 256, 160, 100, 160 - 30 * 256.0f / 228, 100 + 10 * 256.0f / 228, -28},
  };
  for (const auto& t : cases) {
    Vertex v{};
    project_simple(t.p, t.D, t.cx, t.cy, &v);
    EXPECT_FLOAT_EQ(v.sx, t.sx);
    EXPECT_FLOAT_EQ(v.sy, t.sy);
    EXPECT_EQ(v.depth, t.depth);
  }
}

// Each coordinate is component * 128 + 127, so 0.5 gives 191 and 0.25 gives 159. A component of -1
// gives -1: the result is not held at 0, so a reader of ex and ey must allow for it.
TEST(RenderPipeline, EnvCoordsScaleAndCentreTheNormal) {
  struct {
    Vec3 n;
    float ex, ey;
  } cases[] = {{{1, 0, 0}, 255, 127}, {{-1, 0, 0}, -1, 127}, {{0, -1, 0}, 127, -1},
               {{0.5f, 0.25f, 0}, 191, 159}};
  for (const auto& t : cases) {
    Vertex v{};
    env_coords(t.n, 128.0f, 127.0f, &v);
    EXPECT_EQ(v.ex, t.ex);
    EXPECT_EQ(v.ey, t.ey);
  }
}

// The shade is (dot + 1) * K cut to an integer, then to 8 bits. Facing the light gives 2K, side-on
// K, and facing away 0. With K = 200 the full 400 wraps to 144, so a K above 127 can turn the
// brightest faces dark.
TEST(RenderPipeline, VertexShadeIsTheLowByteOfTheScaledDot) {
  struct {
    Vec3 n, l;
    float K;
    int32_t expected;
  } cases[] = {
      {{1, 0, 0}, {1, 0, 0}, 31, 62},    {{1, 0, 0}, {1, 0, 0}, 63, 126},
      {{1, 0, 0}, {1, 0, 0}, 90, 180},   {{1, 0, 0}, {-1, 0, 0}, 31, 0},
      {{1, 0, 0}, {-1, 0, 0}, 90, 0},    {{1, 0, 0}, {0, 1, 0}, 31, 31},
      {{1, 0, 0}, {0, 1, 0}, 63, 63},    {{1, 0, 0}, {0, 1, 0}, 90, 90},
      {{0, 0, 1}, {0, 0, 1}, 200, 400 & 0xFF},  // wraps to its low 8 bits
      {{0.6f, 0, 0.8f}, {0, 0, 0.5f}, 90, 126},  // (0.4 + 1) * 90 = 126.000003
  };
  for (const auto& t : cases) {
    Vertex v{};
    v.nx = t.n.x;
    v.ny = t.n.y;
    v.nz = t.n.z;
    Light light{};
    light.dx = t.l.x;
    light.dy = t.l.y;
    light.dz = t.l.z;
    EXPECT_EQ(vertex_shade(&v, &light, t.K), t.expected);
    // The shade is stored in the vertex as well as returned, and both must agree.
    EXPECT_EQ(v.shade, t.expected);
  }
}

// Only the screen position is set, as the facing tests below depend on nothing else.
Vertex at(float sx, float sy) {
  Vertex v{};
  v.sx = sx;
  v.sy = sy;
  return v;
}

// A negative orientation faces the viewer in sense 1, a positive one in sense -1. Zero faces
// neither way, so triangles collapsed to a line or a point are rejected in both senses.
TEST(RenderPipeline, FacesViewerInBothSenses) {
  struct {
    Vertex a, b, c;
    bool usual, mirrored;
  } cases[] = {
      {at(0, 0), at(10, 0), at(0, 10), false, true},   // Y = +100
      {at(0, 0), at(0, 10), at(10, 0), true, false},   // Y = -100
      {at(0, 0), at(1, 1), at(2, 2), false, false},    // collinear
      {at(5, 5), at(5, 5), at(5, 5), false, false},    // one point
      {at(0, 7), at(100, 7), at(-3, 7), false, false}, // one row
  };
  for (const auto& t : cases) {
    EXPECT_EQ(faces_viewer(&t.a, &t.b, &t.c, 1), t.usual);
    EXPECT_EQ(faces_viewer(&t.a, &t.b, &t.c, -1), t.mirrored);
  }
  const Vertex a = at(0, 0), b = at(10, 0), c = at(0, 10);
  // The value is the cross product of two edges, 10 * 10 - 0 * 0 = 100, which is twice the
  // triangle's area of 50.
  EXPECT_EQ(face_orientation(&a, &b, &c), 100.0f);
}

TEST(RenderPipeline, AdvanceAngleWrapsAt628) {
  // 6.25 + 0.06 = 6.31 passes 6.28, and the remainder 0.03 is kept; the angle does not restart at
  // 0.
  EXPECT_NEAR(advance_angle(6.25f, 0.06f), 0.03, 1e-5);
  const float a = advance_angle(6.20f, 0.06f);
  // 6.26 is still below the limit and stays. The next step reaches 6.32 and wraps to 0.04.
  EXPECT_NEAR(a, 6.26, 1e-5);
  EXPECT_NEAR(advance_angle(a, 0.06f), 0.04, 1e-5);
  EXPECT_FLOAT_EQ(advance_angle(1.0f, 0.05f), 1.05f);
  // The wrap subtracts the float nearest 6.28, not 6.28 itself.
  EXPECT_EQ(advance_angle(6.3f, 0.0f), 6.3f - 6.2800002f);
  // Subtracting the double 6.28 and rounding afterwards gives a different float, which shows that
  // the check above can tell the two apart.
  EXPECT_NE(advance_angle(6.3f, 0.0f), static_cast<float>(6.3f - 6.28));

  // The compare is made on the unrounded sum: this one rounds to a float
  // above 6.28 but is below it, so it does not wrap.
  const float below = std::nextafter(6.28f, 0.0f);
  const float step = 2.5e-7f;
  const double sum = static_cast<double>(below) + step;
  // These two asserts confirm the premise: the sum is under 6.28 in double but not once rounded to
  // float. If either failed, the final check would prove nothing about where the compare is made.
  ASSERT_LT(sum, 6.28);
  ASSERT_GE(static_cast<float>(sum), 6.28);
  EXPECT_EQ(advance_angle(below, step), static_cast<float>(sum));
}

// The vertex conversion takes its short cut only where the plain one gives
// the same int: at and past both ends of the int range, for infinities and
// NaN, it says what trunc_to_int says.
TEST(RenderPipeline, VertexIntTruncatesAsTheSaturatingConversion) {
  const double inf = std::numeric_limits<double>::infinity();
  // The values sit on both sides of each int limit. -2147483648.5 is past the lower limit, yet
  // truncates to a valid INT32_MIN.
  const double doubles[] = {0.0,           -0.0,          0.99,          -0.99,
                            127.5,         -1.5,          2147483647.0,  2147483647.5,
                            2147483648.0,  2147483649.0,  -2147483648.0, -2147483648.5,
                            -2147483649.0, 1e300,         -1e300,        inf,
                            -inf,          std::nan(""),  4.9e-324,      -2147483647.9};
  for (double d : doubles) EXPECT_EQ(vertex_int(d), trunc_to_int(d)) << d;
  // Floats are sparse here: 2147483520 is the last one below 2^31, and -2147483904 is the first
  // one below -2^31.
  const float floats[] = {0.0f,          -0.0f,         0.5f,           -0.5f,
                          255.99f,       -1.01f,        2147483520.0f,  2147483648.0f,
                          -2147483648.0f, -2147483904.0f, 4294967296.0f, 3.4e38f,
                          -3.4e38f,      static_cast<float>(inf), static_cast<float>(-inf),
                          std::nanf(""), 1e-45f,        -2147483520.0f};
  for (float f : floats) EXPECT_EQ(vertex_int(f), trunc_to_int(f)) << f;
  // Fixed answers, since the loops above would also pass if both conversions were wrong in the
  // same way. Too large or too small sticks at the nearest limit, and NaN becomes 0.
  EXPECT_EQ(vertex_int(2147483648.0f), INT32_MAX);
  EXPECT_EQ(vertex_int(-2147483904.0f), INT32_MIN);
  EXPECT_EQ(vertex_int(std::nanf("")), 0);
  // Truncation goes towards zero; rounding down would give -2.
  EXPECT_EQ(vertex_int(-1.5), -1);
}

}  // namespace
}  // namespace vexil
