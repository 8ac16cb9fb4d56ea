#!/usr/bin/python3
"""Makes the PDF fixtures of the PDF reader tests.

Base files come from python3-reportlab; qpdf rewrites them into an uncompressed variant, a Flate
variant and one with object streams, and this script appends an incremental update with /Prev.
The filter vectors come from Python's zlib and base64 and from an LZW encoder checked against
python3-pdfminer's decoder.

Usage: make_fixtures.py [OUTPUT_FOLDER]   (default: the folder of this script)
"""

import base64
import os
import re
import subprocess
import sys
import zlib

from reportlab.lib.pagesizes import A4, landscape
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.cidfonts import CIDFont, UnicodeCIDFont
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

IPA_GOTHIC = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"

# Texts of the fixtures, one string per line of the page.
CID_TEXTS = ["Shift-JIS 日本語のテキスト", "半角ｶﾅ and ASCII 123"]
UNICODE_TEXTS = ["ユニコード符号化 図面"]
VERTICAL_TEXT = "縦書き"
TRUETYPE_TEXTS = ["TrueType 漢字かな交じり", "Line two: ①②③"]


def new_canvas(path, size=A4):
    pdf = canvas.Canvas(path, pagesize=size, pageCompression=0, invariant=1)
    return pdf


def make_lines(path):
    pdf = new_canvas(path)
    pdf.setLineWidth(0.5)
    pdf.line(72, 72, 300, 72)
    pdf.line(72, 72, 72, 300)
    pdf.bezier(100, 100, 150, 200, 250, 200, 300, 100)
    pdf.circle(200, 400, 50)
    pdf.showPage()
    pdf.setPageSize(landscape(A4))
    pdf.rect(50, 50, 200, 100)
    pdf.showPage()
    pdf.save()


def shift_jis(text):
    """Fonts with a Shift-JIS encoding take the encoded bytes, one character per byte."""
    return text.encode("cp932").decode("latin-1")


def make_cid_text(path):
    pdfmetrics.registerFont(CIDFont("HeiseiMin-W3", "90ms-RKSJ-H"))
    pdfmetrics.registerFont(CIDFont("HeiseiMin-W3", "90ms-RKSJ-V"))
    pdfmetrics.registerFont(UnicodeCIDFont("HeiseiKakuGo-W5"))
    pdf = new_canvas(path)
    y = 750
    for text in CID_TEXTS:
        pdf.setFont("HeiseiMin-W3-90ms-RKSJ-H", 14)
        pdf.drawString(72, y, shift_jis(text))
        y -= 40
    for text in UNICODE_TEXTS:
        pdf.setFont("HeiseiKakuGo-W5", 14)
        pdf.drawString(72, y, text)
        y -= 40
    pdf.setFont("HeiseiMin-W3-90ms-RKSJ-V", 14)
    pdf.drawString(400, 400, shift_jis(VERTICAL_TEXT))
    pdf.showPage()
    pdf.save()


def make_truetype(path):
    pdfmetrics.registerFont(TTFont("IPAGothic", IPA_GOTHIC))
    pdf = new_canvas(path)
    y = 750
    for text in TRUETYPE_TEXTS:
        pdf.setFont("IPAGothic", 16)
        pdf.drawString(72, y, text)
        y -= 40
    pdf.showPage()
    pdf.save()


def qpdf(*args):
    subprocess.run(["qpdf", "--deterministic-id", *args], check=True)


def append_update(source, target):
    """An incremental update: a new version of page 1's content stream and a second
    cross-reference section whose trailer points back with /Prev."""
    data = open(source, "rb").read()
    previous = int(re.findall(rb"startxref\s+(\d+)", data)[-1])
    trailer = data[data.rindex(b"trailer"):]
    size = int(re.search(rb"/Size (\d+)", trailer).group(1))
    root = re.search(rb"/Root (\d+ \d+ R)", trailer).group(1)
    # qpdf's QDF form labels each page's content stream.
    contents = int(re.search(rb"%% Contents for page 1\n(?:%%[^\n]*\n)*(\d+) 0 obj", data).group(1))
    body = b"0 0 1 RG 10 10 m 20 20 l S\n"
    if not data.endswith(b"\n"):
        data += b"\n"
    offset = len(data)
    obj = b"%d 0 obj\n<< /Length %d >>\nstream\n%sendstream\nendobj\n" % (contents, len(body), body)
    xref_offset = offset + len(obj)
    xref = b"xref\n%d 1\n%010d 00000 n \n" % (contents, offset)
    tail = b"trailer\n<< /Size %d /Root %s /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (
        size, root, previous, xref_offset)
    open(target, "wb").write(data + obj + xref + tail)


def append_stream_update(source, target, hybrid):
    """An incremental update of a file whose cross-reference is a stream: a new version of page
    1's content stream listed in an uncompressed cross-reference stream. Plain: the stream is
    the update's cross-reference, its /Prev the older stream. Hybrid: the update's classic section
    lists nothing and its trailer names the stream with /XRefStm, as files readable by older
    readers do."""
    data = open(source, "rb").read()
    previous = int(re.findall(rb"startxref\s+(\d+)", data)[-1])
    pages = subprocess.run(["qpdf", "--show-pages", source], check=True, capture_output=True).stdout
    contents = int(re.search(rb"page 1: .*\n  content:\n    (\d+) 0 R", pages).group(1))
    head = data[previous:previous + 2000]
    size = int(re.search(rb"/Size (\d+)", head).group(1))
    root = re.search(rb"/Root (\d+ \d+ R)", head).group(1)
    body = b"0 0 1 RG 10 10 m 20 20 l S\n"
    if not data.endswith(b"\n"):
        data += b"\n"
    offset = len(data)
    obj = b"%d 0 obj\n<< /Length %d >>\nstream\n%sendstream\nendobj\n" % (contents, len(body), body)
    stream_number = size
    stream_offset = offset + len(obj)
    rows = bytes([1]) + offset.to_bytes(4, "big") + bytes(2)
    rows += bytes([1]) + stream_offset.to_bytes(4, "big") + bytes(2)
    links = b"/Root %s" % root if not hybrid else b""
    prev = b" /Prev %d" % previous if not hybrid else b""
    xref = (b"%d 0 obj\n<< /Type /XRef /Size %d /W [1 4 2] /Index [%d 1 %d 1] %s%s /Length %d >>\n"
            b"stream\n" % (stream_number, size + 1, contents, stream_number, links, prev, len(rows))
            + rows + b"\nendstream\nendobj\n")
    if not hybrid:
        tail = b"startxref\n%d\n%%%%EOF\n" % stream_offset
        open(target, "wb").write(data + obj + xref + tail)
        return
    classic_offset = stream_offset + len(xref)
    classic = b"xref\n0 1\n0000000000 65535 f \n"
    tail = b"trailer\n<< /Size %d /Root %s /Prev %d /XRefStm %d >>\nstartxref\n%d\n%%%%EOF\n" % (
        size + 1, root, previous, stream_offset, classic_offset)
    open(target, "wb").write(data + obj + xref + classic + tail)


def lzw_encode(data):
    """LZW with early change, as PDF's LZWDecode reads it: clear code first, 257 at the end.
    The decoder defines each entry one code later than the encoder, so a code is one bit wider
    once the encoder's table has passed 511, 1023 or 2047 entries."""
    table = {bytes([i]): i for i in range(256)}
    next_code = 258
    bits, count, out = 0, 0, bytearray()

    def emit(code):
        nonlocal bits, count
        width = 9 if next_code < 512 else 10 if next_code < 1024 else 11 if next_code < 2048 else 12
        bits = (bits << width) | code
        count += width
        while count >= 8:
            count -= 8
            out.append((bits >> count) & 0xFF)

    emit(256)
    current = b""
    for byte in data:
        candidate = current + bytes([byte])
        if candidate in table:
            current = candidate
            continue
        emit(table[current])
        table[candidate] = next_code
        next_code += 1
        current = bytes([byte])
    if current:
        emit(table[current])
    emit(257)
    if count:
        out.append((bits << (8 - count)) & 0xFF)
    return bytes(out)


def make_filter_vectors(folder):
    from pdfminer.lzw import lzwdecode

    # Long enough for LZW codes of 10 and 11 bits.
    plain = b"".join(b"BT /F1 12 Tf 72 %d Td (Line %d of the filter test) Tj ET\n" % (700 - i, i)
                     for i in range(300)) + bytes(range(256)) + b"a" * 40
    lzw = lzw_encode(plain)
    assert lzwdecode(lzw) == plain
    vectors = {
        "plain.bin": plain,
        "flate.bin": zlib.compress(plain, 9),
        "ascii85.bin": base64.a85encode(plain, wrapcol=72) + b"~>",
        "asciihex.bin": plain.hex().upper().encode() + b">",
        "lzw.bin": lzw,
        "ascii85_flate.bin": base64.a85encode(zlib.compress(plain), wrapcol=72) + b"~>",
    }
    for name, data in vectors.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    path = lambda name: os.path.join(folder, name)
    make_lines(path("lines.pdf"))
    make_cid_text(path("cid_text.pdf"))
    make_truetype(path("truetype.pdf"))
    for base in ("lines", "cid_text", "truetype"):
        qpdf("--qdf", "--object-streams=disable", path(base + ".pdf"), path(base + "_qdf.pdf"))
        qpdf("--compress-streams=y", "--object-streams=disable", path(base + ".pdf"),
             path(base + "_flate.pdf"))
    qpdf("--object-streams=generate", path("lines.pdf"), path("lines_objstm.pdf"))
    append_update(path("lines_qdf.pdf"), path("lines_update.pdf"))
    append_stream_update(path("lines_objstm.pdf"), path("lines_objstm_update.pdf"), False)
    append_stream_update(path("lines_objstm.pdf"), path("lines_objstm_hybrid.pdf"), True)
    make_filter_vectors(folder)


if __name__ == "__main__":
    main()
