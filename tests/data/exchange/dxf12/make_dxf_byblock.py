#!/usr/bin/python3
"""Writes the by-block file of the DXF R12 import tests with ezdxf, and the line types ezdxf's
own drawing front end resolves for the lines of its inserts:

    dxf_byblock_r12.dxf     DXF R12: blocks whose lines have line type BYBLOCK, their own line
                            type or their layer's, inserted with line types of their own, by
                            layer and by block, one inside the other
    dxf_byblock.expected    one line per line drawn, in drawing order: "line x1 y1 x2 y2 L",
                            L being the pattern length of the resolved line type (0 continuous)

Run with the system interpreter, which has python3-ezdxf; by default into this script's folder:
    /usr/bin/python3 make_dxf_byblock.py [FOLDER]
"""

import pathlib
import sys

import ezdxf
from ezdxf.addons.drawing import Frontend, RenderContext
from ezdxf.addons.drawing.backend import Backend
from ezdxf.addons.drawing.config import Configuration, LinePolicy


def add_layers(doc):
    doc.layers.add("L1", linetype="DASHDOT")
    doc.layers.add("L2", linetype="DIVIDE")


def define_blocks(doc):
    inner = doc.blocks.new("INNER", base_point=(0, 0))
    inner.add_line((0, 0), (10, 0), dxfattribs={"linetype": "BYBLOCK"})
    inner.add_line((0, 1), (10, 1), dxfattribs={"linetype": "DOT"})
    inner.add_line((0, 2), (10, 2), dxfattribs={"layer": "L2"})
    outer = doc.blocks.new("OUTER", base_point=(0, 0))
    outer.add_blockref("INNER", (0, 10), dxfattribs={"linetype": "BYBLOCK"})
    outer.add_blockref("INNER", (0, 20), dxfattribs={"linetype": "CENTER"})
    outer.add_line((0, 30), (10, 30), dxfattribs={"linetype": "BYBLOCK"})


def add_inserts(doc):
    msp = doc.modelspace()
    msp.add_blockref("OUTER", (100, 0), dxfattribs={"linetype": "DASHED"})
    msp.add_blockref("INNER", (200, 0), dxfattribs={"linetype": "PHANTOM"})
    msp.add_blockref("INNER", (300, 0), dxfattribs={"layer": "L1"})
    msp.add_line((0, -10), (10, -10), dxfattribs={"linetype": "BYBLOCK"})


class LineCollector(Backend):
    """Keeps every line the front end draws with the pattern length of its line type."""

    def __init__(self, doc):
        super().__init__()
        self.doc = doc
        self.lines = []

    def pattern_length(self, name):
        # The front end names a solid line it finds no pattern for "STANDARD".
        if name not in self.doc.linetypes:
            return 0.0
        return self.doc.linetypes.get(name).pattern_tags.tags.get_first_value(40, 0.0)

    def draw_line(self, start, end, properties):
        length = self.pattern_length(properties.linetype_name)
        self.lines.append(f"line {start.x:.9f} {start.y:.9f} {end.x:.9f} {end.y:.9f} {length}")

    def draw_point(self, pos, properties):
        pass

    def draw_filled_polygon(self, points, properties):
        pass

    def draw_path(self, path, properties):
        pass

    def draw_filled_paths(self, paths, holes, properties):
        pass

    def draw_text(self, text, transform, properties, cap_height):
        pass

    def get_font_measurements(self, cap_height, font=None):
        return None

    def get_text_line_width(self, text, cap_height, font=None):
        return 0.0

    def set_background(self, color):
        pass

    def clear(self):
        pass

    def finalize(self):
        pass


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent
    doc = ezdxf.new("R12", setup=True)
    add_layers(doc)
    define_blocks(doc)
    add_inserts(doc)
    doc.saveas(folder / "dxf_byblock_r12.dxf")
    collector = LineCollector(doc)
    # Whole lines with the name of their line type, not their dashes.
    config = Configuration.defaults().with_changes(line_policy=LinePolicy.SOLID)
    frontend = Frontend(RenderContext(doc), collector, config=config)
    frontend.draw_layout(doc.modelspace(), finalize=True)
    (folder / "dxf_byblock.expected").write_text("\n".join(collector.lines) + "\n")


if __name__ == "__main__":
    main()
