"""Reads a DXF file with ezdxf, audits it and prints the header variables the tests check.

Usage: check_dxf_header.py FILE

Prints ACADVER, EXTMIN, EXTMAX, LTSCALE and HANDSEED as read, one a line (reals with at most 6
decimals, trailing zeros cut), then the number of errors that ezdxf's audit reports. ACADVER is
the version the file declared: ezdxf loads R13 and R14 files as R2000.
Exit status 0 when the file was read, 1 when ezdxf could not read it.
"""

import sys

import ezdxf


def num(value):
    text = f"{value:.6f}".rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def main():
    try:
        doc = ezdxf.readfile(sys.argv[1])
    except (IOError, ezdxf.DXFError) as error:
        print(f"not read: {error}")
        return 1
    header = doc.header
    print(f"ACADVER={doc.loaded_dxfversion}")
    for name in ("$EXTMIN", "$EXTMAX"):
        print(f"{name[1:]}=" + ",".join(num(v) for v in header[name]))
    print(f"LTSCALE={num(header['$LTSCALE'])}")
    print(f"HANDSEED={header['$HANDSEED']}")
    auditor = doc.audit()
    print(f"audit errors={len(auditor.errors)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
