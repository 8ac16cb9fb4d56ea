"""The mitred parallel offset of a polyline as shapely computes it, for comparison.

Input file: a first line "open" or "closed", the distance and the side (1 left, else right),
then one vertex "x y" a line. Output: the vertices of the offset, one "x y" a line, with every
digit of the doubles; a closed ring without its repeated first vertex.
"""
import sys

from shapely.geometry import LineString, Polygon

MITRE = 2
NO_MITRE_LIMIT = 1e9


def main(path):
    with open(path, encoding="ascii") as f:
        head = f.readline().split()
        points = [tuple(float(v) for v in line.split()) for line in f if line.strip()]
    kind, distance, side = head[0], float(head[1]), int(head[2])
    if kind == "closed":
        ring = Polygon(points)
        counter_clockwise = ring.exterior.is_ccw
        # Left of a counter-clockwise ring is its inside.
        outward = (side == 1) != counter_clockwise
        result = ring.buffer(distance if outward else -distance, join_style=MITRE,
                             mitre_limit=NO_MITRE_LIMIT)
        if result.geom_type != "Polygon":
            sys.exit("offset is a " + result.geom_type)
        coords = list(result.exterior.coords)[:-1]
    else:
        result = LineString(points).parallel_offset(
            distance, "left" if side == 1 else "right", join_style=MITRE,
            mitre_limit=NO_MITRE_LIMIT)
        if result.geom_type != "LineString":
            sys.exit("offset is a " + result.geom_type)
        coords = list(result.coords)
    for x, y in coords:
        print(repr(x), repr(y))


if __name__ == "__main__":
    main(sys.argv[1])
