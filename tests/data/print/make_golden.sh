#!/bin/sh
# Rewrites the golden PDF files of this folder from the current writer. Check the new file by eye
# (it is text apart from the image stream) and with qpdf --check before committing it.
# Usage: tests/data/print/make_golden.sh BUILD_FOLDER
set -eu
build=${1:?usage: make_golden.sh BUILD_FOLDER}
CORVEX_UPDATE_GOLDEN=1 "$build/tests/print/print_test" --gtest_filter='PdfDocument.OnePageMatchesGoldenFile'
