"""Judges a written G-code program with the standalone interpreter (rs274 -g) against the drawing it
was made from.

    rs274_road_check.py PROGRAM [EXPECTATIONS.json]

Without EXPECTATIONS only the interpreter's verdict counts: it must read the program without an
error.

EXPECTATIONS holds the cutting elements, each with the depth and the feeds (mm/min) it is cut at:
    {"lines": [{"from": [x, y], "to": [x, y], "depth": d, "feed": f, "plunge": p}, ...],
     "arcs":  [{"centre": [x, y], "radius": r, "start": degrees, "sweep": degrees,
                "depth": d, "feed": f, "plunge": p}, ...]}
Either kind may carry "order": n. An optional "end": [x, y] is where the tool must stop.
The interpreter must report no error; every line must be cut end to end, and every arc traversed
about its centre through its sweep, by feed moves at its depth that carry its feed, reached by a
plunge at its plunge feed; no rapid move may run below the work surface nor cross the work at it.
Elements with an "order" must be cut in that order among themselves.
Prints "ok", or one problem a line, and exits 1 when there is any.
"""

import fcntl
import json
import math
import os
import re
import subprocess
import sys
import tempfile

TOLERANCE = 0.001
CALL = re.compile(r"^\s*\d+\s+N\.+\s+([A-Z_]+)\((.*)\)\s*$")
# Tool numbers the interpreter's own tool table holds: every tool a machine's tool change names.
TOOLS = range(1, 100)
# One interpreter at a time on this machine, whichever test or build tree runs it.
LOCK = os.path.join(tempfile.gettempdir(), "corvex_rs274.lock")


def run_interpreter(program):
    """rs274 -g on the program. The interpreter keeps its tool data in a file under HOME that every
    run truncates and maps again, so runs that overlap lose each other's tools (a tool change then
    finds no tool, or the run prints nothing). Each run gets a home and a tool table of its own,
    and waits for the lock so that no other interpreter runs meanwhile."""
    program = os.path.abspath(program)
    with tempfile.TemporaryDirectory(prefix="rs274_") as home:
        table = os.path.join(home, "tools.tbl")
        with open(table, "w", encoding="ascii") as f:
            f.writelines("T%d P%d D3.000 Z0 ;\n" % (tool, tool) for tool in TOOLS)
        lock = os.open(LOCK, os.O_RDWR | os.O_CREAT, 0o666)
        try:
            fcntl.flock(lock, fcntl.LOCK_EX)
            return subprocess.run(["rs274", "-t", table, "-g", program], cwd=home,
                                  env=dict(os.environ, HOME=home), stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, timeout=60)
        finally:
            os.close(lock)


def canonical_calls(program):
    run = run_interpreter(program)
    calls = []
    for line in run.stdout.splitlines():
        match = CALL.match(line)
        if match:
            args = [a.strip() for a in match.group(2).split(",")] if match.group(2) else []
            calls.append((match.group(1), args))
    error = run.stderr.replace("executing", "").strip()
    return calls, (error if run.returncode != 0 or error else "")


class Move:
    def __init__(self, kind, start, end, feed, centre=None, turn=0):
        self.kind, self.start, self.end, self.feed = kind, start, end, feed
        self.centre, self.turn = centre, turn


def moves_of(calls):
    position = (0.0, 0.0, 0.0)
    feed = 0.0
    moves = []
    for name, args in calls:
        if name == "SET_FEED_RATE":
            feed = float(args[0])
        elif name in ("STRAIGHT_TRAVERSE", "STRAIGHT_FEED"):
            end = tuple(float(a) for a in args[:3])
            moves.append(Move("rapid" if name == "STRAIGHT_TRAVERSE" else "feed", position, end,
                              feed))
            position = end
        elif name == "ARC_FEED":
            end = (float(args[0]), float(args[1]), float(args[5]))
            moves.append(Move("arc", position, end, feed, (float(args[2]), float(args[3])),
                              int(args[4])))
            position = end
    return moves


def near(a, b, tolerance=TOLERANCE):
    return math.hypot(a[0] - b[0], a[1] - b[1]) <= tolerance


def swept(move, centre):
    """The signed angle (radians) a feed move turns about centre."""
    a0 = math.atan2(move.start[1] - centre[1], move.start[0] - centre[0])
    a1 = math.atan2(move.end[1] - centre[1], move.end[0] - centre[0])
    delta = a1 - a0
    if move.kind == "arc":
        if move.turn > 0:
            delta = delta % (2 * math.pi) or 2 * math.pi
            return delta + 2 * math.pi * (move.turn - 1)
        delta = -((-delta) % (2 * math.pi) or 2 * math.pi)
        return delta - 2 * math.pi * (-move.turn - 1)
    return (delta + math.pi) % (2 * math.pi) - math.pi


def at_depth(move, depth):
    return abs(move.start[2] + depth) <= TOLERANCE and abs(move.end[2] + depth) <= TOLERANCE


def plunged(moves, index, element):
    """Whether the cut starting at moves[index] was reached by a plunge at the element's feed: the
    last feed move along Z before it (down from above, or up from a deeper cut before)."""
    for move in reversed(moves[:index]):
        if move.kind == "feed" and near(move.start, move.end) and move.end[2] != move.start[2]:
            return abs(move.feed - element["plunge"]) <= TOLERANCE
        if move.kind != "feed" or not near(move.start, move.end):
            return False
    return False


def line_problem(moves, line):
    ends = (tuple(line["from"]), tuple(line["to"]))
    for i, move in enumerate(moves):
        if move.kind != "feed" or not at_depth(move, line["depth"]):
            continue
        if {near(move.start, ends[0]) and near(move.end, ends[1]),
                near(move.start, ends[1]) and near(move.end, ends[0])} != {False}:
            if abs(move.feed - line["feed"]) > TOLERANCE:
                return "line %s: feed %g, not %g" % (ends, move.feed, line["feed"]), i
            if not plunged(moves, i, line):
                return "line %s: not reached by a plunge at feed %g" % (ends, line["plunge"]), i
            return None, i
    return "line %s: no feed move at depth %g cuts it" % (ends, line["depth"]), None


def arc_chain(moves, first, arc, start, sweep):
    """Whether the feed moves from moves[first] on turn about the arc's centre from start through
    sweep (radians) at the arc's depth and feed."""
    centre = tuple(arc["centre"])
    radius = arc["radius"]
    if not near(moves[first].start, start):
        return False
    turned = 0.0
    for move in moves[first:]:
        if move.kind not in ("feed", "arc") or not at_depth(move, arc["depth"]):
            return False
        if abs(move.feed - arc["feed"]) > TOLERANCE:
            return False
        if move.kind == "arc" and not near(move.centre, centre):
            return False
        if abs(math.hypot(move.end[0] - centre[0], move.end[1] - centre[1]) - radius) > TOLERANCE:
            return False
        turned += swept(move, centre)
        if abs(turned) * radius >= abs(sweep) * radius - TOLERANCE:
            return abs(turned - sweep) * radius <= TOLERANCE
    return False


def arc_problem(moves, arc):
    cx, cy = arc["centre"]
    r = arc["radius"]
    a0 = math.radians(arc["start"])
    sweep = math.radians(arc["sweep"])
    start = (cx + r * math.cos(a0), cy + r * math.sin(a0))
    end = (cx + r * math.cos(a0 + sweep), cy + r * math.sin(a0 + sweep))
    for i, move in enumerate(moves):
        if move.kind in ("feed", "arc") and at_depth(move, arc["depth"]):
            if arc_chain(moves, i, arc, start, sweep) or arc_chain(moves, i, arc, end, -sweep):
                if not plunged(moves, i, arc):
                    return "arc at %s: not reached by a plunge at feed %g" % (arc["centre"],
                                                                                arc["plunge"]), i
                return None, i
    return "arc at %s r %g: no feed moves at depth %g trace it" % (arc["centre"], r,
                                                                    arc["depth"]), None


def order_problems(found):
    """found: (element, index of its first cutting move) of every element traced."""
    ordered = sorted((e["order"], i) for e, i in found if "order" in e and i is not None)
    for (order_a, at_a), (order_b, at_b) in zip(ordered, ordered[1:]):
        if at_a >= at_b:
            return ["cut %d comes after cut %d" % (order_a, order_b)]
    return []


def rapid_problems(moves):
    problems = []
    for move in moves:
        if move.kind != "rapid":
            continue
        # A retract straight up out of a cut is a rapid move that starts below the surface.
        if move.end[2] < -TOLERANCE:
            problems.append("rapid move below the work surface: %s -> %s" % (move.start, move.end))
        elif not near(move.start, move.end) and min(move.start[2], move.end[2]) <= TOLERANCE:
            problems.append("rapid move across the work at its surface: %s -> %s" %
                            (move.start, move.end))
    return problems


def end_problems(moves, end):
    """The last position of the program must lie over the end point."""
    last = moves[-1].end if moves else (0.0, 0.0, 0.0)
    if not near(last, end):
        return ["the tool ends at (%g, %g), not at (%g, %g)" % (last[0], last[1], end[0], end[1])]
    return []


def main():
    program = sys.argv[1]
    calls, error = canonical_calls(program)
    problems = ["interpreter: " + error] if error else []
    if len(sys.argv) < 3:
        print("\n".join(problems) if problems else "ok")
        return 1 if problems else 0
    with open(sys.argv[2], encoding="utf-8") as f:
        expected = json.load(f)
    moves = moves_of(calls)
    if not any(move.kind in ("feed", "arc") for move in moves):
        problems.append("no feed move")
    problems += rapid_problems(moves)
    found = [(line, line_problem(moves, line)) for line in expected.get("lines", [])]
    found += [(arc, arc_problem(moves, arc)) for arc in expected.get("arcs", [])]
    problems += [problem for _, (problem, _) in found if problem]
    problems += order_problems([(element, at) for element, (_, at) in found])
    if "end" in expected:
        problems += end_problems(moves, tuple(expected["end"]))
    print("\n".join(problems) if problems else "ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
