# Reads a DXF file with ezdxf and prints its audit: "errors N" and "fixes N" (each with a line per
# error or repair after it), then one line per model-space
# entity with its type and whether its layer exists in the LAYER table ("unread" for a type whose
# layer ezdxf does not read, as the R13 OLEFRAME).
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("errors", len(auditor.errors))
for error in auditor.errors:
    print("error", error.code, error.message)
print("fixes", len(auditor.fixes))
for fix in auditor.fixes:
    print("fix", fix.code, fix.message)
layers = {layer.dxf.name.upper() for layer in doc.layers}
for entity in doc.modelspace():
    if entity.dxf.is_supported("layer"):
        print(entity.dxftype(), entity.dxf.layer.upper() in layers)
    else:
        print(entity.dxftype(), "unread")
