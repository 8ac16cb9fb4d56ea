/*
 * Walks a range of element records, filters them, picks a pen for each and hands it to the drawer
 * for its type, either to draw or to search. Run calls Begin once to set up the window sizes and
 * mapping path, then Handle for each element. Handle goes through filters, window pre-test, pen
 * choice and drawer in that order, since later steps read members that earlier ones set. A search
 * takes the same path; its drawers leave their finding in m_searchHit, which MeetsSearch judges.
 * The free functions at the end start a walk or compare rectangles with a window.
 */
#include "engine/display/element_renderer.h"

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/element_walk.h"
#include "engine/display/truncation.h"
#include "engine/model/draw_request.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list_context.h"

namespace display {

namespace {

// Step markers up to this kind bound editing steps.
constexpr uint16_t LastBoundaryKind = 10;
constexpr uint16_t AuxiliaryDash = 0x2222;

// Handle drops other types before reading anything else, so the default branches of the later
// switches stand for known types: lines and auxiliary elements in Handle, bitmaps in
// PassesPreTest.
bool IsKnownType(model::ElementType type) {
    switch (type) {
    case model::ElementType::Auxiliary:
    case model::ElementType::Line:
    case model::ElementType::Arc:
    case model::ElementType::Text:
    case model::ElementType::Bitmap:
        return true;
    default:
        return false;
    }
}

// The layer's flag byte, sign-extended as the mask test takes it; layers beyond the table have
// no flags.
uint16_t LayerFlags(const model::LayerDisplayTable& table, uint16_t layer) {
    if (layer >= model::LayerCount) {
        return 0;
    }
    // A byte with its top bit set also fills the high byte: 0x81 becomes 0xFF81 and so meets mask
    // bits above the low eight, while 0x01 stays 0x0001.
    return static_cast<uint16_t>(
        static_cast<int16_t>(static_cast<int8_t>(table.layerFlags[layer])));
}

} // namespace

// The size is the difference of the truncated corners, not the truncated difference, so it agrees
// with the corners: 10.6 and 20.4 give 10 and 20 and a width of 10, where 9.8 would truncate to 9.
LogicalWindow16 WalkLogicalWindowOf(const ViewTransform& view, bool rounded) {
    const double half = rounded ? 0.5 : 0.0;
    const double scaleX = view.logicalExtentX / view.paperWidth;
    const double scaleY = view.logicalExtentY / view.paperHeight;
    LogicalWindow16 window;
    window.x0 = TruncTo16(view.windowX0 * scaleX + half);
    window.y0 = TruncTo16(view.windowY0 * scaleY + half);
    window.x1 = TruncTo16(view.windowX1 * scaleX + half);
    window.y1 = TruncTo16(view.windowY1 * scaleY + half);
    window.width = Wrap16(window.x1 - window.x0);
    window.height = Wrap16(window.y1 - window.y0);
    return window;
}

FixedDivisor::FixedDivisor(int32_t divisor) {
    // Widened first, because the magnitude of the smallest 32-bit value does not fit in 32 bits.
    const int64_t value = divisor;
    m_sign = value < 0 ? -1 : 0;
    const uint64_t magnitude = static_cast<uint64_t>(value < 0 ? -value : value);
    // Divisors 0 and 1 keep the members' initial values: 0 cannot divide, and for 1 the sum below
    // would wrap to 0.
    if (magnitude > 1) {
        m_unitMask = 0;
        // floor(2^64 / d) + 1: its excess over 2^64 / d is below one, which moves a quotient of a
        // dividend under 2^32 by less than 1 / d, too little to reach the next whole number.
        m_magic = ~uint64_t{0} / magnitude + 1;
    }
}

void CutPath::Clear() {
    xs.clear();
    ys.clear();
}

// Clear and Add change both arrays together, so one index names the x and y of the same point.
void CutPath::Add(int x, int y) {
    xs.push_back(x);
    ys.push_back(y);
}

ElementWalk::ElementWalk(WalkKind kind, const model::DrawRequest& request)
    : m_kind(kind), m_request(request), m_state(model::GlobalDrawingState()), m_view(CurrentView()),
      m_layer(Layer()) {
    m_penMode =
        request.penMode <= model::PenModeOwnColours ? request.penMode : model::PenModeNormal;
    // The thin-pen branches of SetInitialPens and SelectElementPen are therefore not reached in an
    // incremental walk.
    if (kind == WalkKind::Incremental && m_penMode == model::PenModeOwnColours) {
        m_penMode = model::PenModeNormal;
    }
}

int32_t ElementWalk::Run(const model::ElementList& list, int32_t first, int32_t last) {
    if (!model::ActiveElementListContext().ElementListReady() || !Begin()) {
        return -1;
    }
    // Begin has already put the colour and width into m_line. The remembered dash and width let
    // SelectElementPen select a new pen only when an element needs another one.
    if (IsDrawing()) {
        m_line.dash = SolidDash;
        m_selectedDash = SolidDash;
        m_selectedWidth = 0;
        BeginPolylineBuffer();
        SelectPolylinePen(m_line);
    }
    const model::CElementIterator iterator(list);
    const bool backwards = (m_request.flags & model::DrawRequestBackwards) != 0;
    const int32_t step = backwards ? -1 : 1;
    int32_t found = -1;
    for (int32_t i = backwards ? last : first; backwards ? i >= first : i <= last; i += step) {
        // The drawers only ever raise this mark, so it must be cleared here or a hit would carry
        // over to the next element.
        m_searchHit = 0;
        // A number outside the list ends the walk instead of being skipped. Forwards, last may lie
        // beyond the end; backwards, with 10 records and last 10, the walk stops before it reaches
        // record 9.
        if (i < 0 || i >= list.recordCount) {
            break;
        }
        if (Handle(iterator.GetRecord(i))) {
            found = i;
            break;
        }
    }
    // The loop is left by break and not by return, so the buffer opened above is closed on each
    // way out.
    if (IsDrawing()) {
        EndPolylineBuffer();
    }
    return found;
}

bool ElementWalk::Begin() {
    const ViewTransform& view = m_view;
    m_pixel = {static_cast<double>(view.pixelLeft),
               static_cast<double>(view.pixelBottom),
               static_cast<double>(view.pixelRight),
               static_cast<double>(view.pixelTop),
               0.0,
               0.0};
    m_pixel.width = m_pixel.x1 - m_pixel.x0;
    m_pixel.height = m_pixel.y1 - m_pixel.y0;
    m_logical = WalkLogicalWindowOf(view, false);
    m_divideX = FixedDivisor(m_logical.width);
    m_divideY = FixedDivisor(m_logical.height);
    // Pixels per logical unit: 800 pixels over 3200 units give 0.25. With an empty logical window
    // the scales stay unset, which does no harm: outside high zoom Begin then fails, and in high
    // zoom arcs take the world path.
    if (m_logical.width != 0 && m_logical.height != 0) {
        m_arcScaleX = static_cast<double>(view.pixelWidth) / m_logical.width;
        m_arcScaleY = static_cast<double>(view.pixelHeight) / m_logical.height;
    }
    m_highZoom = UsesDirectMapping(view);
    m_endArrowDisplay = m_state.document.endArrowDisplay;
    if (m_highZoom) {
        // A search window without a drawing window of its own gets its logical size.
        if (m_pixel.width == 0 || m_pixel.height == 0) {
            // Both sides are replaced even when only one is zero, and the far corner is moved
            // along so that it agrees with the new size. A paper width of 300 with an extent of
            // 30000 turns a window 2 wide into 200.
            m_pixel.width = view.logicalExtentX * view.windowWidth / view.paperWidth;
            m_pixel.height = view.logicalExtentY * view.windowHeight / view.paperHeight;
            m_pixel.x1 = m_pixel.x0 + m_pixel.width;
            m_pixel.y1 = m_pixel.y0 + m_pixel.height;
        }
    } else if (m_logical.width == 0 || m_logical.height == 0 || view.pixelWidth == 0 ||
               view.pixelHeight == 0) {
        // The integer path divides by the logical size, so an empty window makes Run return -1
        // before any buffer is opened.
        return false;
    }
    SetInitialPens();
    return true;
}

// Sets the pen that Run selects before the first element; SelectElementPen decides again for each
// element that passes the tests.
void ElementWalk::SetInitialPens() {
    DisplayLayer& layer = m_layer;
    m_line.color = 0;
    m_line.width = 0;
    m_line.rop = 0;
    switch (m_penMode) {
    case model::PenModeHighlight:
    case PenModeMoved:
        layer.penMode = PenModeXor;
        m_line.color = HighlightColor;
        m_line.width = HighlightColor;
        m_line.rop = 1;
        break;
    case model::PenModeOwnColours:
        layer.penMode = PenModeThin;
        break;
    default:
        layer.penMode = PenModeNormal;
        break;
    }
}

bool ElementWalk::Handle(const model::StoredElementRecord& stored) {
    m_type = stored.Type();
    if (!IsKnownType(m_type)) {
        return false;
    }
    m_visibility = stored.VisibilityCode();
    // Code 2 leaves the element out of drawing and searching alike; 0 allows the integer path, and
    // 1 forces the world path because the cached values are not used.
    if (m_visibility == 2) {
        return false;
    }
    m_stored = stored;
    m_pen = stored.Pen();
    m_lineType = stored.LineType();
    // Makes Element() read the doubles of this record; otherwise it would hand out those of the
    // element before.
    m_elementRead = false;
    m_leftOut = false;
    if (!PassesFilters() || !PassesPreTest()) {
        return false;
    }
    // Has to follow PassesPreTest, which sets the dash that is compared here with the selected
    // one.
    SelectElementPen();
    switch (m_type) {
    case model::ElementType::Arc:
        DrawArc();
        break;
    case model::ElementType::Text:
        DrawText();
        break;
    case model::ElementType::Bitmap:
        DrawBitmap();
        break;
    default:
        DrawLine();
        break;
    }
    return MeetsSearch();
}

bool ElementWalk::PassesFilters() {
    const model::DocumentState& document = m_state.document;
    const uint8_t pen = m_pen;
    if (pen == 0) {
        // In a record with pen 0 the layer field holds the kind of step marker: kind 10 sets the
        // flag, 11 does not. This comes before the state test, so a marker counts whatever its
        // state bits.
        if (m_kind == WalkKind::Full) {
            if (m_stored.Layer() <= LastBoundaryKind) {
                m_state.document.stepBoundaryPassed = 1;
            }
            return false;
        }
        if (m_type == model::ElementType::Auxiliary) {
            return false;
        }
    }
    const uint16_t state = m_stored.State();
    // An incremental walk wants exactly the added state, with no other bit set; a full walk looks
    // at the deleted bit alone.
    if (m_kind == WalkKind::Incremental ? state != model::StateAdded
                                        : (state & model::StateDeletedBit) != 0) {
        return false;
    }
    // Flags of 0 meet no mask, so elements on a layer beyond the table are left out.
    if ((m_request.layerMask & LayerFlags(document.layerDisplay, m_stored.Layer())) == 0) {
        return false;
    }
    if (m_type != model::ElementType::Auxiliary) {
        return document.layerDisplay.IsPenShown(pen);
    }
    return m_kind == WalkKind::Incremental ||
           (m_layer.outputKind == OutputScreen && HideAuxiliaryInPreview() == 0);
}

// Drops elements that lie wholly outside the window (code 2) before a pen is chosen. Cached values
// are compared with the logical window, doubles with the world window, so the two must not be
// mixed.
bool ElementWalk::PassesPreTest() {
    m_line.dash = SolidDash;
    switch (m_type) {
    case model::ElementType::Auxiliary:
        if (m_lineType == model::HiddenAuxiliary) {
            return false;
        }
        m_line.dash = AuxiliaryDash;
        [[fallthrough]];
    case model::ElementType::Line:
        if (!m_highZoom && m_visibility != 1) {
            const model::LineDisplayCache cache = m_stored.LineCache();
            return model::ClassifySegment16({cache.x1, cache.y1, cache.x2, cache.y2},
                                            m_logical.Window()) != 2;
        }
        return model::ClassifyLineInWindow(WorldWindow(), Element()) != 2;
    case model::ElementType::Arc:
        if (!m_highZoom && m_visibility != 1) {
            const model::ArcDisplayCache cache = m_stored.ArcCache();
            // A circle of the larger radius encloses the ellipse at any rotation, so its box may
            // let an arc through needlessly but loses none. Centre 100 and radius 20 reach 120,
            // which a window starting at 130 rejects and one starting at 120 keeps. The sums are
            // made in int and cannot wrap at 16 bits.
            const int r = cache.ra > cache.rb ? cache.ra : cache.rb;
            return !(cache.cx + r < m_logical.x0 || cache.cx - r > m_logical.x1 ||
                     cache.cy + r < m_logical.y0 || cache.cy - r > m_logical.y1);
        }
        return model::ClassifyElementInWindow(Element(), WorldWindow()) != 2;
    case model::ElementType::Text:
        if (m_stored.Text().empty()) {
            return false;
        }
        if (!m_highZoom && m_visibility != 1) {
            return PassesTextBoxTest();
        }
        return model::ClassifyElementInWindow(Element(), WorldWindow()) != 2;
    // Only bitmaps get here, and they pass untested.
    default:
        return true;
    }
}

void ElementWalk::SelectElementPen() {
    const int pen = SwapPens1And4(m_pen);
    DisplayLayer& layer = m_layer;
    // The display layer keeps its pen mode between elements, so it is reset before the special
    // modes are applied.
    layer.penMode = PenModeNormal;
    m_line.color = static_cast<int16_t>(pen);
    m_line.width = static_cast<int16_t>(pen);
    m_line.rop = 0;
    const bool auxiliary = m_type == model::ElementType::Auxiliary;
    if (m_penMode == model::PenModeHighlight || m_penMode == PenModeMoved ||
        (m_penMode == model::PenModeOwnColours && auxiliary)) {
        layer.penMode = PenModeXor;
        m_line.color = HighlightColor;
        m_line.width = HighlightColor;
        m_line.rop = 1;
    } else if (m_penMode == model::PenModeErase) {
        // Only the colour changes; the width stays that of the element's pen, so the erasing
        // stroke matches the drawn one.
        m_line.color = 0;
    } else if (m_penMode == model::PenModeOwnColours) {
        layer.penMode = PenModeThin;
    }
    // A change of colour or rop alone selects no pen, as each buffered line carries its own.
    if (IsDrawing() && (m_line.dash != m_selectedDash || m_line.width != m_selectedWidth)) {
        SelectPolylinePen(m_line);
        m_selectedDash = m_line.dash;
        m_selectedWidth = m_line.width;
    }
}

bool ElementWalk::MeetsSearch() const {
    if (m_leftOut) {
        return false;
    }
    // The mark has opposite senses: for touching and label searches it means found, for an inside
    // search it means that some part left the window. Draw mode falls to the default, so the walk
    // runs through its whole range.
    switch (m_request.searchMode) {
    case SearchTouching:
    case SearchCutOrderLabel:
        return m_searchHit != 0;
    case SearchInside:
        return m_searchHit == 0;
    default:
        return false;
    }
}

// Reads the full record on first use only, so elements settled by their cache never pay for it.
// The reference is to a single buffer that the next element overwrites.
model::ElementRecord& ElementWalk::Element() {
    if (!m_elementRead) {
        m_stored.ReadRecord(m_element);
        m_elementRead = true;
    }
    return m_element;
}

// Called for each segment and only ever sets the mark. An arc whose segments give 2, 1, 2 is
// therefore found by a touching search and refused by an inside search.
void ElementWalk::ApplySearchRule(int clipResult) {
    if ((m_request.searchMode == SearchTouching && clipResult != 2) ||
        (m_request.searchMode == SearchInside && clipResult != 0)) {
        m_searchHit = 1;
    }
}

void ElementWalk::OutputPixelSegment(int x0, int y0, int x1, int y1) {
    ScreenLine segment = m_line;
    segment.dash = SolidDash;
    const auto fits = [](int v) { return v >= INT16_MIN && v <= INT16_MAX; };
    // A plain cast would wrap values beyond 16 bits: 40000 would become -25536 and draw on the
    // wrong side.
    if (fits(x0) && fits(y0) && fits(x1) && fits(y1)) {
        model::Segment16 clipped{static_cast<int16_t>(x0), static_cast<int16_t>(y0),
                                 static_cast<int16_t>(x1), static_cast<int16_t>(y1)};
        if (model::ClipSegment16(clipped, DrawingWindow()) == 2) {
            return;
        }
        segment.x0 = clipped.x1;
        segment.y0 = clipped.y1;
        segment.x1 = clipped.x2;
        segment.y1 = clipped.y2;
    } else {
        // Beyond 16 bits the segment is clipped in doubles first.
        model::ElementRecord line;
        line.line.x1 = x0;
        line.line.y1 = y0;
        line.line.x2 = x1;
        line.line.y2 = y1;
        const model::Window16 window = DrawingWindow();
        if (model::ClipLineToWindow(
                {static_cast<double>(window.xmin), static_cast<double>(window.ymin),
                 static_cast<double>(window.xmax), static_cast<double>(window.ymax)},
                line) == 2) {
            return;
        }
        // After clipping, the ends lie within a window of 16-bit borders, so only the fraction is
        // lost.
        segment.x0 = TruncTo16(line.line.x1);
        segment.y0 = TruncTo16(line.line.y1);
        segment.x1 = TruncTo16(line.line.x2);
        segment.y1 = TruncTo16(line.line.y2);
    }
    AddLineToPolyline(segment);
}

int32_t DrawElementRange(const model::ElementList& list, int32_t first, int32_t last,
                         const model::DrawRequest& request) {
    ElementWalk walk(WalkKind::Full, request);
    return walk.Run(list, first, last);
}

int32_t DrawElementRangeIncremental(const model::ElementList& list, int32_t first, int32_t last,
                                    const model::DrawRequest& request) {
    ElementWalk walk(WalkKind::Incremental, request);
    return walk.Run(list, first, last);
}

int32_t FindElementInWindow(int32_t first, int32_t last, uint8_t mode) {
    model::ElementList* list = model::ActiveElementListContext().CurrentElementList();
    if (list == nullptr) {
        return -1;
    }
    model::DrawRequest request;
    request.flags = model::DrawRequestSmallTextAsBox;
    // The mode goes straight into the request, so it has to be a search mode; SearchNone would
    // draw the range instead.
    request.searchMode = mode;
    request.layerMask = model::GlobalDrawingState().pickDrawRequest.layerMask;
    return DrawElementRange(*list, first, last, request);
}

// With a window from 0 to 100, a rectangle from 100 to 120 gives 1 because it shares the border,
// and one from 101 gives 2. Both rectangles need their minimum at or below their maximum.
int16_t ClipTestScreenRect(const model::Window16& rect, const model::Window16& window) {
    if (rect.xmin > window.xmax || rect.ymin > window.ymax || rect.xmax < window.xmin ||
        rect.ymax < window.ymin) {
        return 2;
    }
    if (rect.xmin < window.xmin || rect.ymin < window.ymin || rect.xmax > window.xmax ||
        rect.ymax > window.ymax) {
        return 1;
    }
    return 0;
}

// Compares bounding rectangles only, so 1 does not prove contact: a line from (-5, 8) to (2, 15)
// gives 1 for a window from 0 to 10 although it passes the corner outside. The first corner must
// be the lower left one.
int16_t ClipTestElementExtents(const model::ElementRecord& record,
                               const model::WindowRect& window) {
    const bool bitmap = record.type == model::ElementType::Bitmap;
    const double x1 = bitmap ? record.bitmap.x1 : record.line.x1;
    const double y1 = bitmap ? record.bitmap.y1 : record.line.y1;
    const double x2 = bitmap ? record.bitmap.x2 : record.line.x2;
    const double y2 = bitmap ? record.bitmap.y2 : record.line.y2;
    if (x1 > window.x1 || y1 > window.y1 || x2 < window.x0 || y2 < window.y0) {
        return 2;
    }
    if (x1 < window.x0 || y1 < window.y0 || x2 > window.x1 || y2 > window.y1) {
        return 1;
    }
    return 0;
}

// Returns a reference to one value shared by all walks. PassesFilters reads it anew for each
// auxiliary element, so whoever sets it must set it back after the preview.
int16_t& HideAuxiliaryInPreview() {
    static int16_t hide = 0;
    return hide;
}

TextDrawSettings& WalkTextSettings() {
    static TextDrawSettings settings;
    return settings;
}

} // namespace display
