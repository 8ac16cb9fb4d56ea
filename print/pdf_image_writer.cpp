// Bitmaps as image objects: 8-bit grey or RGB samples, RunLength-compressed, each followed by an
// object that holds the stream's length, which is known only once the stream is written.

#include "print/output_file.h"
#include "print/pdf_document.h"
#include "print/pdf_number.h"
#include "print/run_length_encoder.h"

namespace print {

// Looks the bitmap up by its handle, not by its pixels, so registering the same handle again
// returns the number it already has and the image is written once.
int32_t CPdfDocument::RegisterPdfImage(BitmapHandle bitmap) {
    for (const PdfImageRecord& image : m_imageRecords) {
        if (image.bitmap == bitmap) {
            return image.imageNumber;
        }
    }
    PdfImageRecord image;
    // Both numbers are taken at registration, so the image can be referred to, and its dictionary
    // can name the length object, before either is written.
    image.imageNumber = NextObjectNumber();
    image.lengthNumber = NextObjectNumber();
    image.bitmap = bitmap;
    m_imageRecords.push_back(image);
    return image.imageNumber;
}

int16_t CPdfDocument::WritePdfImages(const BitmapPixels& bitmaps) {
    for (const PdfImageRecord& image : m_imageRecords) {
        if (WriteImage(image, bitmaps) != Ok) {
            return Failed;
        }
    }
    return Ok;
}

// Writes the dictionary, the compressed samples row by row, then the length object. The colour
// space and the samples per pixel both hang on m_monochrome and must agree.
int16_t CPdfDocument::WriteImage(const PdfImageRecord& image, const BitmapPixels& bitmaps) {
    int width = bitmaps.GetBitmapWidth(image.bitmap);
    int height = bitmaps.GetBitmapHeight(image.bitmap);
    RecordObjectOffset(image.imageNumber);
    if (WriteLines({PdfObjectLine(image.imageNumber), "<<", " /Type /XObject", " /Subtype /Image",
                    " /Width " + PdfInteger(width), " /Height " + PdfInteger(height),
                    m_monochrome != 0 ? " /ColorSpace /DeviceGray" : " /ColorSpace /DeviceRGB",
                    " /BitsPerComponent 8", " /Length " + PdfReference(image.lengthNumber),
                    " /Filter [ /RunLengthDecode ]", ">>", "stream"}) != Ok) {
        return Failed;
    }
    RunLengthEncoder encoder(*m_file);
    encoder.Start();
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            uint32_t pixel = bitmaps.GetBitmapPixel(column, row, image.bitmap);
            // The casts keep the low byte: 0x336699 gives 0x33, 0x66 and 0x99, and as grey (51 +
            // 102 + 153) / 3 = 102. The sum is formed as int, so it cannot wrap at 255.
            uint8_t red = static_cast<uint8_t>(pixel >> 16);
            uint8_t green = static_cast<uint8_t>(pixel >> 8);
            uint8_t blue = static_cast<uint8_t>(pixel);
            bool added = m_monochrome != 0
                             ? encoder.Add(static_cast<uint8_t>((red + green + blue) / 3))
                             : encoder.Add(red) && encoder.Add(green) && encoder.Add(blue);
            if (!added) {
                return Fail();
            }
        }
    }
    // Finish must come before "endstream". Its result is negative on failure, otherwise it is the
    // value written as the stream's length.
    int64_t length = encoder.Finish();
    if (length < 0) {
        return Fail();
    }
    if (WriteLines({"endstream", "endobj"}) != Ok) {
        return Failed;
    }
    RecordObjectOffset(image.lengthNumber);
    return WriteLines({PdfObjectLine(image.lengthNumber), " " + PdfInteger(length), "endobj"});
}

} // namespace print
