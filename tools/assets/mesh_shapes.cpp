// Procedural shapes for the pack's meshes: spheres, rings, lathes, boxes, tubes, prisms.
#include "assets/mesh_shapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace vexil::tools {

namespace {

// Generates triangle meshes by laying out rows of vertices and joining neighbours by index, then
// settles the winding, for the box side by side and for the other shapes from the sign of the
// enclosed volume. The grid builders and the prism pass their faces through add_tri, which drops
// those without area, and the builders scale texture fractions with texel. The editing functions
// change an object in place; a warp moves vertices but not faces, so one that mirrors a shape must
// be followed by mesh_orient_outward.
constexpr double TAU = 6.283185307179586;

MeshPoint sub(MeshPoint a, MeshPoint b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
MeshPoint cross(MeshPoint a, MeshPoint b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(MeshPoint a, MeshPoint b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector comes back unchanged, which avoids a division by zero.
MeshPoint unit(MeshPoint a) {
  double l = std::sqrt(dot(a, a));
  return l > 0 ? MeshPoint{a.x / l, a.y / l, a.z / l} : a;
}
MeshPoint pos(const MeshVertex& v) { return {v.x, v.y, v.z}; }

// Texels stay inside the texture: the fillers step from the first corner's
// texel towards the others, and a coordinate of `tex` would wrap to 0.
double texel(double fraction, double tex) { return std::clamp(fraction, 0.0, 1.0) * (tex - 1.0); }

// The cross product is twice the triangle's area long, so the limit on its square drops faces
// smaller than about 5e-10 square units.
bool degenerate(const MeshObject& o, MeshTri f) {
  MeshPoint n = cross(sub(pos(o.vertices[f.b]), pos(o.vertices[f.a])), sub(pos(o.vertices[f.c]), pos(o.vertices[f.a])));
  return dot(n, n) < 1e-18;
}

// The corners must already be in o->vertices, because the area test reads them. Dropping flat
// faces here lets the grid builders emit two triangles per cell even where a cell shrinks to a
// point.
void add_tri(MeshObject* o, int a, int b, int c) {
  MeshTri f = {a, b, c};
  if (!degenerate(*o, f)) o->faces.push_back(f);
}

}  // namespace

// Closed shapes are built with a consistent winding, either way round; this
// turns them outward.
void mesh_orient_outward(MeshObject* o) {
  // The sign means something only for a closed surface wound one way throughout, since the whole
  // object is flipped or left as a unit.
  if (mesh_volume(*o) < 0) mesh_flip(o);
}

// Adds the signed tetrahedra between the origin and each face; the parts outside a closed shape
// cancel, so the origin need not lie inside. The face (1,0,0), (0,1,0), (0,0,1) adds 1 to v, which
// the final division makes 1/6.
double mesh_volume(const MeshObject& o) {
  double v = 0;
  for (const MeshTri& f : o.faces)
    v += dot(pos(o.vertices[f.a]), cross(pos(o.vertices[f.b]), pos(o.vertices[f.c])));
  return v / 6.0;
}

void mesh_flip(MeshObject* o) {
  for (MeshTri& f : o->faces) std::swap(f.b, f.c);
}

// Texture coordinates stay with their vertices, so a warp stretches the texture along with the
// shape.
void mesh_warp(MeshObject* o, const std::function<MeshPoint(MeshPoint)>& f) {
  for (MeshVertex& v : o->vertices) {
    MeshPoint p = f({v.x, v.y, v.z});
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
  }
}

void mesh_move(MeshObject* o, double dx, double dy, double dz) {
  for (MeshVertex& v : o->vertices) {
    v.x += dx;
    v.y += dy;
    v.z += dz;
  }
}

void mesh_append(MeshObject* a, const MeshObject& b) {
  // The count must be taken before the insert. If a holds 8 vertices, b's face 0, 1, 2 becomes 8,
  // 9, 10. The two must be different objects, as the loop would otherwise walk a vector it is
  // growing.
  int32_t base = static_cast<int32_t>(a->vertices.size());
  a->vertices.insert(a->vertices.end(), b.vertices.begin(), b.vertices.end());
  for (const MeshTri& f : b.faces) a->faces.push_back({f.a + base, f.b + base, f.c + base});
}

// Each level turns a face into four, giving 20 * 4^level faces: level 2 has 320 faces on 162
// vertices.
MeshObject mesh_icosphere(int level, double radius, double tex) {
  const double t = (1.0 + std::sqrt(5.0)) / 2.0;
  std::vector<MeshPoint> p = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  std::vector<MeshTri> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                            {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                            {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  // The work is done on the unit sphere, and the radius is applied only when the vertices are
  // written out.
  for (MeshPoint& q : p) q = unit(q);
  for (int l = 0; l < level; ++l) {
    // Both triangles at an edge ask for its midpoint, one as (a, b) and the other as (b, a). The
    // sorted key gives them the same vertex, so the surface stays joined. The map starts anew per
    // level because the edges are new.
    std::map<std::pair<int, int>, int> middle;
    auto mid = [&](int a, int b) {
      auto key = std::minmax(a, b);
      auto it = middle.find(key);
      if (it != middle.end()) return it->second;
      p.push_back(unit({(p[a].x + p[b].x) / 2, (p[a].y + p[b].y) / 2, (p[a].z + p[b].z) / 2}));
      int i = static_cast<int>(p.size()) - 1;
      middle[key] = i;
      return i;
    };
    std::vector<MeshTri> next;
    for (const MeshTri& g : f) {
      int ab = mid(g.a, g.b), bc = mid(g.b, g.c), ca = mid(g.c, g.a);
      next.push_back({g.a, ab, ca});
      next.push_back({g.b, bc, ab});
      next.push_back({g.c, ca, bc});
      // The middle triangle comes fourth in each group, so the faces with index % 4 == 3 are the
      // middle ones. make_ball picks its cage by that rule, so keep this order and drop no faces
      // here.
      next.push_back({ab, bc, ca});
    }
    f = next;
  }
  MeshObject o;
  // Longitude gives u and the angle from the +y pole gives v, so the top pole has v = 0 and the
  // bottom one tex - 1. The clamp keeps rounding from pushing acos out of its domain.
  for (const MeshPoint& q : p)
    o.vertices.push_back({q.x * radius, q.y * radius, q.z * radius, texel(0.5 + std::atan2(q.z, q.x) / TAU, tex),
                          texel(std::acos(std::clamp(q.y, -1.0, 1.0)) / (TAU / 2), tex)});
  o.faces = f;
  mesh_orient_outward(&o);
  return o;
}

MeshObject mesh_torus(double ring_radius, double tube_radius, int around, int tube, double tex) {
  MeshObject o;
  // Both loops include their end, repeating the first row and column at the seam so that the last
  // cell can run up to tex - 1 instead of back to 0. 32 by 6 steps make 33 * 7 = 231 vertices.
  for (int i = 0; i <= around; ++i) {
    double th = TAU * i / around;
    for (int j = 0; j <= tube; ++j) {
      double ph = TAU * j / tube;
      double r = ring_radius + tube_radius * std::cos(ph);
      o.vertices.push_back({r * std::cos(th), tube_radius * std::sin(ph), r * std::sin(th),
                            texel(static_cast<double>(i) / around, tex), texel(static_cast<double>(j) / tube, tex)});
    }
  }
  int w = tube + 1;
  for (int i = 0; i < around; ++i)
    for (int j = 0; j < tube; ++j) {
      // Vertices lie row after row, w apart. With w = 7, cell i = 1, j = 2 has the corners 9, 16,
      // 17 and 10.
      int a = i * w + j, b = (i + 1) * w + j, c = (i + 1) * w + j + 1, d = i * w + j + 1;
      add_tri(&o, a, b, c);
      add_tri(&o, a, c, d);
    }
  mesh_orient_outward(&o);
  return o;
}

MeshObject mesh_lathe(const std::vector<MeshPoint>& profile, int around, double tex) {
  MeshObject o;
  int m = static_cast<int>(profile.size());
  // The profile must hold at least one point, as front and back are undefined on an empty vector.
  double y0 = profile.front().y, y1 = profile.back().y;
  for (int i = 0; i <= around; ++i) {
    double th = TAU * i / around;
    for (int j = 0; j < m; ++j) {
      double r = profile[j].x;
      // v falls from 1 at the first point to 0 at the last: between y = -50 and 50, a point at 25
      // gets 0.25. A profile whose ends share one height gets 0 throughout.
      double v = y1 != y0 ? (y1 - profile[j].y) / (y1 - y0) : 0.0;
      o.vertices.push_back({r * std::cos(th), profile[j].y, r * std::sin(th),
                            texel(static_cast<double>(i) / around, tex), texel(v, tex)});
    }
  }
  for (int i = 0; i < around; ++i)
    for (int j = 0; j + 1 < m; ++j) {
      int a = i * m + j, b = (i + 1) * m + j, c = (i + 1) * m + j + 1, d = i * m + j + 1;
      // Where the profile touches the axis, two corners of the cell coincide and add_tri keeps
      // only one of the triangles, so the tip closes without a cap.
      add_tri(&o, a, b, c);
      add_tri(&o, a, c, d);
    }
  for (int end : {0, m - 1}) {
    if (profile[end].x <= 0) continue;
    int centre = static_cast<int>(o.vertices.size());
    o.vertices.push_back({0, profile[end].y, 0, texel(0.5, tex), texel(end == 0 ? 1.0 : 0.0, tex)});
    for (int i = 0; i < around; ++i) {
      // The two ends run round their rims in opposite directions, so that each rim edge is used
      // once each way by wall and cap. The single orientation test at the end relies on that
      // agreement.
      if (end == 0)
        add_tri(&o, centre, (i + 1) * m + end, i * m + end);
      else
        add_tri(&o, centre, i * m + end, (i + 1) * m + end);
    }
  }
  mesh_orient_outward(&o);
  return o;
}

MeshObject mesh_box(MeshPoint lo, MeshPoint hi, int steps, double tex) {
  MeshObject o;
  MeshPoint centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
  MeshPoint size = sub(hi, lo);
  // Each face: a corner and two edges.
  struct Side {
    MeshPoint corner, e1, e2;
  } sides[6] = {
      {lo, {size.x, 0, 0}, {0, size.y, 0}},
      {{lo.x, lo.y, hi.z}, {size.x, 0, 0}, {0, size.y, 0}},
      {lo, {0, 0, size.z}, {0, size.y, 0}},
      {{hi.x, lo.y, lo.z}, {0, 0, size.z}, {0, size.y, 0}},
      {lo, {size.x, 0, 0}, {0, 0, size.z}},
      {{lo.x, hi.y, lo.z}, {size.x, 0, 0}, {0, 0, size.z}},
  };
  // Sides share no vertices, because a box corner needs different texels on each side it belongs
  // to. With 2 steps this makes 6 * 9 = 54 vertices.
  for (const Side& s : sides) {
    int base = static_cast<int>(o.vertices.size());
    for (int i = 0; i <= steps; ++i)
      for (int j = 0; j <= steps; ++j) {
        double a = static_cast<double>(i) / steps, b = static_cast<double>(j) / steps;
        o.vertices.push_back({s.corner.x + s.e1.x * a + s.e2.x * b, s.corner.y + s.e1.y * a + s.e2.y * b,
                              s.corner.z + s.e1.z * a + s.e2.z * b, texel(a, tex), texel(1.0 - b, tex)});
      }
    MeshPoint face_mid = {s.corner.x + (s.e1.x + s.e2.x) / 2, s.corner.y + (s.e1.y + s.e2.y) / 2,
                          s.corner.z + (s.e1.z + s.e2.z) / 2};
    // Compares the side's normal with the direction away from the centre. On the first side, at
    // lo.z, the edges run along +x and +y and their normal is +z, into the box, so the cells there
    // are wound the other way.
    bool out = dot(cross(s.e1, s.e2), sub(face_mid, centre)) > 0;
    int w = steps + 1;
    for (int i = 0; i < steps; ++i)
      for (int j = 0; j < steps; ++j) {
        int a = base + i * w + j, b = base + (i + 1) * w + j, c = base + (i + 1) * w + j + 1, d = base + i * w + j + 1;
        if (out) {
          add_tri(&o, a, b, c);
          add_tri(&o, a, c, d);
        } else {
          add_tri(&o, a, c, b);
          add_tri(&o, a, d, c);
        }
      }
  }
  return o;
}

MeshObject mesh_tube(const std::function<MeshPoint(double t)>& curve, const std::function<double(double t)>& radius,
                     int steps, int sides, double tex) {
  MeshObject o;
  for (int i = 0; i < steps; ++i) {
    double t = static_cast<double>(i) / steps;
    MeshPoint c = curve(t);
    // The direction is taken half a step to either side, so the curve is also asked for t below 0:
    // with 120 steps the first call pair is 1/240 and -1/240. A curve must therefore repeat itself
    // outside 0..1.
    MeshPoint tangent = unit(sub(curve(t + 0.5 / steps), curve(t - 0.5 / steps)));
    // The section's frame depends on the tangent alone, so no twist builds up and the last section
    // meets the first. A tangent parallel to y would give a zero n and shrink the section to a
    // point, so curves must not run straight up or down.
    MeshPoint n = unit(cross(tangent, {0, 1, 0}));
    MeshPoint b = cross(n, tangent);
    double r = radius(t);
    for (int j = 0; j < sides; ++j) {
      double ph = TAU * j / sides;
      double cs = std::cos(ph), sn = std::sin(ph);
      o.vertices.push_back({c.x + r * (cs * n.x + sn * b.x), c.y + r * (cs * n.y + sn * b.y),
                            c.z + r * (cs * n.z + sn * b.z), texel(t, tex), texel(static_cast<double>(j) / sides, tex)});
    }
  }
  for (int i = 0; i < steps; ++i)
    for (int j = 0; j < sides; ++j) {
      // The wrap closes the tube both ways without repeated vertices: with 96 steps, section 95
      // joins section 0.
      int i1 = (i + 1) % steps, j1 = (j + 1) % sides;
      add_tri(&o, i * sides + j, i1 * sides + j, i1 * sides + j1);
      add_tri(&o, i * sides + j, i1 * sides + j1, i * sides + j1);
    }
  mesh_orient_outward(&o);
  return o;
}

MeshObject mesh_torus_knot(int p, int q, double ring, double swing, double radius, int steps, int sides, double tex) {
  // Whole p and q bring the curve back to its start at t = 1, as mesh_tube needs. The knot reaches
  // ring + swing + radius from the axis, for example 12 + 5 + 2.8 = 19.8.
  return mesh_tube(
      [=](double t) {
        double a = TAU * t;
        double r = ring + swing * std::cos(q * a);
        return MeshPoint{r * std::cos(p * a), swing * std::sin(q * a), r * std::sin(p * a)};
      },
      [=](double) { return radius; }, steps, sides, tex);
}

MeshObject mesh_extrude(const std::vector<MeshPoint>& outline, double depth, double tex) {
  MeshObject o;
  // The outline needs at least three points and some extent, because outline[0] is read at once
  // and span is a divisor.
  int n = static_cast<int>(outline.size());
  double minx = outline[0].x, maxx = minx, miny = outline[0].y, maxy = miny;
  for (const MeshPoint& p : outline) {
    minx = std::min(minx, p.x);
    maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y);
    maxy = std::max(maxy, p.y);
  }
  // One divisor for both axes keeps the texture's proportions: an outline 52 wide and 22 high uses
  // the full u range but only 22/52 of v.
  double span = std::max(maxx - minx, maxy - miny);
  // Front ring, back ring (for the caps), then the side strip with its own texels.
  for (double z : {-depth / 2, depth / 2})
    for (const MeshPoint& p : outline)
      o.vertices.push_back({p.x, p.y, z, texel((p.x - minx) / span, tex), texel((p.y - miny) / span, tex)});
  // This is twice the signed area, and only its sign is used: positive means counter-clockwise
  // with x right and y up.
  double area = 0;
  for (int i = 0; i < n; ++i) {
    const MeshPoint& a = outline[i];
    const MeshPoint& b = outline[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  // Ear clipping on the outline turned counter-clockwise.
  std::vector<int> ring(n);
  for (int i = 0; i < n; ++i) ring[i] = area > 0 ? i : n - 1 - i;
  auto cross2 = [&](int a, int b, int c) {
    return (outline[b].x - outline[a].x) * (outline[c].y - outline[a].y) -
           (outline[b].y - outline[a].y) * (outline[c].x - outline[a].x);
  };
  std::vector<MeshTri> cap;
  // Each round cuts one corner off, so a simple outline of n points ends as n - 2 triangles. The
  // entries of ring are outline indices, which makes them valid vertex numbers of the front cap
  // too.
  while (ring.size() > 3) {
    int m = static_cast<int>(ring.size());
    bool clipped = false;
    for (int i = 0; i < m && !clipped; ++i) {
      int a = ring[(i + m - 1) % m], b = ring[i], c = ring[(i + 1) % m];
      // A corner that bends inward or lies on a straight line cannot be an ear.
      if (cross2(a, b, c) <= 0) continue;
      bool empty = true;
      for (int k : ring) {
        if (k == a || k == b || k == c) continue;
        // A point on the triangle's border counts as inside, so an ear that merely touches another
        // outline point is put off too.
        if (cross2(a, b, k) >= 0 && cross2(b, c, k) >= 0 && cross2(c, a, k) >= 0) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      cap.push_back({a, b, c});
      ring.erase(ring.begin() + i);
      clipped = true;
    }
    if (!clipped) break;  // not a simple polygon: leave the rest open
  }
  if (ring.size() == 3) cap.push_back({ring[0], ring[1], ring[2]});
  for (const MeshTri& f : cap) {
    // Cap triangles face +z as cut, so the cap at -depth / 2 is reversed and the other, n vertices
    // further on, keeps their order.
    add_tri(&o, f.a, f.c, f.b);
    add_tri(&o, f.a + n, f.b + n, f.c + n);
  }
  double run = 0;
  // The extra entry holds the full perimeter. A square of side 10 gives 0, 10, 20, 30, 40, hence
  // the fractions 0, 0.25, 0.5, 0.75 and 1.
  std::vector<double> along(n + 1, 0.0);
  for (int i = 0; i < n; ++i) {
    MeshPoint d = sub(outline[(i + 1) % n], outline[i]);
    run += std::sqrt(dot(d, d));
    along[i + 1] = run;
  }
  int base = static_cast<int>(o.vertices.size());
  // The first outline point is written again at i = n, so the last side panel ends at tex - 1
  // rather than running back to texel 0.
  for (int i = 0; i <= n; ++i)
    for (double z : {-depth / 2, depth / 2}) {
      const MeshPoint& p = outline[i % n];
      o.vertices.push_back({p.x, p.y, z, texel(along[i] / run, tex), texel(z < 0 ? 0.0 : 1.0, tex)});
    }
  for (int i = 0; i < n; ++i) {
    int a = base + 2 * i, b = a + 1, c = a + 3, d = a + 2;
    // a and b are the front and back of one outline point, d and c those of the next. The side
    // strip follows the outline's own direction while the caps were cut from the turned ring, so a
    // clockwise outline needs the opposite order to agree with them.
    if (area > 0) {
      add_tri(&o, a, d, c);
      add_tri(&o, a, c, b);
    } else {
      add_tri(&o, a, c, d);
      add_tri(&o, a, b, c);
    }
  }
  mesh_orient_outward(&o);
  return o;
}

}  // namespace vexil::tools
