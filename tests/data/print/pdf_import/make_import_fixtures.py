#!/usr/bin/python3
"""Makes the PDF fixtures of the PDF page import tests with python3-reportlab.

page.pdf, page 1: lines in RGB and CMYK colours, a dashed line, a rectangle filled and stroked,
a Bezier curve, texts in a Type 1 font (one under a "cm" that scales by 2, one shown by a TJ
array), a text in a Shift-JIS CID font and one in a TrueType font under a "cm" that scales by 1.5.
Pages 2, 3 and 4 are turned by 90, 180 and 270 degrees and hold one line each.
one_page.pdf: page 1 alone.
winansi.pdf: texts of the standard fonts, which reportlab writes under /WinAnsiEncoding, with
characters above 0x7F: a degree sign, a plus-minus sign and a micro sign.

Usage: make_import_fixtures.py [OUTPUT_FOLDER]   (default: the folder of this script)
"""

import os
import sys

from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.cidfonts import CIDFont
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

IPA_GOTHIC = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"


def draw_first_page(pdf):
    pdf.setLineWidth(0.5)
    pdf.setStrokeColorRGB(1, 0, 0)
    pdf.line(72, 72, 300, 72)
    pdf.setStrokeColorCMYK(0, 0, 0, 1)
    pdf.line(72, 72, 72, 300)
    pdf.setStrokeColorRGB(0, 0, 1)
    pdf.setDash([6, 3])
    pdf.line(100, 500, 400, 500)
    pdf.setDash()
    pdf.setFillColorRGB(0, 1, 0)
    pdf.rect(50, 600, 100, 50, fill=1, stroke=1)
    pdf.bezier(100, 100, 150, 200, 250, 200, 300, 100)
    pdf.setFillColorRGB(0, 0, 0)
    pdf.setFont("Helvetica", 12)
    pdf.drawString(100, 750, "PLAIN")
    pdf.saveState()
    pdf.translate(300, 300)
    pdf.scale(2, 2)
    pdf.drawString(0, 0, "SCALED")
    pdf.restoreState()
    # reportlab shows strings with Tj only: the TJ array is written as it stands.
    pdf._code.append("BT /F1 12 Tf 1 0 0 1 100 400 Tm [(SP) -500 (ACED)] TJ ET")
    pdf.setFont("HeiseiMin-W3-90ms-RKSJ-H", 14)
    pdf.drawString(100, 200, "日本語".encode("cp932").decode("latin-1"))
    pdf.saveState()
    pdf.translate(300, 150)
    pdf.scale(1.5, 1.5)
    pdf.setFont("IPAGothic", 10)
    pdf.drawString(0, 0, "漢字かな")
    pdf.restoreState()
    pdf.showPage()


def write_winansi(path):
    pdf = canvas.Canvas(path, pagesize=A4, pageCompression=0, invariant=1)
    pdf.setFont("Helvetica", 12)
    pdf.drawString(100, 700, "45\u00b0 \u00b10.1 5 \u00b5m")
    pdf.setFont("Times-Roman", 12)
    pdf.drawString(100, 650, "\u00c4nderung")
    pdf.save()


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    pdfmetrics.registerFont(CIDFont("HeiseiMin-W3", "90ms-RKSJ-H"))
    pdfmetrics.registerFont(TTFont("IPAGothic", IPA_GOTHIC))
    pdf = canvas.Canvas(os.path.join(folder, "page.pdf"), pagesize=A4, pageCompression=0,
                        invariant=1)
    draw_first_page(pdf)
    for rotation in (90, 180, 270):
        pdf.setPageRotation(rotation)
        pdf.line(100, 100, 200, 100)
        pdf.showPage()
    pdf.save()
    single = canvas.Canvas(os.path.join(folder, "one_page.pdf"), pagesize=A4, pageCompression=0,
                           invariant=1)
    draw_first_page(single)
    single.save()
    write_winansi(os.path.join(folder, "winansi.pdf"))


if __name__ == "__main__":
    main()
