// The pack's meshes and camera flights: one shape routine per file, one table, and the obj export.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "assets/commands.h"
#include "assets/mesh.h"
#include "assets/mesh_pack.h"
#include "assets/mesh_shapes.h"

namespace vexil::tools {

namespace {

constexpr double TAU = 6.283185307179586;

// Positions are designed in the show's axes and units, that is as the scenes
// see them after the loader's transform. The scripted-camera scenes (opening,
// prince, radio) have y up; the fixed-camera scenes project y downwards, so
// their shapes are built y up and turned over with `y_down`.
void y_down(MeshObject* o) {
  mesh_warp(o, [](MeshPoint p) { return MeshPoint{p.x, -p.y, p.z}; });
  mesh_orient_outward(o);
}

// Normals come from the loader as unit vectors from the object's origin, and
// most scenes turn objects about that origin: every shape that turns or is
// shaded is centred on it.

// Scenes whose visibility test keeps faces of the other orientation (the
// prince and radio flights and the house) get their faces reversed.
void inward(std::vector<MeshObject>* objects) {
  for (MeshObject& o : *objects) mesh_flip(&o);
}

double smooth_noise(MeshPoint p, double f) {
  return std::sin(f * p.x + 1.7 * std::sin(0.5 * f * p.z)) * std::sin(1.3 * f * p.y + 0.7) +
         0.5 * std::sin(2.1 * f * p.z + std::cos(1.1 * f * p.x));
}

// Opening: a gyroscope of a core and two rings that turn about the origin,
// a still ring around them (shaded with the colours 0..126), a textured box
// under them, and two objects the scene never draws (the seventh one is the
// one the loader jitters).
void make_vexil00(std::vector<MeshObject>* objects, MeshPoint* light) {
  MeshObject core = mesh_icosphere(2, 9.0, 128);
  mesh_warp(&core, [](MeshPoint p) {
    double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    double k = 1.0 + 0.12 * smooth_noise({p.x / r, p.y / r, p.z / r}, 4.0);
    return MeshPoint{p.x * k, p.y * k, p.z * k};
  });
  MeshObject ring1 = mesh_torus(19.0, 2.2, 32, 6, 128);
  MeshObject ring2 = mesh_torus(29.0, 2.2, 40, 6, 128);
  mesh_warp(&ring2, [](MeshPoint p) { return MeshPoint{p.x, p.z, -p.y}; });  // stands upright
  mesh_orient_outward(&ring2);
  MeshObject halo = mesh_torus(44.0, 3.0, 40, 6, 128);
  mesh_warp(&halo, [](MeshPoint p) { return MeshPoint{p.x, p.y * 0.6 - 6.0, p.z}; });
  MeshObject box = mesh_box({-12, -52, -12}, {12, -36, 12}, 2, 128);
  MeshObject unused = mesh_icosphere(0, 4.0, 128);
  mesh_move(&unused, 0, 80, 0);
  MeshObject jittered = mesh_icosphere(0, 6.0, 128);
  *objects = {core, ring1, ring2, halo, box, unused, jittered};
  *light = {-120, 160, -200};
}

// Star: a five-pointed star with ridged arms, raised in the middle on both
// faces, tips 45 units out: at a distance of 128 its nearest tip stays on
// the screen about column 274. Each facet is split into a fan of strips so
// that the environment map follows the ridges.
void make_star(std::vector<MeshObject>* objects, MeshPoint* light) {
  const double outer = 45.0, inner = 19.0, crest = 15.0;
  const int strips = 6;
  MeshObject star;
  std::vector<MeshPoint> rim;
  for (int i = 0; i < 10; ++i) {
    double a = TAU * i / 10 - TAU / 4, r = i % 2 == 0 ? outer : inner;
    rim.push_back({r * std::cos(a), r * std::sin(a), 0});
  }
  for (int side : {-1, 1}) {
    MeshPoint apex = {0, 0, side * crest};
    for (int i = 0; i < 10; ++i) {
      MeshPoint a = rim[i], b = rim[(i + 1) % 10];
      // A grid of triangles over the facet apex, a, b: rows towards the rim.
      int base = static_cast<int>(star.vertices.size());
      for (int r = 0; r <= strips; ++r)
        for (int k = 0; k <= r; ++k) {
          double t = static_cast<double>(r) / strips, f = r ? static_cast<double>(k) / r : 0.0;
          MeshPoint p = {apex.x + t * (a.x + f * (b.x - a.x) - apex.x), apex.y + t * (a.y + f * (b.y - a.y) - apex.y),
                         apex.z * (1 - t)};
          star.vertices.push_back({p.x, p.y, p.z, 255.0 * (0.5 + p.x / (2 * outer)) * 0.999, 255.0 * (0.5 + p.y / (2 * outer)) * 0.999});
        }
      auto at = [base](int r, int k) { return base + r * (r + 1) / 2 + k; };
      for (int r = 0; r < strips; ++r)
        for (int k = 0; k <= r; ++k) {
          star.faces.push_back({at(r, k), at(r + 1, k), at(r + 1, k + 1)});
          if (k < r) star.faces.push_back({at(r, k), at(r + 1, k + 1), at(r, k + 1)});
        }
    }
  }
  // One side of the fans is wound the other way: turn each face out from
  // the middle plane.
  for (MeshTri& f : star.faces) {
    const MeshVertex &a = star.vertices[f.a], &b = star.vertices[f.b], &c = star.vertices[f.c];
    double nz = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    double mid = a.z + b.z + c.z;
    if ((nz > 0) != (mid > 0)) std::swap(f.b, f.c);
  }
  *objects = {star};
  *light = {0, 0, -100};
}

// Spike: a four-ribbed spindle twisted one and a half turns, 134 units long
// and 66 across its ribs: its tips, turned towards the viewer, just reach
// the left edge of the screen, and its girth fills the left third.
void make_spike(std::vector<MeshObject>* objects, MeshPoint* light) {
  std::vector<MeshPoint> profile;
  const int rows = 28;
  const double half = 67.0;
  for (int i = 0; i <= rows; ++i) {
    double y = -half + 2 * half * i / rows;
    double r = (i == 0 || i == rows) ? 0.0 : 33.0 * std::pow(1.0 - (y / half) * (y / half), 0.6);
    profile.push_back({r, y, 0});
  }
  MeshObject spike = mesh_lathe(profile, 24, 256);
  mesh_warp(&spike, [half](MeshPoint p) {
    double a = std::atan2(p.z, p.x);
    double k = 0.7 + 0.3 * std::cos(4.0 * (a - 1.5 * TAU * (p.y + half) / (2 * half)));
    return MeshPoint{p.x * k, p.y, p.z * k};
  });
  mesh_warp(&spike, [](MeshPoint p) { return MeshPoint{p.y, -p.x, p.z}; });  // lies along x at rest
  y_down(&spike);
  *objects = {spike};
  *light = {0, 0, -100};
}

// Prince: a chess prince on a plinth, centred on the origin, and a ring that
// tumbles about the origin through it (environment-mapped).
void make_prince(std::vector<MeshObject>* objects, MeshPoint* light) {
  MeshObject ring = mesh_torus(40.0, 3.0, 40, 6, 256);
  const std::vector<MeshPoint> profile = {
      {20, -50, 0}, {20, -45, 0}, {16, -42, 0}, {15, -38, 0}, {11, -34, 0}, {9, -20, 0}, {8, -5, 0},
      {7, 10, 0},   {11, 14, 0},  {12, 17, 0},  {8, 20, 0},   {7, 24, 0},   {11, 30, 0}, {12, 36, 0},
      {9, 40, 0},   {5, 42, 0},   {3, 45, 0},   {4, 48, 0},   {0, 50, 0}};
  MeshObject figure = mesh_lathe(profile, 24, 256);
  MeshObject plinth = mesh_box({-30, -62, -30}, {30, -50, 30}, 2, 256);
  *objects = {ring, figure, plinth};
  inward(objects);
  *light = {-150, 200, -250};
}

// Brain: two folded hemispheres split by a deep fissure, the cerebellum
// under their back and the stem below it; 68 units front to back and 49
// across, as large as turning about the vertical axis at the scene's largest
// scale (3.8, seen from 256) leaves on the page. The loader's normals point
// from the origin, so the folds show in the outline as lobes and creases.
void make_brain(std::vector<MeshObject>* objects, MeshPoint* light) {
  objects->clear();
  std::vector<MeshPoint> circle;
  for (int i = 0; i <= 15; ++i) {
    double a = TAU / 2 * i / 15;
    circle.push_back({std::sin(a), -std::cos(a), 0});
  }
  for (int side : {-1, 1}) {
    MeshObject half = mesh_lathe(circle, 30, 256);
    mesh_warp(&half, [side](MeshPoint p) {
      // Ridged folds: the creases run where the noise crosses zero.
      double fold = 1.0 - 2.0 * std::fabs(smooth_noise(p, 4.0) / 1.5);
      double bump = 1.0 + 0.08 * fold + 0.025 * smooth_noise(p, 11.0);
      double x = p.x * 12.0 * bump, y = p.y * 17.0 * bump, z = p.z * 33.0 * bump;
      if (y < -9.0) y = -9.0 + (y + 9.0) * 0.5;                        // flatter underside
      if (x * side < -9.0) x = side * -9.0 + (x + side * 9.0) * 0.3;   // flat face at the fissure
      if (z < -20.0) y -= 0.12 * (z + 20.0);                           // the frontal lobe dips
      return MeshPoint{x + side * 12.5, y + 3.0, z};
    });
    objects->push_back(half);
  }
  // Cerebellum: a ridged bulb under the back of the hemispheres.
  MeshObject small = mesh_icosphere(2, 1.0, 256);
  mesh_warp(&small, [](MeshPoint p) {
    double bump = 1.0 + 0.06 * std::sin(14.0 * p.y + 2.0 * p.x);
    return MeshPoint{p.x * 15.0 * bump, p.y * 6.5 * bump - 10.0, p.z * 9.0 * bump + 21.0};
  });
  // The stem: a tapering column down from under the middle.
  MeshObject stem = mesh_lathe({{0, -22.0, 0}, {4.0, -21.5, 0}, {4.5, -15.0, 0}, {6.0, -9.0, 0}, {0, -7.0, 0}}, 10, 256);
  mesh_move(&stem, 0, 0, 10.0);
  mesh_append(&small, stem);
  objects->push_back(small);
  for (MeshObject& o : *objects) {
    mesh_warp(&o, [](MeshPoint p) { return MeshPoint{p.x * 0.95, p.y * 0.95, p.z * 0.95}; });
    y_down(&o);
  }
  *light = {-100, -120, -200};
}

// Star path: 28 points on a five-petalled loop, no faces; the scene stamps a
// sprite at each and scales the loop by 1.5 .. 3.
void make_starpth(std::vector<MeshObject>* objects, MeshPoint* light) {
  MeshObject path;
  for (int i = 0; i < 28; ++i) {
    double a = TAU * i / 28;
    double r = 23.0 + 4.0 * std::sin(5.0 * a);
    path.vertices.push_back({r * std::cos(a), r * std::sin(a), 4.0 * std::sin(2.0 * a), 0, 0});
  }
  *objects = {path};
  *light = {0, 0, -1};
}

// Glass ball: a textured inner sphere, three bands around it and a cage of
// every other face of a geodesic sphere, the last two seen as translucent.
void make_ball(std::vector<MeshObject>* objects, MeshPoint* light) {
  MeshObject inner = mesh_icosphere(3, 44.0, 256);
  MeshObject bands;
  for (int axis = 0; axis < 3; ++axis) {
    MeshObject band = mesh_torus(49.0, 1.2, 24, 4, 256);
    mesh_warp(&band, [axis](MeshPoint p) {
      MeshPoint q = {p.x, p.y * 3.5, p.z};  // a flat band, 7 units wide
      if (axis == 1) q = {q.y, q.x, q.z};
      if (axis == 2) q = {q.x, q.z, q.y};
      return q;
    });
    mesh_orient_outward(&band);
    mesh_append(&bands, band);
  }
  MeshObject sphere = mesh_icosphere(2, 53.0, 256);
  MeshObject cage;
  cage.vertices = sphere.vertices;
  for (size_t i = 0; i < sphere.faces.size(); ++i)
    if (i % 4 == 3) cage.faces.push_back(sphere.faces[i]);  // the middle triangle of each split face
  *objects = {inner, bands, cage};
  *light = {0, 0, -1};
}

// Texels by position on the front (x, y in the show's axes, y up): a part
// seen from the front shows the rectangle u0..u1, v0..v1 of its texture.
void map_front(MeshObject* o, double x0, double x1, double y0, double y1, double u0, double u1, double v0, double v1) {
  for (MeshVertex& v : o->vertices) {
    double a = std::clamp((v.x - x0) / (x1 - x0), 0.0, 1.0), b = std::clamp((y1 - v.y) / (y1 - y0), 0.0, 1.0);
    v.u = u0 + (u1 - u0) * a;
    v.v = v0 + (v1 - v0) * b;
  }
}

// A straight rod of square section from `from` to `to`, `width` across.
MeshObject mesh_rod(MeshPoint from, MeshPoint to, double width) {
  MeshPoint d = {to.x - from.x, to.y - from.y, to.z - from.z};
  double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  MeshObject rod = mesh_box({-width / 2, 0, -width / 2}, {width / 2, len, width / 2}, 1, 128);
  // Turn the y axis onto d in the x-y plane (the rods lean sideways only).
  double c = d.y / len, s = -d.x / len;
  mesh_warp(&rod, [&](MeshPoint p) {
    return MeshPoint{from.x + p.x * c - p.y * s, from.y + p.x * s + p.y * c, from.z + p.z};
  });
  mesh_orient_outward(&rod);
  return rod;
}

// Radio: a table set in a wooden case (object 1), its front and fittings in
// the grille texture (object 0): the speaker grille, the tuning dial, three
// knobs, the carrying handle and the telescopic aerial; over it, at the
// origin, a knot that spins on its own (object 2). The grille texture holds
// the grille in rows 0-79, the dial scale in rows 80-111 and chrome below.
void make_radio(std::vector<MeshObject>* objects, MeshPoint* light) {
  const double left = -50, right = 50, bottom = -78, top = -34, front = -16, back = 16;
  MeshObject cabinet = mesh_box({left, bottom, front}, {right, top, back}, 3, 128);
  // Feet under the corners.
  for (double x : {-40.0, 34.0}) mesh_append(&cabinet, mesh_box({x, bottom - 4, -10}, {x + 6, bottom + 1, 10}, 1, 128));

  MeshObject fittings;
  MeshObject grille = mesh_box({-45, -73, front - 2}, {4, -39, front + 1}, 3, 128);
  map_front(&grille, -45, 4, -73, -39, 0, 127, 0, 79);
  mesh_append(&fittings, grille);
  MeshObject dial = mesh_box({10, -54, front - 2}, {45, -40, front + 1}, 2, 128);
  map_front(&dial, 10, 45, -54, -40, 0, 127, 80, 111);
  mesh_append(&fittings, dial);
  for (double x : {15.0, 27.5, 40.0}) {
    const double r = x == 27.5 ? 3.5 : 4.5;
    MeshObject knob = mesh_lathe({{r, 0, 0}, {r, 4.5, 0}, {r - 1, 6, 0}, {0, 6, 0}}, 12, 128);
    mesh_warp(&knob, [=](MeshPoint p) { return MeshPoint{p.x + x, p.z - 65.0, front + 1 - p.y}; });
    mesh_orient_outward(&knob);
    map_front(&knob, x - r, x + r, -65 - r, -65 + r, 0, 127, 113, 126);
    mesh_append(&fittings, knob);
  }
  // The handle: a loop whose lower half lies inside the case.
  MeshObject handle = mesh_tube(
      [](double t) {
        double a = TAU * t;
        return MeshPoint{30.0 * std::cos(a), -43.0 + 18.0 * std::sin(a), 0.0};
      },
      [](double) { return 2.2; }, 30, 6, 128);
  map_front(&handle, -32, 32, -64, -22, 0, 127, 113, 126);
  mesh_append(&fittings, handle);
  // The aerial, in two sections, from the back right corner.
  MeshObject aerial = mesh_rod({40, -38, 9}, {51, -8, 9}, 2.6);
  mesh_append(&aerial, mesh_rod({50.2, -10.5, 9}, {60, 16, 9}, 1.6));
  MeshObject tip = mesh_icosphere(1, 2.2, 128);
  mesh_move(&tip, 60.4, 17, 9);
  mesh_append(&aerial, tip);
  map_front(&aerial, 36, 64, -40, 20, 0, 127, 113, 126);
  mesh_append(&fittings, aerial);

  // Spins in every direction about the origin: it stays within 21 units,
  // clear of the handle 22 units down. Where its strands cross they lie 8.5
  // units apart, so a tube 7.4 across leaves a gap, and the hole in the
  // middle stays open.
  MeshObject knot = mesh_torus_knot(2, 3, 12.5, 4.25, 3.7, 64, 6, 128);
  *objects = {fittings, cabinet, knot};
  inward(objects);
  *light = {-100, 150, -200};
}

// Puzzle piece: a square with two tabs and two blanks, 18 units thick.
void make_puzzle(std::vector<MeshObject>* objects, MeshPoint* light) {
  const double h = 40.0, neck = 8.0, radius = 12.6, centre = 14.4;
  const MeshPoint corners[4] = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
  const int tab[4] = {-1, 1, 1, -1};  // bottom and left edges have blanks
  std::vector<MeshPoint> outline;
  for (int e = 0; e < 4; ++e) {
    MeshPoint a = corners[e], b = corners[(e + 1) % 4];
    double tx = (b.x - a.x) / (2 * h), ty = (b.y - a.y) / (2 * h);
    double nx = ty * tab[e], ny = -tx * tab[e];  // outward for a tab, inward for a blank
    auto at = [&](double s, double n) { return MeshPoint{(a.x + b.x) / 2 + tx * s + nx * n, (a.y + b.y) / 2 + ty * s + ny * n, 0}; };
    const double k = std::sqrt(radius * radius - neck * neck);
    outline.push_back(a);
    outline.push_back(at(-neck, 0));
    double from = std::atan2(-k, -neck), span = TAU - 2 * std::atan2(neck, k);
    for (int i = 0; i <= 20; ++i) {
      // Up one side of the neck, round the far side of the knob, down the
      // other; the knob's frame turns over for a blank by itself.
      double ang = from - span * i / 20;
      double s = radius * std::cos(ang), n = centre + radius * std::sin(ang);
      outline.push_back(at(s, n));
    }
    outline.push_back(at(neck, 0));
  }
  MeshObject piece = mesh_extrude(outline, 18.0, 256);
  // The tabs stick out on two sides: centre the piece on its bounding box.
  double lo_x = 1e9, hi_x = -1e9, lo_y = 1e9, hi_y = -1e9;
  for (const MeshVertex& v : piece.vertices) {
    lo_x = std::min(lo_x, v.x);
    hi_x = std::max(hi_x, v.x);
    lo_y = std::min(lo_y, v.y);
    hi_y = std::max(hi_y, v.y);
  }
  mesh_move(&piece, -(lo_x + hi_x) / 2, -(lo_y + hi_y) / 2, 0);
  y_down(&piece);
  *objects = {piece};
  *light = {0, 0, -1};
}

// Split screen: a (2, 3) torus knot 12 units across; the scene scales it by up to 4.
void make_dual(std::vector<MeshObject>* objects, MeshPoint* light) {
  MeshObject knot = mesh_torus_knot(2, 3, 7.0, 3.5, 1.5, 128, 8, 256);
  *objects = {knot};
  *light = {0, 0, -1};
}

// Feedback blob: a lumpy ball whose texture coordinates look at the page
// around the screen centre, so that it shows a shrunken copy of the screen.
void make_amorph(std::vector<MeshObject>* objects, MeshPoint* light) {
  MeshObject blob = mesh_icosphere(2, 1.0, 256);
  mesh_warp(&blob, [](MeshPoint p) {
    double r = 12.5 * (1.0 + 0.18 * smooth_noise(p, 2.3));
    return MeshPoint{p.x * r, p.y * r, p.z * r};
  });
  for (MeshVertex& v : blob.vertices) {
    v.u = std::clamp(160.0 + 7.2 * v.x, 0.0, 319.0);
    v.v = std::clamp(100.0 + 7.2 * v.y, 0.0, 199.0);
  }
  *objects = {blob};
  *light = {0, 0, -1};
}

// House: walls, a roof and a chimney, tumbling in the middle of the screen.
void make_house(std::vector<MeshObject>* objects, MeshPoint* light) {
  MeshObject house = mesh_box({-22, -22, -16}, {22, 8, 16}, 3, 256);
  MeshObject roof = mesh_extrude({{-26, 8, 0}, {26, 8, 0}, {0, 30, 0}}, 38.0, 256);
  MeshObject chimney = mesh_box({10, 14, 4}, {16, 30, 10}, 1, 256);
  mesh_append(&house, roof);
  mesh_append(&house, chimney);
  mesh_move(&house, 0, -4, 0);  // centred on its bounding box
  mesh_warp(&house, [](MeshPoint p) { return MeshPoint{p.x * 1.5, p.y * 1.5, p.z * 1.5}; });
  y_down(&house);
  *objects = {house};
  inward(objects);
  *light = {0, 0, -1};
}

// Whirl: a funnel, a spiral around it and a ring outside, each spinning
// about the vertical axis through the origin (the scene bobs two of them).
void make_whirl(std::vector<MeshObject>* objects, MeshPoint* light) {
  std::vector<MeshPoint> profile;
  for (int i = 0; i <= 12; ++i) {
    double y = -34.0 + 68.0 * i / 12;
    profile.push_back({6.0 + 18.0 * std::pow(std::fabs(y) / 34.0, 1.6), y, 0});
  }
  MeshObject funnel = mesh_lathe(profile, 24, 256);
  MeshObject spiral = mesh_tube(
      [](double t) {
        // Up the spiral and back down a steeper one outside it, closing the loop.
        t -= std::floor(t);
        double a = TAU * 3.0 * t, y = t < 0.8 ? -30.0 + 60.0 * t / 0.8 : 30.0 - 60.0 * (t - 0.8) / 0.2;
        double r = t < 0.8 ? 38.0 : 38.0 + 7.0 * std::sin((t - 0.8) / 0.2 * TAU / 2);
        return MeshPoint{r * std::cos(a), y, r * std::sin(a)};
      },
      [](double) { return 2.5; }, 120, 4, 256);
  MeshObject ring = mesh_torus(54.0, 3.5, 40, 6, 256);
  *objects = {funnel, spiral, ring};
  for (MeshObject& o : *objects) y_down(&o);
  *light = {0, 0, -1};
}

// Flights, in the show's axes (y up); t runs once round the loop.
FlightFrame flight_vexil00(double t) {
  double a = TAU * t;
  double d = 420.0 + 30.0 * std::sin(2 * a);
  return {{d * std::sin(a), 110.0 + 40.0 * std::sin(3 * a), -d * std::cos(a)}, {0, -8, 0}};
}

FlightFrame flight_prince(double t) {
  double a = TAU * t;
  double d = 520.0 + 40.0 * std::sin(2 * a);
  return {{d * std::sin(a), 40.0 + 40.0 * std::sin(a + 1.0), -d * std::cos(a)}, {0, -6, 0}};
}

// The radio's front (grille, dial, knobs) looks down -z: the camera swings
// to and fro before it, 43 degrees each way, a little above the case, and
// never goes round to the back.
FlightFrame flight_radio(double t) {
  double a = 0.75 * std::sin(TAU * t);
  double d = 480.0 + 30.0 * std::sin(2 * TAU * t);
  return {{d * std::sin(a), -22.0 + 26.0 * std::sin(2 * TAU * t + 1.0), -d * std::cos(a)},
          {8.0 * std::sin(a), -46.0 + 4.0 * std::sin(3 * TAU * t), 0}};
}

FlightFrame flight_house(double t) {
  double a = TAU * t;
  return {{200.0 * std::sin(a), 60.0, -200.0 * std::cos(a)}, {0, 0, 0}};
}

std::string join(const char* dir, const char* sub, const char* name) {
  return std::string(dir) + "/" + sub + "/" + name;
}

bool write_file(const std::string& path, const void* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

bool write_mesh_file(const char* dir, const char* name, const void* data, size_t size) {
  std::string path = join(dir, "meshes", name);
  if (write_file(path, data, size)) return true;
  std::fprintf(stderr, "vexil-assets: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

const ModelFile MODEL_FILES[13] = {
    {"vexil00.qvr", {2.5, false, true, 128, 128}, make_vexil00},
    {"spike.qvr", {1.5, false, false, 256, 256}, make_spike},
    {"Star.qvr", {2.5, false, false, 256, 256}, make_star},
    {"prince.qvr", {0, true, true, 256, 256}, make_prince},
    {"brain.qvr", {6.8, false, false, 256, 256}, make_brain},
    {"starpth.qvr", {3.0, false, false, 1, 1}, make_starpth},
    {"3dball.qvr", {2.2, false, false, 256, 256}, make_ball},
    {"radio.qvr", {1.8, false, true, 128, 128}, make_radio},
    {"puzzle.qvr", {0, true, false, 256, 256}, make_puzzle},
    {"dual.qvr", {6.0, false, false, 256, 256}, make_dual},
    {"amorph.qvr", {6.0, false, false, 320, 200}, make_amorph},
    {"house.qvr", {0, true, false, 256, 256}, make_house},
    {"whirl.qvr", {0, true, false, 256, 256}, make_whirl},
};

// Frame counts: one loop in about 13, 20, 23 and 9 seconds at 70 frames a second.
const FlightFile FLIGHT_FILES[4] = {
    {"vexil00.vue", 900, flight_vexil00},
    {"prince.vue", 1400, flight_prince},
    {"radio.vue", 1600, flight_radio},
    {"house.vue", 600, flight_house},
};

std::vector<uint8_t> model_file_bytes(const ModelFile& file) {
  std::vector<MeshObject> objects;
  MeshPoint light = {0, 0, -1};
  file.make(&objects, &light);
  return qvr_bytes(objects, light, file.layout);
}

std::string flight_file_text(const FlightFile& file) { return vue_text(flight_loop(file.frames, file.path)); }

int build_models(const char* dir) {
  std::error_code ec;
  std::filesystem::create_directories(std::string(dir) + "/meshes", ec);
  if (ec) {
    std::fprintf(stderr, "vexil-assets: cannot create %s/meshes: %s\n", dir, ec.message().c_str());
    return 1;
  }
  for (const ModelFile& file : MODEL_FILES) {
    std::vector<uint8_t> bytes = model_file_bytes(file);
    if (!write_mesh_file(dir, file.name, bytes.data(), bytes.size())) return 1;
  }
  for (const FlightFile& file : FLIGHT_FILES) {
    std::string text = flight_file_text(file);
    if (!write_mesh_file(dir, file.name, text.data(), text.size())) return 1;
  }
  return 0;
}

int cmd_obj(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vexil-assets obj DIR\n");
    return 2;
  }
  const char* dir = argv[2];
  std::error_code ec;
  std::filesystem::create_directories(std::string(dir) + "/obj", ec);
  int failures = 0;
  for (int id = 0; id < MESH_FILE_COUNT; ++id) {
    const ModelFile& file = MODEL_FILES[id];
    std::string path = join(dir, "meshes", file.name);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Through the show's own loader, so the file shows what the scenes draw
    // (the loader's jitter of the opening's seventh object included).
    static MeshSet sets[MESH_FILE_COUNT];
    if (bytes.empty() || load_mesh_memory(id, bytes.data(), bytes.size(), &sets[id]) != 0) {
      std::fprintf(stderr, "vexil-assets: %s: missing or not a mesh file the show loads\n", path.c_str());
      ++failures;
      continue;
    }
    std::string stem = std::filesystem::path(file.name).stem().string();
    std::string text = obj_text(objects_of_set(sets[id]), file.name, file.layout.tex_u, file.layout.tex_v);
    std::string out = join(dir, "obj", (stem + ".obj").c_str());
    if (!write_file(out, text.data(), text.size())) {
      std::fprintf(stderr, "vexil-assets: cannot write %s\n", out.c_str());
      ++failures;
      continue;
    }
    std::printf("%s\n", out.c_str());
  }
  return failures ? 1 : 0;
}

}  // namespace vexil::tools
