"""Writes the R2000 DXF fixture of the whole-file DXF writer test for dimensions, hatches and meshes.

Usage: python3 make_dimensions_hatches_dxf.py OUTPUT.dxf

A dimension of each of the seven kinds (linear turned by 30 degrees, aligned, 2-line and 3-point
angular, diameter, radius, x- and y-ordinate, one with a user text moved off its place and
turned), a solid hatch with a bulged polyline path, a pattern hatch with an edge path of a line,
an arc, an elliptic arc and a spline and a seed, a 3 x 2 polygon mesh, a polyface mesh of two
faces and two 3DFACEs.
"""
import sys

import ezdxf


def add_dimensions(msp):
    msp.add_linear_dim(base=(0, 20), p1=(0, 0), p2=(30, 10), angle=30).render()
    msp.add_aligned_dim(p1=(40, 0), p2=(70, 20), distance=5).render()
    msp.add_angular_dim_2l(base=(100, 30), line1=((80, 0), (120, 0)),
                           line2=((80, 0), (110, 25))).render()
    msp.add_angular_dim_3p(base=(150, 30), center=(130, 0), p1=(160, 0), p2=(150, 20)).render()
    msp.add_diameter_dim(center=(200, 10), radius=8, angle=45).render()
    msp.add_radius_dim(center=(230, 10), radius=6, angle=120).render()
    msp.add_ordinate_x_dim(feature_location=(20, 40), offset=(5, 10)).render()
    msp.add_ordinate_y_dim(feature_location=(20, 40), offset=(10, 5)).render()
    moved = msp.add_linear_dim(base=(0, 60), p1=(0, 50), p2=(25, 50), text="<> mm",
                               location=(30, 66))
    moved.dimension.dxf.text_rotation = 15
    moved.render()


def add_hatches(msp):
    solid = msp.add_hatch(color=3)
    solid.paths.add_polyline_path([(0, 100, 0), (20, 100, 0.4), (20, 120, 0), (0, 120, 0)],
                                  is_closed=True)
    pattern = msp.add_hatch(color=5)
    pattern.set_pattern_fill("ANSI31", scale=1.5, angle=15)
    edges = pattern.paths.add_edge_path()
    edges.add_line((40, 100), (60, 100))
    edges.add_arc((60, 110), radius=10, start_angle=270, end_angle=360)
    edges.add_ellipse((60, 125), major_axis=(10, 0), ratio=0.5, start_angle=0, end_angle=90)
    edges.add_spline(control_points=[(60, 130), (50, 135), (45, 125), (40, 100)],
                     knot_values=[0, 0, 0, 0, 1, 1, 1, 1], degree=3)
    pattern.set_seed_points([(50, 110)])


def add_meshes(msp):
    mesh = msp.add_polymesh(size=(3, 2))
    for m in range(3):
        for n in range(2):
            mesh.set_mesh_vertex((m, n), (100 + 10 * m, 100 + 10 * n, m * n))
    faces = msp.add_polyface()
    faces.append_face([(130, 100, 0), (140, 100, 0), (140, 110, 1)])
    faces.append_face([(130, 100, 0), (140, 110, 1), (130, 110, 0), (125, 105, 0)])
    msp.add_3dface([(160, 100, 0), (170, 100, 0), (170, 110, 2), (160, 110, 0)])
    msp.add_3dface([(180, 100, 0), (190, 100, 0), (185, 110, 0)],
                   dxfattribs={"invisible": 5})


def main(path):
    doc = ezdxf.new("R2000", setup=True)
    msp = doc.modelspace()
    add_dimensions(msp)
    add_hatches(msp)
    add_meshes(msp)
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1])
