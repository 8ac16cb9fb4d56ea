# Reads a DXF file with ezdxf and prints what an export test compares with its drawing:
# "errors N" and "fixes N" of the audit with each error and fix (a fix is something the reader had
# to repair or drop), "layers N" and one "layer NAME" per LAYER record, then one
# line per model-space entity: its type, whether its layer exists, and its geometry or text
# (reals rounded to 6 decimals).
import sys

import ezdxf


def real(value):
    text = "%.6f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def point(p):
    return real(p[0]) + "," + real(p[1])


def details(entity):
    kind = entity.dxftype()
    if kind == "LINE":
        return [point(entity.dxf.start), point(entity.dxf.end)]
    if kind == "CIRCLE":
        return [point(entity.dxf.center), real(entity.dxf.radius)]
    if kind == "ARC":
        return [point(entity.dxf.center), real(entity.dxf.radius),
                real(entity.dxf.start_angle), real(entity.dxf.end_angle)]
    if kind == "ELLIPSE":
        return [point(entity.dxf.center), point(entity.dxf.major_axis),
                real(entity.dxf.ratio), real(entity.dxf.start_param),
                real(entity.dxf.end_param)]
    if kind == "LWPOLYLINE":
        return ["closed" if entity.closed else "open"] + [
            point((x, y)) + "/" + real(b) for x, y, _, _, b in entity.get_points()]
    if kind == "POLYLINE":
        return ["closed" if entity.is_closed else "open"] + [
            point(v.dxf.location) + "/" + real(v.dxf.bulge) for v in entity.vertices]
    if kind == "MTEXT":
        return [point(entity.dxf.insert), real(entity.dxf.char_height),
                repr(entity.plain_text())]
    if kind == "TEXT":
        return [point(entity.dxf.insert), real(entity.dxf.height), repr(entity.dxf.text)]
    if kind == "IMAGE":
        definition = entity.image_def
        name = definition.dxf.filename if definition is not None else "-"
        return [point(entity.dxf.insert), point(entity.dxf.image_size), name]
    return []


doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("errors", len(auditor.errors))
print("fixes", len(auditor.fixes))
for entry in auditor.errors:
    print("error", entry.code, entry.message)
for entry in auditor.fixes:
    print("fix", entry.code, entry.message)
names = [layer.dxf.name for layer in doc.layers]
print("layers", len(names))
for name in names:
    print("layer", repr(name))
known = {name.upper() for name in names}
for entity in doc.modelspace():
    print(" ".join([entity.dxftype(), str(entity.dxf.layer.upper() in known)] + details(entity)))
