// The image converter: MARFIN.EXE SOURCE OUTPUT TOBMP. Exit status 0 when OUTPUT was written;
// otherwise 1, and no OUTPUT appears (it is written under a temporary name and renamed).

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "tools/marfin/bitmap_writer.h"

namespace {

constexpr std::string_view ToBitmapWord = "TOBMP";
// Larger pictures are refused rather than filling the memory.
constexpr int MaxSide = 30000;
// 268,435,456 pixels. The side limit alone would let 30000 * 30000 = 900,000,000 through.
constexpr qint64 MaxPixels = qint64{256} << 20;

std::vector<uint8_t> RgbRows(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<uint8_t> rows;
    rows.reserve(static_cast<size_t>(rgb.width()) * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* line = rgb.constScanLine(y);
        // Copies only the width * 3 bytes of pixels, as QImage pads its scan lines to four bytes
        // and the encoder expects rows without gaps.
        rows.insert(rows.end(), line, line + static_cast<size_t>(rgb.width()) * 3);
    }
    return rows;
}

// Writes the whole file beside the output and renames it at the end, so a failed write leaves no
// partial output under the final name.
bool WriteBitmap(const QImage& image, const std::filesystem::path& output) {
    const std::vector<uint8_t> file =
        marfin::EncodeBitmap24(image.width(), image.height(), RgbRows(image));
    std::filesystem::path temporary = output;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
        if (!out) {
            std::filesystem::remove(temporary);
            return false;
        }
    }
    std::error_code error;
    // With an error code the rename reports failure by its result and does not throw.
    std::filesystem::rename(temporary, output, error);
    return !error;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || argv[3] != ToBitmapWord) {
        std::fprintf(stderr, "usage: MARFIN.EXE SOURCE OUTPUT TOBMP\n");
        return 1;
    }
    QCoreApplication application(argc, argv);
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    const QSize size = reader.size();
    // Tested before the picture is decoded, so an oversized one costs no memory. A reader that
    // cannot tell the size passes on to the check below.
    if (size.isValid() && (size.width() > MaxSide || size.height() > MaxSide ||
                           qint64{size.width()} * size.height() > MaxPixels)) {
        return 1;
    }
    const QImage image = reader.read();
    // A failed read gives a null image; the sides are tested again on the decoded picture.
    if (image.isNull() || image.width() > MaxSide || image.height() > MaxSide) {
        return 1;
    }
    return WriteBitmap(image, argv[2]) ? 0 : 1;
}
