"""Reads a DXF file with ezdxf, audits it and prints what it holds, one item a line.

Usage: check_dxf_r12.py FILE

Reals have at most 6 decimals, trailing zeros cut; texts are printed as Unicode (UTF-8).
Polylines print their vertices as x,y/bulge; layers are printed only when an entity uses them.
Exit status 0 when the file was read, 1 when ezdxf could not read it.
"""

import sys

import ezdxf


def num(value):
    text = f"{value:.6f}".rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def point(p):
    return f"{num(p[0])},{num(p[1])}"


def head(entity):
    dxf = entity.dxf
    text = f"{entity.dxftype()} layer={dxf.layer} color={dxf.color}"
    if dxf.hasattr("linetype"):
        text += f" linetype={dxf.linetype}"
    return text


def describe(entity):
    dxf = entity.dxf
    kind = entity.dxftype()
    if kind == "LINE":
        return f"start={point(dxf.start)} end={point(dxf.end)}"
    if kind == "POINT":
        return f"at={point(dxf.location)}"
    if kind == "CIRCLE":
        return f"centre={point(dxf.center)} r={num(dxf.radius)}"
    if kind == "ARC":
        return (f"centre={point(dxf.center)} r={num(dxf.radius)} "
                f"from={num(dxf.start_angle)} to={num(dxf.end_angle)}")
    if kind == "POLYLINE":
        vertices = [f"{point(v.dxf.location)}/{num(v.dxf.bulge)}" for v in entity.vertices]
        return f"closed={int(entity.is_closed)} vertices={len(vertices)} " + " ".join(vertices)
    if kind == "TEXT":
        text = (f"text=\"{dxf.text}\" at={point(dxf.insert)} height={num(dxf.height)} "
                f"rotation={num(dxf.rotation)} width={num(dxf.width)} "
                f"oblique={num(dxf.oblique)} style={dxf.style}")
        if dxf.halign or dxf.valign:
            text += f" align={dxf.halign},{dxf.valign} to={point(dxf.align_point)}"
        return text
    return "(not described)"


def main():
    try:
        doc = ezdxf.readfile(sys.argv[1])
    except (IOError, ezdxf.DXFError) as error:
        print(f"unreadable: {error}")
        return 1
    auditor = doc.audit()
    print(f"audit errors={len(auditor.errors)} fixes={len(auditor.fixes)}")
    for entry in auditor.errors + auditor.fixes:
        print(f"audit {entry.message}")
    header = doc.header
    print(f"header version={doc.dxfversion} encoding={doc.encoding} "
          f"extmin={point(header['$EXTMIN'])} extmax={point(header['$EXTMAX'])} "
          f"ltscale={num(header['$LTSCALE'])}")
    print(f"layers={len(doc.layers)}")
    for linetype in doc.linetypes:
        name = linetype.dxf.name
        if name.upper() in ("BYLAYER", "BYBLOCK"):
            continue
        tags = linetype.pattern_tags.tags
        length = num(tags.get_first_value(40, 0.0))
        dashes = ",".join(num(tag.value) for tag in tags if tag.code == 49)
        print(f"ltype name={name} description={linetype.dxf.description} length={length} "
              f"dashes={dashes}")
    for style in doc.styles:
        print(f"style name={style.dxf.name} font={style.dxf.font} bigfont={style.dxf.bigfont} "
              f"height={num(style.dxf.height)} width={num(style.dxf.width)} "
              f"vertical={int(style.is_vertical_stacked)}")
    used = []
    for entity in doc.modelspace():
        print(f"{head(entity)} {describe(entity)}")
        if entity.dxf.layer not in used:
            used.append(entity.dxf.layer)
    for name in used:
        layer = doc.layers.get(name)
        print(f"layer name={name} color={layer.dxf.color} linetype={layer.dxf.linetype}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
