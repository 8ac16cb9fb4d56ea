#!/bin/sh
# Rewrites the golden files of this folder from the current code: the one-page PDF (check the new
# file by eye, it is text apart from the image stream, and with qpdf --check) and the item images
# of the pen and line-type list boxes (one character a pixel; look at every changed pixel) before
# committing them.
# Usage: tests/data/print/make_golden.sh BUILD_FOLDER
set -eu
build=${1:?usage: make_golden.sh BUILD_FOLDER}
CORVEX_UPDATE_GOLDEN=1 "$build/tests/print/print_test" --gtest_filter='PdfDocument.OnePageMatchesGoldenFile'
CORVEX_UPDATE_GOLDEN=1 QT_QPA_PLATFORM=offscreen "$build/tests/print/ui/print_ui_test" \
  --gtest_filter='ListItemImageTest.*'
