#!/bin/sh
# Makes tex_builtin_encoding.pdf from tex_builtin_encoding.tex with pdfTeX (Debian's
# texlive-latex-base), as the fixture of Type 1 fonts read by their built-in encodings. The
# tests read the PDF as it is stored and need no TeX.
#
# Usage: make_tex_fixture.sh [OUTPUT_FOLDER]   (default: the folder of this script)
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here/tex_builtin_encoding.tex" "$work/"
(cd "$work" && SOURCE_DATE_EPOCH=0 FORCE_SOURCE_DATE=1 \
    pdftex -interaction=batchmode tex_builtin_encoding.tex >/dev/null)
cp "$work/tex_builtin_encoding.pdf" "$out/"
