/*
 * Turns the elements of the current drawing that a window touches into the bytes of one symbol
 * entry. BuildSymbolEntry searches the window, measures the finds around the base point, then in
 * one pass draws each into the icon bitmap and packs it as a record relative to that point. The
 * head with name, icon, dates, header and attribute words goes in front of the records. Measuring
 * must precede drawing, because the extent sets the icon's view. The steps share the global
 * drawing state, and an element that cannot be read or stored in that pass yields no entry.
 */
#include "engine/files/symbol_library_entry.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/display/drawing_state_view.h"
#include "engine/display/element_renderer.h"
#include "engine/display/search_window.h"
#include "engine/files/drawing_file.h"
#include "engine/files/element_file_record.h"
#include "engine/files/header_refresh.h"
#include "engine/files/icon_image.h"
#include "engine/files/icon_rendering.h"
#include "engine/files/packed_element_record.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/selection_marks.h"
#include "engine/model/shift_jis_text.h"
#include "platform/byte_order.h"
#include "platform/raster_device.h"

namespace files {
namespace {

using model::ElementType;

constexpr double IconProportion = 1.41421356;
// The reciprocal of the rounded value above, so the two branches of FitIconWindow agree where they
// meet.
constexpr double InverseIconProportion = 0.707106782373095;
// The icon's centre, and the scale of the base point's place on the paper.
constexpr int IconCentreRow = 29;
constexpr int IconCentreColumn = 42;
// One less than the icon's 59 rows and 84 columns: the steps from the first pixel to the last.
constexpr double IconRowSpan = 58;
constexpr double IconColumnSpan = 83;
// The bits run 1100 repeatedly, giving two pixels on and two off.
constexpr uint16_t CrossPattern = 0xCCCC;
constexpr int CrossPen = 7;
// Point elements get no cross and bitmaps are left out while the icon is drawn.
constexpr int16_t IconPointMarkSize = display::PointMarkNoBitmaps;
// Boundaries of the editing log; higher kinds reference deleted elements.
constexpr uint16_t MaxStoredBoundaryKind = 10;
// A stored step boundary: a packed auxiliary record with pen code 0 and this kind.
constexpr uint16_t StoredBoundaryKind = 2;
// Limits a packed layer to 0 to 127.
constexpr uint16_t SevenBits = 0x7F;

// One element the search found, and whether a step boundary goes before it.
struct FoundElement {
    int32_t number = 0;
    bool boundaryBefore = false;
};

// A marker reuses the layer field for its boundary kind, so kinds 0 to 10 count and 11 does not.
bool IsBoundaryMarker(const model::ElementRecord& r) {
    return r.type == ElementType::Auxiliary && r.pen == 0 && r.layer <= MaxStoredBoundaryKind;
}

// The first element has no predecessor, and a predecessor that cannot be read counts as no
// boundary.
bool PreviousIsBoundary(const model::ElementList& list, int32_t number) {
    model::ElementRecord previous;
    return number > 0 && model::ReadElement(list, number - 1, previous) == model::ListDone &&
           IsBoundaryMarker(previous);
}

std::vector<FoundElement> FindSymbolElements(model::DrawingState& s, const model::ElementList& list,
                                             const model::WindowLimits& world) {
    const model::LogicalExtents box = model::SheetLogicalExtents(world.width, world.height);
    // FindElementInWindow takes no window argument, so this scope has to live until the loop is
    // done.
    display::SearchWindowScope scope(world, {0, 0, box.x, box.y, box.x, box.y});
    std::vector<FoundElement> found;
    const int32_t last = list.recordCount - 1;
    for (int32_t n = 0; n <= last;) {
        // Cleared before each search so that it speaks only for the records passed on the way to
        // the next find; left set, it would put a boundary before all later elements.
        s.document.stepBoundaryPassed = 0;
        const int32_t e = display::FindElementInWindow(n, last, display::SearchTouching);
        // A result outside n to last means nothing more was found. An empty list has last = -1 and
        // never enters the loop.
        if (e < n || e > last) {
            break;
        }
        found.push_back({e, s.document.stepBoundaryPassed != 0 || PreviousIsBoundary(list, e)});
        n = e + 1;
    }
    return found;
}

// The half extents of one element around the base point.
SymbolIconWindow HalfExtents(const model::ElementRecord& r, double bx, double by) {
    // Distances are taken from the base point, not from the element's middle: a line from x 10 to
    // 30 with the base at 25 needs a half width of max(15, 5) = 15.
    switch (r.type) {
    case ElementType::Auxiliary:
    case ElementType::Line:
        if (r.pen == 0) {
            return {};
        }
        return {std::max(std::fabs(r.line.x1 - bx), std::fabs(r.line.x2 - bx)),
                std::max(std::fabs(r.line.y1 - by), std::fabs(r.line.y2 - by))};
    case ElementType::Arc:
        // An arc is measured as a full circle of radius ra, so a partial arc may get more room
        // than it fills.
        return {std::fabs(r.arc.cx - bx) + r.arc.ra, std::fabs(r.arc.cy - by) + r.arc.ra};
    case ElementType::Text: {
        const model::TextTail& t = r.text;
        // Vertical texts run one character per line; the icon only needs their rough size.
        const double run = r.lineType != 0
                               ? model::CountDbcsChars(t.string).Total() * (t.height + t.spacing)
                               : t.string.size() * (t.width / 2 + t.spacing);
        // The run is added on both axes whatever the text's direction. For horizontal text it
        // counts bytes: 10 bytes with width 4 and spacing 1 give 10 * (2 + 1) = 30.
        return {std::fabs(t.x - bx) + run, std::fabs(t.y - by) + run};
    }
    default:
        return {};
    }
}

SymbolIconWindow MeasureSymbol(const model::ElementList& list,
                               const std::vector<FoundElement>& found, double bx, double by) {
    SymbolIconWindow extent;
    model::ElementRecord r;
    for (const FoundElement& element : found) {
        // An unreadable element is only skipped here; BuildSymbolEntry reads it again and gives up
        // there.
        if (model::ReadElement(list, element.number, r) != model::ListDone) {
            continue;
        }
        const SymbolIconWindow half = HalfExtents(r, bx, by);
        // Width and height grow independently, so they may come from different elements.
        extent.halfWidth = std::max(extent.halfWidth, half.halfWidth);
        extent.halfHeight = std::max(extent.halfHeight, half.halfHeight);
    }
    return FitIconWindow(extent.halfWidth, extent.halfHeight);
}

void DrawBaseCross(platform::RasterDevice& bitmap, const IconCross& cross) {
    const platform::Color colour = display::Layer().penColors[CrossPen];
    // Reads the pattern from its top bit and starts over every 16 pixels, so both arms begin with
    // two set pixels.
    auto dotted = [](int i) { return (CrossPattern >> (15 - i % 16)) & 1; };
    for (int x = 0; x < SmallIcon.width; ++x) {
        if (dotted(x)) {
            bitmap.SetPixel(x, cross.row, colour);
        }
    }
    for (int y = 0; y < SmallIcon.height; ++y) {
        if (dotted(y)) {
            bitmap.SetPixel(cross.column, y, colour);
        }
    }
}

display::ViewTransform IconViewOf(const model::DrawingState& s, const SymbolIconWindow& window,
                                  double bx, double by) {
    // Starts from the drawing's own view and replaces only the pixel area, the window and the
    // zoom.
    display::ViewTransform view = display::ViewTransformOf(s);
    view.pixelLeft = 0;
    view.pixelBottom = 0;
    view.pixelRight = SmallIcon.width;
    view.pixelTop = SmallIcon.height;
    view.pixelWidth = SmallIcon.width;
    view.pixelHeight = SmallIcon.height;
    view.windowX0 = bx - window.halfWidth;
    view.windowY0 = by - window.halfHeight;
    view.windowX1 = bx + window.halfWidth;
    view.windowY1 = by + window.halfHeight;
    view.windowWidth = 2 * window.halfWidth;
    view.windowHeight = 2 * window.halfHeight;
    // With paper 420 wide and a symbol window 105 wide the zoom is 4. RecomputeMapping has to come
    // after all these fields are set, as it works from them.
    view.zoomScale = view.paperWidth / view.windowWidth;
    display::RecomputeMapping(view);
    return view;
}

// The packed records of the symbol, with the step boundaries between its groups.
class SymbolRecordWriter {
public:
    // The writer keeps references to out and to the layer table of s, so both must outlive it.
    SymbolRecordWriter(std::vector<uint8_t>& out, const model::DrawingState& s, double bx,
                       double by)
        : m_out(out), m_display(s.document.layerDisplay), m_k(s.document.unitValue),
          m_pitchK(m_k / model::StoredPitchFactor(s)), m_bx(bx), m_by(by) {}

    // A boundary goes only where the last written record does not already end a step. The start
    // of the entry ends one too: loading commits a step before the symbol's first record, and a
    // boundary there would make every store of a loaded symbol one record longer.
    void Boundary() {
        // Several markers in a row, or a marker that the search has also reported through
        // boundaryBefore, collapse into one stored boundary.
        if (m_boundaryWritten) {
            return;
        }
        PackedElementRecord packed;
        packed.attributes = StoredBoundaryKind << PackedLayerShift;
        Append(packed);
        m_boundaryWritten = true;
    }

    // False for an element that has no place in a symbol.
    bool Write(model::ElementRecord r) {
        // r is a copy because WriteRecord changes it in place; the caller's record stays as it was
        // read.
        switch (r.type) {
        case ElementType::Auxiliary:
            if (r.pen == 0) {
                // A marker of a higher kind is dropped without failing the symbol.
                if (r.layer <= MaxStoredBoundaryKind) {
                    Boundary();
                }
                return true;
            }
            // An auxiliary element with a pen is real geometry and is stored like a line.
            [[fallthrough]];
        case ElementType::Line:
        case ElementType::Arc:
        case ElementType::Text:
            WriteRecord(r);
            return true;
        case ElementType::Bitmap:
            m_boundaryWritten = false;
            return true;
        default:
            return false;
        }
    }

private:
    void WriteRecord(model::ElementRecord& r) {
        // Moving comes before scaling, because the base point is in the same units as the unscaled
        // coordinates.
        Translate(r);
        ScaleRecordLengths(r, m_k, m_pitchK);
        r.state = 0;
        // A layer number in range becomes its order entry; one outside the table is kept, since
        // indexing with it would read past the table.
        if (r.layer < model::LayerCount) {
            r.layer = m_display.order[r.layer];
        }
        PackedElementRecord packed;
        PackElement(packed, r);
        if (r.type == ElementType::Text) {
            // The count includes the NUL: "ABC" stores 4, and exactly 4 bytes follow the record. A
            // reader needs this to find the next record.
            packed.stringId = static_cast<uint32_t>(r.text.string.size() + 1);
        }
        Append(packed);
        if (r.type == ElementType::Text) {
            m_out.insert(m_out.end(), r.text.string.begin(), r.text.string.end());
            m_out.push_back(0);
        }
        m_boundaryWritten = false;
    }

    void Translate(model::ElementRecord& r) const {
        switch (r.type) {
        case ElementType::Arc:
            r.arc.cx -= m_bx;
            r.arc.cy -= m_by;
            break;
        case ElementType::Text:
            r.text.x -= m_bx;
            r.text.y -= m_by;
            break;
        // Only lines and auxiliary elements with a pen reach this branch, and both keep their
        // points in the line fields.
        default:
            r.line.x1 -= m_bx;
            r.line.y1 -= m_by;
            r.line.x2 -= m_bx;
            r.line.y2 -= m_by;
            break;
        }
    }

    void Append(const PackedElementRecord& packed) {
        // The record's length depends on its type, so the buffer first grows by that length and
        // the record is then encoded into the new end.
        const size_t at = m_out.size();
        m_out.resize(at + PackedRecordLength(packed.Type()));
        EncodePackedElementRecord(packed, std::span(m_out).subspan(at));
    }

    std::vector<uint8_t>& m_out;
    const model::LayerDisplayTable& m_display;
    double m_k;
    // Pitches in millimetres, divided by the factor of the pitch switch.
    double m_pitchK;
    double m_bx;
    double m_by;
    bool m_boundaryWritten = true;
};

// Each field is masked before it is shifted so that a large value cannot spill into its neighbour:
// pen 9 is stored as 9 & 7 = 1.
uint16_t PackWord(uint16_t state, uint8_t type, uint8_t lineType, uint8_t pen, uint16_t last) {
    return static_cast<uint16_t>(
        (state & 3) | ((type & 3) << PackedTypeShift) | ((lineType & 3) << PackedLineTypeShift) |
        ((pen & 7) << PackedPenShift) | ((last & SevenBits) << PackedLayerShift));
}

// The order and sizes written here are the entry's layout: 13 + 2200 + 20 + 20 + 662 + 2 + 2 =
// 2919 bytes. A change to one part shifts everything behind it, and the place constants in the
// header must follow.
std::vector<uint8_t> EntryHead(const SymbolEntryParts& parts, std::span<const uint8_t> icon,
                               model::DrawingState& s) {
    std::vector<uint8_t> head;
    platform::ByteWriter w(head);
    const std::array<char, SymbolNameFieldBytes> name = SymbolNameField(parts.name);
    w.Bytes({reinterpret_cast<const uint8_t*>(name.data()), name.size()});
    w.Bytes(icon.first(IconImageBytes));
    for (const std::string& date : {parts.created, parts.updated}) {
        model::FixedText<DateFieldBytes> field;
        field.Set(date);
        w.Bytes({reinterpret_cast<const uint8_t*>(field.bytes.data()), DateFieldBytes});
    }
    // The tag is set in the document's own header, not in a copy, and must be there before the
    // header is encoded.
    s.document.header.formatTag.Set(model::DrawingFormatTag);
    std::array<uint8_t, model::DrawingHeaderBytes> header{};
    model::EncodeDrawingHeader(s.document.header, header);
    w.Bytes(header);
    const model::DrawRequest& request = s.pickDrawRequest;
    w.U16(PackWord(request.state, request.flags, request.searchMode, request.penMode,
                   request.layerMask));
    const model::CurrentAttributes& a = s.currentAttributes;
    // The same mapping as in WriteRecord, so the current layer and the layers of the records use
    // one numbering.
    const uint16_t layer =
        a.layer < model::LayerCount ? s.document.layerDisplay.order[a.layer] : a.layer;
    w.U16(PackWord(a.state, static_cast<uint8_t>(a.type), a.lineType, a.pen, layer));
    return head;
}

} // namespace

// Only ever widens one side, so nothing measured falls outside. 100 x 50 becomes 100 x 70.7, since
// 100 > 70.7; 100 x 90 becomes 127.3 x 90. Zero extents stay zero.
SymbolIconWindow FitIconWindow(double halfWidth, double halfHeight) {
    if (halfWidth > halfHeight * IconProportion) {
        return {halfWidth, halfWidth * InverseIconProportion};
    }
    return {halfHeight * IconProportion, halfHeight};
}

IconCross BaseCrossPosition(const SymbolIconWindow& window, const model::WindowLimits& paper,
                            double baseX, double baseY) {
    if (2 * window.halfWidth <= paper.width && 2 * window.halfHeight <= paper.height) {
        return {IconCentreRow, IconCentreColumn};
    }
    // Rows count downwards while y grows upwards, hence the subtraction. On paper 420 x 297 with
    // its origin at 0, a base point at (210, 148.5) gives row 59 - 29 = 30 and column 41 (41.5
    // truncated).
    return {static_cast<int>(
                std::trunc(SmallIcon.height - (baseY - paper.y0) * IconRowSpan / paper.height)),
            static_cast<int>(std::trunc((baseX - paper.x0) * IconColumnSpan / paper.width))};
}

// Both dates get the same text; the 17 characters and their NUL fit the date field.
SymbolDates SymbolDatesNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, DateFieldBytes> text{};
    std::strftime(text.data(), text.size(), "%m/%d/%y %H:%M:%S", &local);
    return {text.data(), text.data()};
}

std::optional<std::vector<uint8_t>> BuildSymbolEntry(const SymbolEntryParts& parts,
                                                     const SymbolSource& source) {
    model::DrawingState& s = model::GlobalDrawingState();
    if (s.currentElementList == nullptr) {
        return std::nullopt;
    }
    const model::ElementList& list = *s.currentElementList;
    model::WindowLimits world;
    model::IntWindow logical;
    model::ClampRectToPaper(source.x0, source.y0, source.x1, source.y1, world, logical);
    // Has to stay alive until EntryHead has encoded the document header further down.
    HeaderRefreshScope refresh(s, list);
    const double bx = source.baseX;
    const double by = source.baseY;
    const std::vector<FoundElement> found = FindSymbolElements(s, list, world);
    const SymbolIconWindow window = MeasureSymbol(list, found, bx, by);

    IconColours colours;
    platform::RasterDevice bitmap(SmallIcon.width, SmallIcon.height, platform::Black);
    // The cross goes in first, and the elements are drawn onto the same bitmap afterwards.
    DrawBaseCross(bitmap, BaseCrossPosition(window, s.document.paperLimits, bx, by));
    // A symbol of points only has no extent to show.
    const bool drawable =
        model::IsPositiveFinite(window.halfWidth) && model::IsPositiveFinite(window.halfHeight);
    display::ViewTransform view = IconViewOf(s, window, bx, by);
    std::vector<uint8_t> records;
    SymbolRecordWriter writer(records, s, bx, by);
    {
        // This block ends the icon rendering before the bitmap is captured below.
        IconRendering rendering(bitmap, view, IconPointMarkSize);
        model::ElementRecord r;
        for (const FoundElement& element : found) {
            if (model::ReadElement(list, element.number, r) != model::ListDone) {
                return std::nullopt;
            }
            // The boundary must precede the element's record, as it closes the step before it.
            if (element.boundaryBefore) {
                writer.Boundary();
            }
            // Without a usable extent the icon shows no elements, but their records are still
            // written.
            if (drawable) {
                display::DrawElementRange(list, element.number, element.number,
                                          s.defaultDrawRequest);
            }
            // One element with no place in a symbol discards the whole entry, so no partly filled
            // symbol is registered.
            if (!writer.Write(r)) {
                return std::nullopt;
            }
        }
    }
    std::vector<uint8_t> dib = CaptureIconDib(bitmap, SmallIcon);
    MapIconColours(dib);
    std::vector<uint8_t> entry = EntryHead(parts, PackIconPlanes(dib, SmallIcon), s);
    // The head has a fixed length, so the records always begin at SymbolEntryHeadBytes.
    entry.insert(entry.end(), records.begin(), records.end());
    return entry;
}

} // namespace files
