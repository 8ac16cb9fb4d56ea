/*
 * Turns one element record into the texts of an information window and shows them. The command
 * searches a small pixel window around the work point, marks the element it finds, has the record
 * described, and passes the result to the host as a table or as a text dialog model. The
 * type-specific builders share the unit name and unit factor, gathered once per description.
 * Lengths and coordinates stay in drawing units with the unit name behind them, while line type
 * pitches and text sizes are divided by the factor and shown in millimetres.
 */
#include "engine/display/element_info.h"

#include <array>
#include <cmath>
#include <string_view>

#include "engine/display/element_renderer.h"
#include "engine/display/object_snap.h"
#include "engine/display/search_window.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list_context.h"
#include "engine/model/geometry_kernel.h"
#include "engine/model/selection_marks.h"
#include "platform/cp932.h"
#include "platform/number_text.h"

namespace display {

namespace {

// Full side of the square search box in pixels; half of it, 8, is the reach on either side of the
// work point.
constexpr int16_t InfoBoxPixels = 16;
constexpr std::string_view Degree = "°";
constexpr std::string_view Standard = "標準";             // 26060
constexpr std::string_view StandardFont = "標準フォント"; // 26391
constexpr std::string_view SolidLineType = "実線";        // 26172
constexpr std::string_view LineTypeRow = "線種 : ピッチ"; // 22350
constexpr std::string_view LengthRow = "線長";            // 22321
constexpr std::string_view DirectionRow = "傾斜角度";     // 22322
constexpr std::string_view PerpendicularRow = "直交角度"; // 22323
constexpr std::string_view CentreRow = "中心座標";        // 22325
constexpr std::string_view DepthRow = "加工深さ";         // 22361
constexpr std::string_view EscapeRow = "逃げ高さ";        // 22362
constexpr std::string_view CutSpeedRow = "切削速度";      // 22363
constexpr std::string_view PlungeSpeedRow = "下降速度";   // 22364
constexpr std::string_view CuttingTitle = "切削線";       // 22359
constexpr std::string_view ConnectingTitle = "接続線";    // 22360
// Line types 1 to 7 (26381 to 26387), each followed by its pitch in paper millimetres.
constexpr std::array<std::string_view, 7> DashedLineTypes = {
    "破線", "一点鎖線", "二点鎖線", "点線", "長破線", "一点鎖線A", "二点鎖線A"};
constexpr double Pi = 3.14159265358979323846;

using Rows = std::vector<std::pair<std::string, std::string>>;

std::string Fixed3(double value) {
    return platform::FormatRealFixed(value, 3);
}

std::string Angle(double degrees) {
    return Fixed3(degrees) + std::string(Degree);
}

// The unit name and unit factor that the builders below share. Length appends the unit to the
// value as it stands and does not apply the factor; only pitches and text sizes are divided by it.
struct InfoTexts {
    std::string unit;
    double factor = 1;

    std::string Length(double value) const { return Fixed3(value) + unit; }
};

InfoTexts TextsOf(const model::DrawingState& state) {
    InfoTexts texts;
    texts.unit = platform::Cp932ToUtf8Lossy(state.document.header.unitName.View());
    // The factor is used as a divisor, so one that is zero, negative or not finite is replaced by
    // 1 and the values then show unscaled.
    texts.factor =
        model::IsPositiveFinite(state.document.unitFactor) ? state.document.unitFactor : 1.0;
    return texts;
}

// Types 1 to 7 index the table at type minus one; 0 and numbers beyond the table read as a solid
// line without a pitch. With type 1, pitch 50 and factor 10 the text is the first dashed name
// followed by " : 5.000(mm)".
std::string LineTypeText(uint8_t lineType, double pitch, const InfoTexts& texts) {
    if (lineType == 0 || lineType > DashedLineTypes.size()) {
        return std::string(SolidLineType);
    }
    return std::string(DashedLineTypes[lineType - 1U]) + " : " + Fixed3(pitch / texts.factor) +
           "(mm)";
}

// Positive infinity marks a depth left at its default and shows as the standard text. Other values
// lose their sign, so -2.5 shows as "2.500mm".
std::string DepthText(double value) {
    return value == HUGE_VAL ? std::string(Standard) : Fixed3(std::fabs(value)) + "mm";
}

// Zero stands for the default speed, not for standstill.
std::string SpeedText(int32_t speed) {
    return speed == 0 ? std::string(Standard) : std::to_string(speed) + " mm/sec";
}

// The machining values shared by lines and arcs.
struct Machining {
    uint8_t lineType;
    double pitch;
    double depth;
    int32_t cutSpeed;
    int32_t plungeSpeed;
};

// Blank rows pad the shorter row sets: with them, each branch of AddMachiningRows adds exactly
// three rows, so a line's table has six rows and a circular arc's seven whatever the layer and
// pen.
void AddBlankRows(Rows& rows, int count) {
    for (int i = 0; i < count; ++i) {
        rows.emplace_back("", "");
    }
}

// The rows after the geometry and the title, by layer and pen: drawing lines show their line
// type, connecting paths their escape height, cutting paths depth and speeds.
std::string_view AddMachiningRows(const model::ElementRecord& record, const Machining& values,
                                  std::string_view drawingTitle, const InfoTexts& texts,
                                  Rows& rows) {
    // The layer decides first; the pen separates connecting from cutting paths only on layer 0.
    // The returned title is a view, so drawingTitle must refer to text that outlives the call, as
    // the callers' literals do.
    if (record.layer != 0) {
        rows.emplace_back(LineTypeRow, LineTypeText(values.lineType, values.pitch, texts));
        AddBlankRows(rows, 2);
        return drawingTitle;
    }
    if (record.pen >= 5) {
        rows.emplace_back(EscapeRow, DepthText(values.depth));
        AddBlankRows(rows, 2);
        return ConnectingTitle;
    }
    rows.emplace_back(DepthRow, DepthText(values.depth));
    rows.emplace_back(CutSpeedRow, SpeedText(values.cutSpeed));
    rows.emplace_back(PlungeSpeedRow, SpeedText(values.plungeSpeed));
    return CuttingTitle;
}

// Shows the direction and, in brackets, its opposite. The three ranges keep the first angle
// between -90 and 270 for theta from 0 up to 360: 30 gives 30 and 210, 200 gives 200 and 20, 300
// gives -60 and 120.
std::string DirectionText(double theta) {
    if (theta < 90) {
        return Fixed3(theta) + "°: ( " + Angle(theta + 180) + ")";
    }
    if (theta < 270) {
        return Fixed3(theta) + "°: ( " + Angle(theta - 180) + ")";
    }
    return Fixed3(theta - 360) + "°: ( " + Angle(theta - 180) + ")";
}

// Gives the perpendicular and its opposite, for phi already reduced below 180 by LineInfo: 45
// pairs with 225, and 120 with -60.
std::string PerpendicularText(double phi) {
    return Fixed3(phi) + "°: " + Angle(phi >= 90 ? phi - 180 : phi + 180);
}

ElementInfoTable LineInfo(const model::ElementRecord& record, const InfoTexts& texts) {
    const model::LineTail& line = record.line;
    double length = 0;
    double theta = 0;
    double phi = 0;
    // Zero means that length and angle were found. Otherwise the length is put back to 0 and phi
    // keeps its 0, so the table still gets all its rows.
    if (model::VectorLengthAngle(line.x1, line.y1, line.x2, line.y2, length, theta) == 0) {
        // The perpendicular is the direction turned by 90 and brought below 180, since both of its
        // senses are shown anyway: theta 300 gives 390, then 210, then 30.
        phi = theta + 90;
        while (phi >= 180) {
            phi -= 180;
        }
    } else {
        length = 0;
    }
    // Built in a braced list, the pairs need explicit strings, because a string_view does not
    // convert to std::string implicitly; emplace_back elsewhere does the conversion itself.
    Rows rows = {{std::string(LengthRow), texts.Length(length)},
                 {std::string(DirectionRow), DirectionText(theta)},
                 {std::string(PerpendicularRow), PerpendicularText(phi)}};
    const Machining values{record.lineType, line.pitch, line.depth, line.cutSpeed,
                           line.plungeSpeed};
    const std::string_view title = AddMachiningRows(record, values, "直線", texts, rows);
    return {std::string(title), rows};
}

ElementInfoTable EllipticArcInfo(const model::ElementRecord& record, const InfoTexts& texts) {
    const model::ArcTail& arc = record.arc;
    const double larger = std::max(arc.ra, arc.rb);
    const double smaller = std::min(arc.ra, arc.rb);
    // The ellipse is read as a tilted circle: the arcsine of the short radius over the long one is
    // the projection angle, so radii 10 and 5 give 30 degrees. The test on the larger radius
    // prevents a division by zero.
    const double projection = larger > 0 ? std::asin(smaller / larger) * 180 / Pi : 0;
    // The rotation belongs to the ra axis. When rb is the longer one, the long axis lies a quarter
    // turn further on, brought back into range by the normalization.
    const double major =
        arc.ra >= arc.rb ? arc.rotation : model::NormalizeDegrees(arc.rotation + 90);
    Rows rows = {
        {std::string(CentreRow), "( " + Fixed3(arc.cx) + "," + Fixed3(arc.cy) + " )" + texts.unit},
        {"投影角", Angle(projection)},
        {"長径傾", Angle(major)},
        {std::string(LineTypeRow), LineTypeText(record.lineType, arc.pitch, texts)}};
    AddBlankRows(rows, 2);
    return {"楕円弧", rows};
}

// Reached only when both radii are equal, so ra alone serves as the radius. The sign of the sweep
// is dropped for angle and arc length: a sweep of -90 on radius 10 shows 90.000 degrees and a
// length of 15.708.
ElementInfoTable CircularArcInfo(const model::ElementRecord& record, const InfoTexts& texts) {
    const model::ArcTail& arc = record.arc;
    Rows rows = {
        {std::string(CentreRow), "(" + Fixed3(arc.cx) + ":" + Fixed3(arc.cy) + ")" + texts.unit},
        {"半径", texts.Length(arc.ra)},
        {"扇角", Angle(std::fabs(arc.sweep))},
        {"弧長", texts.Length(std::fabs(arc.sweep * arc.ra * Pi / 180))}};
    const Machining values{record.lineType, arc.pitch, arc.depth, arc.cutSpeed, arc.plungeSpeed};
    const std::string_view title = AddMachiningRows(record, values, "円弧", texts, rows);
    return {std::string(title), rows};
}

// The sizes are those of the placed rectangle in drawing units, not the image's pixel counts.
ElementInfoTable BitmapInfo(const model::ElementRecord& record, const InfoTexts& texts) {
    const model::BitmapTail& bitmap = record.bitmap;
    Rows rows = {{"横の長さ", texts.Length(bitmap.x2 - bitmap.x1)},
                 {"縦の長さ", texts.Length(bitmap.y2 - bitmap.y1)}};
    AddBlankRows(rows, 2);
    return {"画像データ", rows};
}

// The face table has twelve slots; a slot number beyond it (the four bits allow 15) is shown as
// the stroke font, never read past the table.
std::string FontName(const model::DrawingState& state, uint16_t fontWord) {
    // Only the low four bits select the face: 0x13 gives slot 3. Slot 0 is the stroke font.
    const int slot = fontWord & 0x0F;
    if (slot == 0 || slot > model::FontSlotCount) {
        return std::string(StandardFont);
    }
    return platform::Cp932ToUtf8Lossy(state.document.header.fontSlots.Face(slot));
}

// Layers are stored from 0 and shown from 1, so layer 0 reads "1 : " and its name. A layer beyond
// the name table keeps its number and has an empty name.
std::string LayerText(const model::DrawingState& state, uint16_t layer) {
    std::string name;
    if (layer < state.document.layerNames.size()) {
        name = platform::Cp932ToUtf8Lossy(state.document.layerNames[layer].View());
    }
    return std::to_string(layer + 1) + " : " + name;
}

TextInfoDialogModel TextInfo(const model::DrawingState& state, const model::ElementRecord& record,
                             const InfoTexts& texts) {
    const model::TextTail& text = record.text;
    auto millimetres = [&texts](double value) { return Fixed3(value / texts.factor) + "(mm)"; };
    TextInfoDialogModel model;
    // The values carry no labels and are told apart by position alone, so their order must match
    // what the dialog model expects.
    model.values = {millimetres(text.height),       millimetres(text.width),
                    millimetres(text.spacing),      Angle(text.slant),
                    Angle(text.direction),          std::to_string(record.pen),
                    LayerText(state, record.layer), FontName(state, text.font)};
    return model;
}

// Returns the element's index with its record filled in, or -1. After -1 the record may still hold
// an auxiliary element that was passed over, so the caller must test the index first.
int32_t ElementUnderWorkPoint(model::ElementRecord& record) {
    const model::ElementList* list = model::ActiveElementListContext().CurrentElementList();
    if (list == nullptr) {
        return -1;
    }
    const model::DrawingState& state = model::GlobalDrawingState();
    const model::WindowLimits world =
        WorldWindowAround(state, state.view.workPoint.x, state.view.workPoint.y, InfoBoxPixels / 2);
    // The scope lives until the function returns, so the restarted searches in the loop run under
    // the same window as the first one.
    const SearchWindowScope scope(world, PixelBox(InfoBoxPixels));
    int32_t e = FindElementInWindow(0, list->recordCount - 1, SearchTouching);
    while (e >= 0) {
        if (model::ReadElement(*list, e, record) == model::ListDone &&
            record.type != model::ElementType::Auxiliary) {
            return e;
        }
        // An auxiliary or unreadable element does not end the search; it goes on from the next
        // index, so an element drawn over by an auxiliary line is still found.
        e = FindElementInWindow(e + 1, list->recordCount - 1, SearchTouching);
    }
    return -1;
}

} // namespace

ElementInfo DescribeElement(const model::DrawingState& state, const model::ElementRecord& record) {
    const InfoTexts texts = TextsOf(state);
    ElementInfo info;
    switch (record.type) {
    case model::ElementType::Line:
        info.table = LineInfo(record, texts);
        break;
    case model::ElementType::Arc:
        // The comparison is exact: radii that differ at all give the elliptic table, which has no
        // machining rows.
        info.table = record.arc.ra != record.arc.rb ? EllipticArcInfo(record, texts)
                                                    : CircularArcInfo(record, texts);
        break;
    case model::ElementType::Bitmap:
        info.table = BitmapInfo(record, texts);
        break;
    case model::ElementType::Text:
        info.kind = ElementInfo::Kind::Text;
        info.text = TextInfo(state, record, texts);
        // Texts return here, because the code after the switch marks the result as a table.
        return info;
    default:
        return info;
    }
    info.kind = ElementInfo::Kind::Table;
    return info;
}

void ShowElementInfo(ObjectSnapHost& host) {
    model::ElementRecord record;
    const int32_t e = ElementUnderWorkPoint(record);
    if (e < 0) {
        return;
    }
    // The mark goes on before the dialog opens and comes off after the host call returns, so the
    // element stays highlighted meanwhile. An early return between the two would leave it marked.
    model::UpdateSelectionMarks(e, model::MarksAdd);
    const ElementInfo info = DescribeElement(model::GlobalDrawingState(), record);
    if (info.kind == ElementInfo::Kind::Table) {
        host.ShowInfoDialog(info.table);
    } else if (info.kind == ElementInfo::Kind::Text) {
        host.ShowTextInfoDialog(info.text);
    }
    model::UpdateSelectionMarks(0, model::MarksClear);
}

} // namespace display
