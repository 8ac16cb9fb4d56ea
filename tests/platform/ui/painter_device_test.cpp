// The painter device against the raster device: the same drawing calls ink the same pixels
// (thin lines may differ in their end pixel, which the painter includes).

#include "platform/ui/painter_device.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <functional>
#include <vector>

#include "platform/raster_device.h"

namespace {

using platform::DevicePoint;
using platform::DeviceRect;
using platform::DrawDevice;

constexpr int Size = 64;

// The inked count only gives a failure message its scale; the test judges by the different pixels.
struct Difference {
    int inked = 0;     // pixels the raster device inked
    int different = 0; // pixels whose colour differs
};

// Runs the same drawing on a painter over an image and on a raster device, then compares the two
// pixel by pixel. The function is called twice, so it must not carry state from one run to the
// next.
Difference Compare(const std::function<void(DrawDevice&)>& draw) {
    QImage image(Size, Size, QImage::Format_RGB32);
    // A new QImage has undefined contents; white matches the surface the raster device starts
    // with.
    image.fill(Qt::white);
    {
        // The enclosing block destroys the device and then the painter it draws through, so
        // painting has ended before the image is read.
        QPainter painter(&image);
        platform::PainterDevice device(painter, {0, 0, Size, Size});
        draw(device);
    }
    platform::RasterDevice raster(Size, Size);
    draw(raster);
    Difference result;
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const QRgb painted = image.pixel(x, y);
            const platform::Color expected = raster.Pixel(x, y);
            result.inked += expected != platform::White ? 1 : 0;
            // The colour is rebuilt from its three channels, because QRgb carries an alpha byte
            // and need not be packed like Color.
            result.different += platform::Rgb(static_cast<uint8_t>(qRed(painted)),
                                              static_cast<uint8_t>(qGreen(painted)),
                                              static_cast<uint8_t>(qBlue(painted))) != expected
                                    ? 1
                                    : 0;
        }
    }
    return result;
}

// Red on one diagonal and blue on the other, so an image mirrored along one axis would differ at
// every pixel.
class TwoByTwo final : public platform::ImageSource {
public:
    int Width() const override { return 2; }
    int Height() const override { return 2; }
    platform::Color Pixel(int x, int y) const override {
        return x == y ? platform::Rgb(255, 0, 0) : platform::Rgb(0, 0, 255);
    }
};

TEST(PainterDevice, DrawsWhatTheRasterDeviceDraws) {
    // QGuiApplication keeps references to argc and argv, which therefore have to live as long as
    // it does; static storage gives all of them the same span.
    static int argc = 1;
    static char name[] = "painter_device_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    const platform::Pen red{platform::PenStyle::Solid, 1, platform::Rgb(255, 0, 0)};
    const platform::Brush blue{platform::BrushStyle::Solid, platform::Rgb(0, 0, 255)};
    struct Case {
        const char* what;
        std::function<void(DrawDevice&)> draw;
        // An upper limit on the pixels that may differ, not an exact count.
        int allowed; // end pixels
    };
    // The cases capture these points, the pen and the brush by reference, so they must stay alive
    // until the loop below has run.
    const std::vector<DevicePoint> zigzag = {{5, 5}, {50, 5}, {50, 40}, {10, 60}};
    const std::vector<DevicePoint> triangle = {{5, 5}, {60, 10}, {20, 55}};
    const Case cases[] = {
        {"lines",
         [&](DrawDevice& d) {
             d.SelectPen(red);
             d.MoveTo(3, 3);
             d.LineTo(60, 3);
             d.LineTo(60, 50);
         },
         2},
        // The end pixel, and a pixel where the slanted segment lies halfway between two.
        {"polyline",
         [&](DrawDevice& d) {
             d.SelectPen(red);
             d.Polyline(zigzag);
         },
         2},
        // Slanted edges step to their next row a pixel apart from the raster device's; the
        // inside is the same.
        {"polygon",
         [&](DrawDevice& d) {
             d.SelectPen(red);
             d.SelectBrush(blue);
             d.Polygon(triangle);
         },
         170},
        {"filled rectangle",
         [&](DrawDevice& d) {
             d.SelectPen(red);
             d.SelectBrush(blue);
             d.Rectangle({10, 10, 40, 30});
         },
         0},
        {"hollow rectangle",
         [&](DrawDevice& d) {
             d.SelectPen(red);
             d.Rectangle({10, 10, 40, 30});
         },
         0},
        {"clipped rectangle",
         [&](DrawDevice& d) {
             d.SelectPen(red);
             d.SelectBrush(blue);
             d.IntersectClipRect({0, 0, 30, 64});
             // Columns 0 to 29 remain after the first call, and this one takes the upper left 20 x
             // 20 corner out of them, so the rectangle loses a corner as well as its right side.
             d.ExcludeClipRect({0, 0, 20, 20});
             d.Rectangle({10, 10, 50, 50});
             d.ResetClip();
             // This rectangle lies wholly outside the earlier clip and appears only if the reset
             // took effect.
             d.Rectangle({55, 55, 60, 60});
         },
         0},
        {"stretched image",
         [&](DrawDevice& d) {
             // The target is 32 x 16, so a source pixel becomes a block of 16 x 8.
             d.StretchImage({8, 8, 40, 24}, TwoByTwo());
         },
         0},
        {"pixels ignore the raster operation",
         [&](DrawDevice& d) {
             // RopNop would leave the surface as it is if it applied here; the pixel must be
             // painted all the same.
             d.SetRop2(platform::RopNop);
             d.SetPixel(7, 9, platform::Rgb(1, 2, 3));
         },
         0},
        {"no-operation pen draws nothing",
         [&](DrawDevice& d) {
             d.SelectPen(red);
             d.SetRop2(platform::RopNop);
             d.Rectangle({10, 10, 40, 30});
         },
         0},
        {"null pen",
         [&](DrawDevice& d) {
             // With no outline to cover the border, both devices must agree on how far the fill
             // alone reaches.
             d.SelectPen({platform::PenStyle::Null, 1, 0});
             d.SelectBrush(blue);
             d.Rectangle({10, 10, 40, 30});
         },
         0},
    };
    for (const Case& c : cases) {
        const Difference difference = Compare(c.draw);
        EXPECT_LE(difference.different, c.allowed)
            << c.what << ": " << difference.different << " of " << difference.inked;
    }
    // The painter keeps its clip region for what it cannot see.
    QImage image(Size, Size, QImage::Format_RGB32);
    QPainter painter(&image);
    platform::PainterDevice device(painter, {0, 0, Size, Size});
    device.IntersectClipRect({0, 0, 10, 10});
    EXPECT_TRUE(device.RectVisible({5, 5, 20, 20}));
    // The clip ends before column and row 10, so a rectangle that merely touches its corner is not
    // visible.
    EXPECT_FALSE(device.RectVisible({10, 10, 20, 20}));
    // The painter device has the same coordinate limit as the raster device and refuses the box
    // too.
    EXPECT_FALSE(device.Ellipse({0, 0, platform::MaxEllipseCoordinate + 1, 10}));
}

} // namespace
