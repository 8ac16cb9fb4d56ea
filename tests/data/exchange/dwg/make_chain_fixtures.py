"""Writes, with ezdxf, an R2000 DXF of splines, polylines, meshes, solids and 3D faces, and the
geometry ezdxf computes for them, for the conversion test to compare its elements with.

Usage: python3 make_chain_fixtures.py OUTPUT.dxf OUTPUT.txt SAMPLES_PER_SPAN

Each line of OUTPUT.txt is one expected element or point of the entity with the handle given,
all in world coordinates, in the order the conversion makes them:
  LINE handle x1 y1 x2 y2              a straight segment or outline edge
  ARC handle cx cy r sx sy mx my ex ey a bulged segment: centre, radius, start, middle and end
  EDGE handle x1 y1 x2 y2              a mesh edge (compared as a set, either direction)
  POINT handle x y                     a spline sample, ezdxf's curve at our parameters
"""
import math
import sys

import ezdxf
from ezdxf.math import Vec3


def fmt(*values):
    return " ".join(repr(float(v)) for v in values)


def line(out, handle, a, b):
    out.append(f"LINE {handle} {fmt(a.x, a.y, b.x, b.y)}")


def polyline_segments(out, entity, ocs_points, closed):
    """ezdxf's own segments (its bulge-to-arc) with the ends in the direction of travel."""
    ocs = entity.ocs()
    wcs = [ocs.to_wcs(Vec3(x, y, 0)) for x, y in ocs_points]
    segments = [e for e in entity.virtual_entities() if e.dxftype() in ("LINE", "ARC")]
    count = len(wcs) if closed else len(wcs) - 1
    assert len(segments) == count, (len(segments), count)
    for k, segment in enumerate(segments):
        start, end = wcs[k], wcs[(k + 1) % len(wcs)]
        if segment.dxftype() == "LINE":
            line(out, entity.dxf.handle, start, end)
            continue
        arc_ocs = segment.ocs()
        c = arc_ocs.to_wcs(segment.dxf.center)
        a0, a1 = segment.dxf.start_angle, segment.dxf.end_angle
        turn = (a1 - a0) % 360.0
        mid_angle = math.radians(a0 + turn / 2)
        r = segment.dxf.radius
        centre_ocs = segment.dxf.center
        m = arc_ocs.to_wcs(Vec3(centre_ocs.x + r * math.cos(mid_angle),
                                centre_ocs.y + r * math.sin(mid_angle), centre_ocs.z))
        out.append(f"ARC {entity.dxf.handle} {fmt(c.x, c.y, r, start.x, start.y, m.x, m.y, end.x, end.y)}")


def spline_points(out, spline, samples):
    """ezdxf's curve at the parameters our evaluator samples: each non-empty knot span in equal
    steps, then the last knot."""
    tool = spline.construction_tool()
    knots = list(spline.knots)
    order = spline.dxf.degree + 1
    count = len(spline.control_points)
    params = []
    for span in range(order - 1, count):
        t0, t1 = knots[span], knots[span + 1]
        if t1 > t0:
            params += [t0 + j * (t1 - t0) / samples for j in range(samples)]
            last = t1
    params.append(last)
    for t in params:
        p = tool.point(t)
        out.append(f"POINT {spline.dxf.handle} {fmt(p.x, p.y)}")


def mesh_edges(out, entity):
    edges = set()
    for face in entity.virtual_entities():
        corners = [Vec3(v) for v in face.wcs_vertices()]
        for a, b in zip(corners, corners[1:] + corners[:1]):
            if not a.isclose(b, abs_tol=1e-7):
                key = tuple(sorted([(a.x, a.y), (b.x, b.y)]))
                edges.add(key)
    for (x1, y1), (x2, y2) in sorted(edges):
        out.append(f"EDGE {entity.dxf.handle} {fmt(x1, y1, x2, y2)}")


def outline(out, handle, corners):
    points = []
    for p in corners:
        if not points or (p.x, p.y) != (points[-1].x, points[-1].y):
            points.append(p)
    for a, b in zip(points, points[1:]):
        line(out, handle, a, b)


def face_edges(out, face):
    v = [Vec3(face.dxf.get(f"vtx{k}")) for k in range(4)]
    hidden = face.dxf.invisible
    corners = 3 if v[2].isclose(v[3], abs_tol=1e-16) else 4
    for k in range(corners):
        if not hidden & (1 << k):
            line(out, face.dxf.handle, v[k], v[(k + 1) % corners])


def build(msp):
    """The fixture entities: each with the way its expected geometry is found."""
    made = []
    cubic = msp.add_open_spline([(0, 0), (2, 5), (6, 6), (9, 1), (12, 4)], degree=3)
    made.append((cubic, "spline"))
    quadratic = msp.add_open_spline([(0, 0), (3, 4), (7, -2), (10, 3)], degree=2)
    made.append((quadratic, "spline"))
    rational = msp.add_rational_spline([(0, 10), (4, 14), (8, 10), (12, 14)],
                                       [1.0, 3.0, 0.5, 1.0], degree=3)
    made.append((rational, "spline"))
    lw = msp.add_lwpolyline([(0, 20, 0, 0, 0.5), (10, 20, 0.5, 0.5, -1.0), (10, 30, 1, 1, 0),
                             (0, 30, 0, 0, 0.25)], format="xyseb", close=True)
    made.append((lw, "lwpolyline"))
    mirrored = msp.add_lwpolyline([(1, 1, 1.0), (5, 1, 0), (5, 4, 0)], format="xyb",
                                  dxfattribs={"extrusion": (0, 0, -1)})
    made.append((mirrored, "lwpolyline"))
    p2d = msp.add_polyline2d([(20, 0), (30, 0), (30, 8), (24, 12)], close=False)
    p2d.vertices[0].dxf.bulge = 0.4
    p2d.vertices[2].dxf.bulge = -0.7
    made.append((p2d, "polyline2d"))
    p3d = msp.add_polyline3d([(20, 20, 1), (25, 22, 3), (28, 27, 0), (21, 29, 5)], close=True)
    made.append((p3d, "polyline3d"))
    mesh = msp.add_polymesh((3, 4))
    for m in range(3):
        for n in range(4):
            mesh.set_mesh_vertex((m, n), (40 + 3 * n + m, 3 * m + 0.5 * n, m * n))
    made.append((mesh, "mesh"))
    pface = msp.add_polyface()
    pface.append_faces([[(50, 0, 0), (54, 0, 0), (54, 4, 0), (50, 4, 0)],
                        [(54, 0, 0), (58, 2, 0), (54, 4, 0)],
                        [(50, 4, 0), (54, 4, 0), (52, 7, 3)]])
    made.append((pface, "mesh"))
    made.append((msp.add_solid([(60, 0), (70, 0), (60, 10), (70, 10)]), "solid"))
    made.append((msp.add_solid([(60, 20), (70, 20), (65, 28)]), "solid"))
    made.append((msp.add_trace([(80, 0), (90, 1), (80, 5), (90, 6)]), "solid"))
    made.append((msp.add_3dface([(0, 50, 0), (8, 50, 1), (9, 58, 2), (1, 57, 0)]), "face"))
    hidden = msp.add_3dface([(20, 50, 0), (28, 50, 1), (24, 58, 2)],
                            dxfattribs={"invisible": 2})
    made.append((hidden, "face"))
    return made


def expected(entity, kind, samples, out):
    handle = entity.dxf.handle
    if kind == "spline":
        spline_points(out, entity, samples)
    elif kind == "lwpolyline":
        polyline_segments(out, entity, [(x, y) for x, y in entity.get_points("xy")],
                          entity.closed)
    elif kind == "polyline2d":
        polyline_segments(out, entity, [(v.dxf.location.x, v.dxf.location.y)
                                        for v in entity.vertices], entity.is_closed)
    elif kind == "polyline3d":
        points = [Vec3(v.dxf.location) for v in entity.vertices]
        for a, b in zip(points, points[1:] + points[:1]):
            line(out, handle, a, b)
    elif kind == "mesh":
        mesh_edges(out, entity)
    elif kind == "solid":
        outline(out, handle, [Vec3(v) for v in entity.wcs_vertices(close=True)])
    elif kind == "face":
        face_edges(out, entity)


def main(dxf_path, text_path, samples):
    doc = ezdxf.new("R2000")
    out = []
    for entity, kind in build(doc.modelspace()):
        expected(entity, kind, samples, out)
    doc.saveas(dxf_path)
    with open(text_path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
