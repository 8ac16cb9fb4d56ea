/*
 * Draws one tile of the drawing by walking the element list, mapping each printed element to
 * device pixels and passing it on as segments, text or an image. The same walk serves a device, a
 * PDF content stream and a dry run that only finds out whether the tile has content. All steps
 * share the single PageState: ResetState and SetUpTile must fill it before anything is drawn, and
 * Finish releases the per-call parts on every return. Pens are created before the first element,
 * and EndPageRendering writes the last pending polyline before a PDF page is closed.
 */
#include "print/page_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/display/dib_decoder.h"
#include "engine/display/truncation.h"
#include "engine/model/element_list.h"
#include "engine/model/element_side_tables.h"
#include "engine/model/window_clip.h"
#include "platform/angle_units.h"
#include "platform/number_text.h"
#include "print/page_cut_order_marks.h"
#include "print/page_geometry.h"
#include "print/page_lines.h"
#include "print/page_text.h"
#include "print/pdf_document.h"

namespace print {

namespace {

using display::TruncToInt;

constexpr int InitialMarkEntries = 10000;
constexpr int MarkGrowth = 5000;
// One pass for each of the pens 1 to 12.
constexpr int PenSortPasses = 12;
// Largest absolute pixel coordinate of an arc's bounding box that is still given to the device;
// larger arcs are cut into chords.
constexpr int ShortcutLimit = 16000;
// Keeps (r - 1) / r within the domain of acos and away from a division by zero. At 5 pixels the
// step is acos(0.8), about 36.9 degrees, the coarsest there is.
constexpr double MinimumArcRadius = 5.0;
// In degrees; limits a full circle to about 1800 chords, however large its radius.
constexpr double MinimumArcStep = 0.2;

enum class Output { Job, Preview };

std::string Fixed4(double value) {
    return platform::FormatRealFixed(value, 4);
}

// Sets up the device window and the logical tile; false for an empty tile.
bool SetUpTile(PageRenderState& state, const PrintState& print) {
    const PrintDeviceRect& device = print.tileDeviceRect;
    state.deviceX0 = device.x0;
    state.deviceY0 = device.y0;
    state.deviceX1 = device.x1;
    state.deviceY1 = device.y1;
    state.deviceWidth = state.deviceX1 - state.deviceX0;
    state.deviceHeight = state.deviceY1 - state.deviceY0;
    state.drawRequest = print.drawRequest;
    // Logical units per world unit. A paper without width gives 0, which makes the logical width 0
    // and has the tile refused below.
    const double fx =
        print.paperLimits.width != 0 ? print.logicalExtentX / print.paperLimits.width : 0;
    const double fy =
        print.paperLimits.height != 0 ? print.logicalExtentY / print.paperLimits.height : 0;
    const PrintWindow& tile = print.tileWindow;
    state.logicalX0 = TruncToInt(tile.x0 * fx);
    state.logicalY0 = TruncToInt(tile.y0 * fy);
    state.logicalX1 = TruncToInt(tile.x1 * fx);
    state.logicalY1 = TruncToInt(tile.y1 * fy);
    state.logicalWidth = TruncToInt(tile.width * fx);
    state.logicalHeight = TruncToInt(tile.height * fy);
    // The logical sizes are already truncated, so a tile smaller than one logical unit is refused
    // as well: with 100 units per world unit, a width of 0.005 gives 0.5 and becomes 0.
    return state.logicalWidth != 0 && state.logicalHeight != 0 && device.width != 0 &&
           device.height != 0 && tile.width != 0 && tile.height != 0;
}

void ResetState(PageRenderState& state, const PrintState& print, PrintJobState& job) {
    state.print = &print;
    state.job = &job;
    state.pdf = nullptr;
    // The size of the mark vectors is only room; markCount says how many entries are in use.
    state.markX.assign(InitialMarkEntries, 0);
    state.markY.assign(InitialMarkEntries, 0);
    state.markCount = 0;
    state.points.clear();
    // No pen has the number -1, so the first element always counts as a pen change.
    state.currentPen = -1;
    state.pensCreated = false;
    state.dashCount = 0;
    state.dashPhase = 0;
}

// Leaves the state as every return does: no writer, no mark runs, no label font.
int16_t Finish(PageRenderState& state, int16_t result) {
    state.pdf = nullptr;
    state.markX = {};
    state.markY = {};
    state.markCount = 0;
    state.ownLabelFont.reset();
    return result;
}

bool IsPrinted(const PageRenderState& state, const model::ElementRecord& element) {
    const PrintState& print = *state.print;
    // The pen and layer ranges are checked here because both values index arrays below; pen 0
    // would otherwise turn into index -1.
    if (element.type == model::ElementType::Auxiliary ||
        (element.state & model::StateDeletedBit) != 0 || element.pen == 0 ||
        element.pen > print.penFlags.size() || element.layer >= model::LayerCount) {
        return false;
    }
    if ((print.layerDisplay.layerFlags[element.layer] & state.drawRequest.layerMask) == 0) {
        return false;
    }
    if ((print.penFlags[element.pen - 1u] & 1) == 0) {
        return false;
    }
    // With pen sorting, pass 0 takes pen 1 and pass 11 takes pen 12, so an element is drawn in
    // just one of the passes.
    return print.settings.penSort == 0 || element.pen == state.pass + 1;
}

bool IsDrawnType(model::ElementType type) {
    return type == model::ElementType::Line || type == model::ElementType::Arc ||
           type == model::ElementType::Text || type == model::ElementType::Bitmap;
}

// Runs after clipping. Neighbouring chords share the same floating-point end point, so where
// neither is clipped there they truncate to equal integers, and CollectChord can recognise the
// continuation by plain comparison.
void TruncateSegment(PageRenderState& state, const model::ElementRecord& chord) {
    state.segment = {TruncToInt(chord.line.x1), TruncToInt(chord.line.y1),
                     TruncToInt(chord.line.x2), TruncToInt(chord.line.y2)};
}

// Uses the cut sequence of the current element, so a run has to be sent before the next element is
// read into the state.
void SendMarkRun(PageRenderState& state) {
    if (state.markCount > 0) {
        DrawCutOrderMarks(state.element.cutSequence, state.markX, state.markY, state.markCount);
        state.markCount = 0;
    }
}

void AppendMarkPoint(PageRenderState& state, int32_t x, int32_t y) {
    if (state.markCount >= static_cast<int32_t>(state.markX.size())) {
        state.markX.resize(state.markX.size() + MarkGrowth, 0);
        state.markY.resize(state.markY.size() + MarkGrowth, 0);
    }
    state.markX[static_cast<size_t>(state.markCount)] = x;
    state.markY[static_cast<size_t>(state.markCount)] = y;
    ++state.markCount;
}

// A drawn chord extends the run it continues, or ends it and starts the next.
void CollectChord(PageRenderState& state, const PageSegment& chord) {
    // With no points yet this wraps to a huge index, which is why markCount is tested first in the
    // condition below.
    const auto last = static_cast<size_t>(state.markCount - 1);
    if (state.markCount > 0 && state.markX[last] == chord.x1 && state.markY[last] == chord.y1) {
        AppendMarkPoint(state, chord.x2, chord.y2);
        return;
    }
    SendMarkRun(state);
    AppendMarkPoint(state, chord.x1, chord.y1);
    AppendMarkPoint(state, chord.x2, chord.y2);
}

// Maps the element copy in place, so its world coordinates are gone afterwards. Clipping works on
// the floating-point values, and only what remains in the tile is truncated to pixels.
void DrawLine(PageRenderState& state) {
    model::ElementRecord& element = state.element;
    element.line.x1 = DeviceXOf(state, element.line.x1);
    element.line.y1 = DeviceYOf(state, element.line.y1);
    element.line.x2 = DeviceXOf(state, element.line.x2);
    element.line.y2 = DeviceYOf(state, element.line.y2);
    if (model::ClipLineToWindow(DeviceWindowOf(state), element) == 2) {
        return;
    }
    TruncateSegment(state, element);
    if (PreparePageDashPattern() == 0) {
        AddPageDashedSegment();
        return;
    }
    AddPageLineSegment();
    // Only solid lines get here, as dashed ones have returned above; DrawArcSegmented limits its
    // marks in the same way.
    if (element.cutOrder >= 0) {
        const PageSegment& s = state.segment;
        const int32_t xs[] = {s.x1, s.x2};
        const int32_t ys[] = {s.y1, s.y2};
        DrawCutOrderMarks(element.cutSequence, xs, ys, 2);
    }
}

// The GDI shortcut of unrotated solid arcs on a device; false when the arc is to be segmented.
bool DrawArcByDevice(PageRenderState& state, const model::StoredElementRecord& stored) {
    const PrintState& print = *state.print;
    PrintJobState& job = *state.job;
    // Unlike a line, the arc is still in world units here and must stay so, because
    // DrawArcSegmented starts again from it when this function returns false.
    const model::ArcTail& arc = state.element.arc;
    if (state.pdf != nullptr || job.countOnly || !print.fastDraw2 || job.printDC == nullptr ||
        stored.ArcCache().rotation != 0) {
        return false;
    }
    const double sx = PageScaleX(state);
    const double sy = PageScaleY(state);
    auto deviceX = [&](double x) { return (x - print.tileWindow.x0) * sx + state.deviceX0; };
    auto deviceY = [&](double y) { return (y - print.tileWindow.y0) * sy + state.deviceY0; };
    const int xMin = TruncToInt(deviceX(arc.cx - arc.ra));
    const int xMax = TruncToInt(deviceX(arc.cx + arc.ra));
    const int yMin = TruncToInt(deviceY(arc.cy - arc.rb));
    const int yMax = TruncToInt(deviceY(arc.cy + arc.rb));
    for (const int v : {xMin, xMax, yMin, yMax}) {
        if (std::abs(v) > ShortcutLimit) {
            return false;
        }
    }
    const int xc = TruncToInt(deviceX(arc.cx));
    const int yc = TruncToInt(deviceY(arc.cy));
    // Orders the two angles so that the arc runs from low to high whatever the sign of the sweep:
    // start 90 with sweep -60 becomes 30 to 90.
    const double low = std::min(arc.start, arc.start + arc.sweep) * platform::RadiansPerDegree;
    const double high = std::max(arc.start, arc.start + arc.sweep) * platform::RadiansPerDegree;
    const platform::DevicePoint p1{TruncToInt(xc + std::cos(low) * arc.ra * sx),
                                   TruncToInt(yc + std::sin(low) * arc.rb * sy)};
    const platform::DevicePoint p2{TruncToInt(xc + std::cos(high) * arc.ra * sx),
                                   TruncToInt(yc + std::sin(high) * arc.rb * sy)};
    if (state.element.pen != state.currentPen) {
        // The gathered points belong to the old pen and must be written before the new one is
        // selected.
        FlushPendingPolyline();
        job.printDC->SelectPen(state.pens[state.element.pen]);
        state.currentPen = state.element.pen;
    }
    const int rows = job.vertRes;
    // Turns upward y into downward rows, with right and bottom one past the last pixel. With 1000
    // rows, no offset, yMin 100 and yMax 300, the top is 699 and the bottom 900.
    const platform::DeviceRect box{job.offX + xMin, rows - job.offY - yMax - 1,
                                   job.offX + xMax + 1, rows - job.offY - yMin};
    // The result of the device call is the answer, so a failed call makes DrawArc fall back to
    // chords.
    if (std::abs(arc.sweep) == 360) {
        return job.printDC->Ellipse(box);
    }
    // GDI draws the whole ellipse when both ends of an arc coincide, so a short arc whose ends are
    // within a pixel is added as a segment instead. A sweep of 180 or more with such close ends is
    // a nearly closed arc and stays with Arc.
    if (std::abs(arc.sweep) < 180 && std::abs(p1.x - p2.x) <= 1 && std::abs(p1.y - p2.y) <= 1) {
        state.segment = {job.offX + p1.x, job.offY + p1.y, job.offX + p2.x, job.offY + p2.y};
        AddPageLineSegment();
        return true;
    }
    return job.printDC->Arc(box, {job.offX + p1.x, rows - job.offY - p1.y - 1},
                            {job.offX + p2.x, rows - job.offY - p2.y - 1});
}

// The arc cut into chords of at most a pixel's deviation, each clipped and drawn.
void DrawArcSegmented(PageRenderState& state, bool solid) {
    const model::ArcTail arc = state.element.arc;
    const double sx = PageScaleX(state);
    const double sy = PageScaleY(state);
    const double cx = DeviceXOf(state, arc.cx);
    const double cy = DeviceYOf(state, arc.cy);
    const double r = std::max(std::max(arc.ra, arc.rb) * sx, MinimumArcRadius);
    // The angle whose cosine is 1 - 1/r: a radius of 100 pixels gives about 8.1 degrees, and the
    // chord then strays about a quarter pixel from the arc.
    const double step = std::max(std::acos((r - 1) / r) / platform::RadiansPerDegree, MinimumArcStep);
    const double end = arc.start + arc.sweep;
    const bool upward = end >= arc.start;
    const double rotation = arc.rotation * platform::RadiansPerDegree;
    const double cosR = std::cos(rotation);
    const double sinR = std::sin(rotation);
    auto pointAt = [&](double t, double& x, double& y) {
        const double px = arc.ra * std::cos(t * platform::RadiansPerDegree);
        const double py = arc.rb * std::sin(t * platform::RadiansPerDegree);
        x = cx + (px * cosR - py * sinR) * sx;
        y = cy + (px * sinR + py * cosR) * sy;
    };
    const bool marks = solid && state.element.cutOrder >= 0;
    double t = arc.start;
    double x = 0;
    double y = 0;
    pointAt(t, x, y);
    for (bool last = false; !last;) {
        t = upward ? t + step : t - step;
        // The last step is cut to the exact end angle: a sweep of 90 in steps of 36.9 gives chords
        // ending at 36.9, 73.8 and 90. A sweep of 0 still gives one chord, of no length.
        if (upward ? t >= end : t <= end) {
            t = end;
            last = true;
        }
        model::ElementRecord chord;
        // The chord starts at the unclipped end of the previous one, so clipping one chord never
        // shifts the next.
        chord.line.x1 = x;
        chord.line.y1 = y;
        pointAt(t, x, y);
        chord.line.x2 = x;
        chord.line.y2 = y;
        if (model::ClipLineToWindow(DeviceWindowOf(state), chord) == 2) {
            // The loop still ends after a clipped final chord, because last is already set. A
            // chord left out also breaks the mark run, as the next one no longer starts at the
            // run's last point.
            continue;
        }
        TruncateSegment(state, chord);
        if (!solid) {
            AddPageDashedSegment();
            continue;
        }
        // Copied before the call so that the marks get the chord as truncated here, whatever
        // happens to the shared segment.
        const PageSegment drawn = state.segment;
        AddPageLineSegment();
        if (marks) {
            CollectChord(state, drawn);
        }
    }
    if (marks) {
        SendMarkRun(state);
    }
}

void DrawArc(PageRenderState& state, const model::StoredElementRecord& stored) {
    // Prepared once per arc, not per chord, so that the dash phase carries on around the curve.
    const bool solid = PreparePageDashPattern() == 1;
    if (solid && DrawArcByDevice(state, stored)) {
        return;
    }
    DrawArcSegmented(state, solid);
}

void WriteImage(PageRenderState& state, int x1, int y1, int w, int h) {
    CPdfDocument& pdf = *state.pdf;
    const double k = PdfFactor(state.print->settings, state.print->scale);
    const int32_t number = pdf.RegisterPdfImage(state.element.bitmap.blockId);
    pdf.WriteContentLine("q");
    // A PDF image fills the unit square, so this matrix gives it its size and places its lower
    // left corner. Dividing by the page scale takes pixels back to world units, and k takes those
    // to PDF units. The surrounding q and Q keep the matrix from affecting later content.
    pdf.WriteContentLine(" " + Fixed4(w / PageScaleX(state) * k) + " 0.0000 0.0000 " +
                         Fixed4(h / PageScaleY(state) * k) + " " +
                         Fixed4(PdfXOf(state, x1)) + " " + Fixed4(PdfYOf(state, y1)) + " cm");
    pdf.WriteContentLine(" /Im" + std::to_string(number) + " Do");
    pdf.WriteContentLine("Q");
    pdf.UsePageImage(number);
}

void DrawBitmap(PageRenderState& state) {
    model::BitmapTail& bitmap = state.element.bitmap;
    PrintJobState& job = *state.job;
    bitmap.x1 = DeviceXOf(state, bitmap.x1);
    bitmap.y1 = DeviceYOf(state, bitmap.y1);
    bitmap.x2 = DeviceXOf(state, bitmap.x2);
    bitmap.y2 = DeviceYOf(state, bitmap.y2);
    const int x1 = TruncToInt(bitmap.x1);
    const int y1 = TruncToInt(bitmap.y1);
    const int x2 = TruncToInt(bitmap.x2);
    const int y2 = TruncToInt(bitmap.y2);
    const int outside = ClipTestExtents(state.element, DeviceWindowOf(state));
    // A dry run only needs to know whether the image touches the tile, so the block is not
    // decoded.
    if (job.countOnly) {
        if (outside != 2) {
            job.tileHasContent = 1;
        }
        return;
    }
    // Row of the image's upper edge. It stays a double until FitsGdiCoords has accepted it, since
    // the integer subtraction could overflow for a far-off y2.
    const double top = static_cast<double>(job.vertRes) - y2 - 1;
    if (outside == 2 || !FitsGdiCoords(x1, top)) {
        return;
    }
    // A block whose header, colour table or rows do not fit, or that has no pixels, is left out.
    const std::optional<display::DibImage> image =
        display::DecodeDib(model::GlobalBitmapBlocks().Find(bitmap.blockId));
    if (!image) {
        return;
    }
    // The image is not clipped: one that touches the tile is output at its full size.
    const int w = std::abs(x2 - x1);
    const int h = std::abs(y2 - y1);
    if (state.pdf != nullptr) {
        WriteImage(state, x1, y1, w, h);
    } else if (job.printDC != nullptr) {
        const int row = static_cast<int>(top);
        job.printDC->StretchImage({x1, row, x1 + w, row + h}, *image);
    }
}

void DrawElement(PageRenderState& state, const model::StoredElementRecord& stored) {
    switch (state.element.type) {
    case model::ElementType::Line:
        DrawLine(state);
        break;
    case model::ElementType::Arc:
        DrawArc(state, stored);
        break;
    case model::ElementType::Bitmap:
        DrawBitmap(state);
        break;
    case model::ElementType::Text:
        DrawPageText();
        break;
    default:
        break;
    }
}

// Has to run before ClearPageResources, as it asks which fonts and images the page used. A colour
// page with both gives "/ProcSet [ /PDF /Text /ImageC ]"; a page of lines alone writes nothing.
void WriteProcSet(PageRenderState& state) {
    CPdfDocument& pdf = *state.pdf;
    const bool fonts = pdf.GetPageFontCount() > 0;
    const bool images = pdf.GetPageImageCount() > 0;
    if (!fonts && !images) {
        return;
    }
    std::string line = "/ProcSet [ /PDF";
    if (fonts) {
        line += " /Text";
    }
    if (images) {
        line += state.print->settings.monochrome != 0 ? " /ImageB" : " /ImageC";
    }
    pdf.WriteResourceLine(line + " ]");
    pdf.WritePageResourceDict();
}

// Pumps messages and shows progress before an element; false when the job was cancelled.
bool BeforeElement(PageRenderState& state, Output output, int32_t number) {
    PrintJobState& job = *state.job;
    if (output == Output::Job && job.hooks != nullptr) {
        job.hooks->PumpMessages();
    }
    // Read after the messages were pumped, because that is when the cancel button sets the flag.
    // The preview ignores it.
    if (output == Output::Job && job.aborted) {
        return false;
    }
    const int64_t pages = state.print->settings.division != 0 ? job.pageCounter : 1;
    // Computed in 64 bits because the product can exceed 32; the stored value is capped. Element
    // index 499 in pass 0 on the second page of a divided job gives 1 * 500 * 2 = 1000. Only a
    // higher value is stored, so the display never runs backwards.
    const int64_t progress = static_cast<int64_t>(state.pass + 1) * (number + 1) * pages;
    if (progress > job.progress) {
        job.progress = static_cast<int32_t>(std::min<int64_t>(progress, INT32_MAX));
        if (output == Output::Job && job.hooks != nullptr) {
            job.hooks->ShowProgress(job.progress);
        }
    }
    return true;
}

// Reads the record into the element copy; false when it is not to be drawn.
bool ReadPrinted(PageRenderState& state, const model::StoredElementRecord& stored) {
    // Tested on the stored record, so that elements which are not drawn are never copied.
    if (stored.VisibilityCode() == 2 || !IsDrawnType(stored.Type())) {
        return false;
    }
    stored.ReadRecord(state.element);
    if (!IsPrinted(state, state.element)) {
        return false;
    }
    if (state.print->settings.rotate == 0) {
        return true;
    }
    // Bitmaps are left out of rotated pages, and so do not count as content in a dry run either.
    if (state.element.type == model::ElementType::Bitmap) {
        return false;
    }
    // The shift brings the turned drawing back onto the paper: a counterclockwise turn takes (10,
    // 30) to (-30, 10), and a paper height of 200 moves it to (170, 10).
    RotateElementAbout(state.element, 0, 0, 90);
    TranslateElement(state.element, state.print->paperHeight, 0);
    return true;
}

int16_t RenderPage(const PrintState& print, PrintJobState& job, CPdfDocument* pdf, Output output) {
    PageRenderState& state = PageState();
    ResetState(state, print, job);
    // Leaves before the pens exist and before anything is written, so EndPageRendering is not
    // needed on this return.
    if (!SetUpTile(state, print) || print.elementList == nullptr) {
        return Finish(state, -1);
    }
    state.pdf = pdf;
    if (!job.countOnly) {
        if (pdf != nullptr) {
            // Saves the graphics state and sets round line caps and joins for the whole page.
            for (const char* line : {"q", "1 J", "1 j"}) {
                pdf->WriteContentLine(line);
            }
        }
        // Raised before the first element because BeforeElement multiplies by it; the first page
        // then counts as 1 and not 0.
        ++job.pageCounter;
        CreatePagePens();
    }
    const int passes = print.settings.penSort != 0 ? PenSortPasses : 1;
    const model::CElementIterator records(*print.elementList);
    const int32_t count = print.elementList->recordCount;
    for (int pass = 0; pass < passes; ++pass) {
        state.pass = static_cast<int16_t>(pass);
        // Pen sorting walks the complete list again in every pass, and ReadPrinted picks out the
        // elements of the current pen.
        for (int32_t n = 0; n < count; ++n) {
            if (!job.countOnly && !BeforeElement(state, output, n)) {
                EndPageRendering();
                return Finish(state, -1);
            }
            const model::StoredElementRecord stored = records.GetRecord(n);
            if (!ReadPrinted(state, stored)) {
                continue;
            }
            DrawElement(state, stored);
            // The first content found settles a dry run. The -1 returned here is also the result
            // for an empty tile, so tileHasContent carries the answer. The flag is not cleared in
            // this function: left at 1, it would end the next dry run at its first printed
            // element.
            if (job.countOnly && job.tileHasContent == 1) {
                return Finish(state, -1);
            }
        }
    }
    if (!job.countOnly) {
        // Must come before the closing Q, so that the pending polyline is still written inside the
        // saved graphics state.
        EndPageRendering();
        if (pdf != nullptr) {
            pdf->WriteContentLine("Q");
            WriteProcSet(state);
        }
    }
    if (pdf != nullptr) {
        pdf->ClearPageResources();
    }
    return Finish(state, 0);
}

} // namespace

int16_t RenderDrawingPage(const PrintState& print, PrintJobState& job, CPdfDocument* pdf) {
    return RenderPage(print, job, pdf, Output::Job);
}

// Passes no PDF writer, and the Preview output keeps the job's hooks from being called for
// elements.
int16_t RenderPreviewDrawingPage(const PrintState& print, PrintJobState& job) {
    return RenderPage(print, job, nullptr, Output::Preview);
}

} // namespace print
