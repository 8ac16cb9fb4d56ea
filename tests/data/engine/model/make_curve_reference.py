#!/usr/bin/python3
"""Writes curve_reference.txt: reference points of the curve evaluator's kinds, computed with
scipy (B-splines and cubic splines) and plain Bernstein sums, at the parameters the evaluator
samples. Run once with /usr/bin/python3; the output is checked in beside this script."""

import math
import os

import numpy as np
from scipy.interpolate import BSpline, CubicSpline
from scipy.special import comb

HERE = os.path.dirname(os.path.abspath(__file__))


def nurbs_points(control, weights, knots, segments):
    order = len(knots) - len(control)
    degree = order - 1
    ctrl = np.array(control, dtype=float)
    w = np.array(weights, dtype=float)
    homogeneous = BSpline(np.array(knots, dtype=float), np.column_stack([ctrl * w[:, None], w]), degree)
    out = []

    def add(t, check_near):
        hx, hy, hw = homogeneous(t)
        x, y = hx / hw, hy / hw
        if check_near and out and abs(x - out[-1][0]) < 1e-7 and abs(y - out[-1][1]) < 1e-7:
            return
        out.append((x, y))

    for span in range(order - 1, len(control)):
        t0, t1 = knots[span], knots[span + 1]
        if not t1 > t0:
            continue
        step = (t1 - t0) / segments
        add(t0, True)
        for i in range(1, segments + 1):
            add(t1 if i == segments else min(t0 + i * step, t1), False)
    return out


def spline_points(fit, start_tangent, end_tangent, closed, segments):
    pts = []
    if start_tangent != (0, 0):
        pts.append((fit[0][0] - start_tangent[0], fit[0][1] - start_tangent[1]))
    first = len(pts)
    pts.extend(fit)
    if closed:
        pts.append(fit[0])
    last = len(pts) - 1
    if end_tangent != (0, 0):
        pts.append((pts[-1][0] + end_tangent[0], pts[-1][1] + end_tangent[1]))
    p = np.array(pts, dtype=float)
    chords = np.hypot(np.diff(p[:, 0]), np.diff(p[:, 1]))
    t = np.concatenate([[0.0], np.cumsum(chords)])
    t = t / t[-1]
    spline = CubicSpline(t, p, bc_type="periodic" if closed else "natural")
    out = []
    for span in range(first, last):
        h = t[span + 1] - t[span]
        for j in range(segments):
            out.append(tuple(spline(t[span] + (j / segments) * h)))
    end = tuple(spline(t[last]))
    if not (abs(end[0] - out[-1][0]) < 1e-7 and abs(end[1] - out[-1][1]) < 1e-7):
        out.append(end)
    return out


def bernstein(points, t):
    m = len(points) - 1
    x = sum(comb(m, j) * t**j * (1 - t) ** (m - j) * points[j][0] for j in range(m + 1))
    y = sum(comb(m, j) * t**j * (1 - t) ** (m - j) * points[j][1] for j in range(m + 1))
    return (x, y)


def bezier_points(fit, segments):
    return [bernstein(fit, 1.0 if i == segments else i / segments) for i in range(segments + 1)]


def cubic_bezier_points(fit, segments):
    return [fit[0]] + [bernstein(fit, i / segments) for i in range(1, segments)] + [fit[3]]


def write_case(out, name, kind, segments, points, control=(), weights=(), knots=(), fit=(),
               start_tangent=(0, 0), end_tangent=(0, 0)):
    out.write(f"case {name}\nkind {kind}\nsegments {segments}\n")
    for x, y in control:
        out.write(f"control {x!r} {y!r}\n")
    for w in weights:
        out.write(f"weight {w!r}\n")
    for k in knots:
        out.write(f"knot {k!r}\n")
    for x, y in fit:
        out.write(f"fit {x!r} {y!r}\n")
    if start_tangent != (0, 0):
        out.write(f"start_tangent {start_tangent[0]!r} {start_tangent[1]!r}\n")
    if end_tangent != (0, 0):
        out.write(f"end_tangent {end_tangent[0]!r} {end_tangent[1]!r}\n")
    out.write(f"expect {len(points)}\n")
    for x, y in points:
        out.write(f"p {float(x)!r} {float(y)!r}\n")
    out.write("end\n")


def main():
    with open(os.path.join(HERE, "curve_reference.txt"), "w", newline="\n") as out:
        out.write("# Written by make_curve_reference.py; do not edit.\n")
        control = [(0.0, 0.0), (10.0, 30.0), (40.0, 30.0), (50.0, 0.0)]
        knots = [0, 0, 0, 0, 1, 1, 1, 1]
        weights = [1.0] * 4
        write_case(out, "nurbs_cubic_single_span", 0, 40,
                   nurbs_points(control, weights, knots, 40), control, weights, knots)

        control = [(10.0, 0.0), (10.0, 10.0), (0.0, 10.0)]
        weights = [1.0, math.sqrt(0.5), 1.0]
        knots = [0, 0, 0, 1, 1, 1]
        write_case(out, "nurbs_rational_quarter_circle", 0, 16,
                   nurbs_points(control, weights, knots, 16), control, weights, knots)

        control = [(0, 0), (5, 12), (14, 15), (22, 4), (30, -6), (41, 2), (47, 16)]
        weights = [1.0, 0.5, 2.0, 1.0, 1.5, 0.8, 1.0]
        knots = [0, 0, 0, 0, 0.2, 0.5, 0.55, 1, 1, 1, 1]
        write_case(out, "nurbs_cubic_weighted_nonuniform", 0, 8,
                   nurbs_points(control, weights, knots, 8), control, weights, knots)

        control = [(0, 0), (3, 8), (9, 9), (14, 2), (20, 5), (26, 11)]
        weights = [1.0] * 6
        knots = [0, 0, 0, 0, 0, 0.4, 1, 1, 1, 1, 1]
        write_case(out, "nurbs_quartic", 0, 10, nurbs_points(control, weights, knots, 10), control,
                   weights, knots)

        control = [(0, 0), (6, 10), (12, 12), (18, 4), (26, 0), (32, 9)]
        weights = [1.0] * 6
        knots = [0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1]
        write_case(out, "nurbs_double_interior_knot", 0, 5,
                   nurbs_points(control, weights, knots, 5), control, weights, knots)

        control = [(0, 0), (4, 6), (9, 6), (12, 0)]
        weights = [1.0] * 4
        knots = [0, 0, 0.3, 0.6, 1, 1]
        write_case(out, "nurbs_linear", 0, 4, nurbs_points(control, weights, knots, 4), control,
                   weights, knots)

        fit = [(0.0, 0.0), (10.0, 8.0), (25.0, 6.0), (31.0, -4.0), (45.0, 2.0)]
        write_case(out, "open_cubic_natural", 1, 10,
                   spline_points(fit, (0, 0), (0, 0), False, 10), fit=fit)
        write_case(out, "open_cubic_with_tangents", 1, 6,
                   spline_points(fit, (3.0, 4.0), (2.0, -1.0), False, 6), fit=fit,
                   start_tangent=(3.0, 4.0), end_tangent=(2.0, -1.0))

        fit = [(0.0, 0.0), (20.0, -3.0), (28.0, 12.0), (14.0, 25.0), (-4.0, 15.0)]
        write_case(out, "closed_cubic_periodic", 2, 12,
                   spline_points(fit, (0, 0), (0, 0), True, 12), fit=fit)

        fit = [(0.0, 0.0), (5.0, 20.0), (20.0, 25.0), (35.0, 0.0), (40.0, 18.0)]
        write_case(out, "bezier_quartic", 3, 20, bezier_points(fit, 20), fit=fit)

        fit = [(1.0, 2.0), (4.0, 9.0), (12.0, 11.0), (15.0, 1.0)]
        write_case(out, "cubic_bezier", 4, 12, cubic_bezier_points(fit, 12), fit=fit)


if __name__ == "__main__":
    main()
