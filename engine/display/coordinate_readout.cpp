/*
 * Turns the cursor position, the two origins and the last measurement into the text rows, column
 * edges and window size of the readout. ReadoutRows takes the values gathered by
 * CurrentReadoutValues, lowers the decimals where the numbers are too large for a double's digits,
 * and formats the rows that ReadoutSettings has switched on. The settings travel to and from the
 * profile through Load and Save. The measurement texts and their listener live in one static
 * object, apart from the settings.
 */
#include "engine/display/coordinate_readout.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "engine/model/drawing_state.h"
#include "engine/settings/shell_texts.h"
#include "platform/angle_units.h"
#include "platform/number_text.h"

namespace display {
namespace {

constexpr std::string_view Section = "Condition";
// Paired by index with ReadoutRowItems in Load and Save, so a change of order in one must be made
// in the other.
constexpr std::array<std::string_view, ReadoutRowItems.size()> RowKeys = {
    "Absolute", "Relative", "Basis", "Polar", "Measure"};
constexpr std::string_view DecimalsKey = "Figure";

// Axis tolerance of the polar angle.
constexpr double AxisTolerance = 1e-10;
using platform::DegreesPerRadian;
// Decimal digits a double holds.
constexpr int DoubleDigits = 15;
// Width of a value beyond its decimals: sign, whole part and point.
constexpr int ValueWidthBeyondDecimals = 9;
// Where the first value ends, in character widths beyond the decimals.
constexpr int FirstValueEndBeyondDecimals = 18;
// Window width in pairs of character widths beyond the decimals.
constexpr int WindowWidthBeyondDecimals = 14;

struct ReadoutString {
    int id;
    std::string_view text;
};

constexpr std::array<ReadoutString, 9> Texts = {{
    {ReadoutAbsoluteItem, "絶対座標"},
    {ReadoutRelativeItem, "相対座標"},
    {ReadoutBaseItem, "基準座標"},
    {ReadoutPolarItem, "極座標"},
    {ReadoutTitleText, "座標情報"},
    {ReadoutDecimalsItem, "小数点以下の桁"},
    {ReadoutMeasureItem, "計測値"},
    {ReadoutMoveItem, "移動"},
    {ReadoutCloseItem, "閉じる"},
}};

// Gives -1 for an id that is not a row; callers test for it before indexing m_rows.
int RowSlot(int itemId) {
    const auto* it = std::find(ReadoutRowItems.begin(), ReadoutRowItems.end(), itemId);
    return it == ReadoutRowItems.end() ? -1 : static_cast<int>(it - ReadoutRowItems.begin());
}

// Pads on the left to decimals + 9 characters: 12.5 with 3 decimals is "12.500", padded with six
// blanks to 12. A longer text is kept whole, not cut.
std::string FormatValue(double value, int decimals) {
    std::string text = platform::FormatRealFixed(value, decimals);
    const size_t width = static_cast<size_t>(decimals + ValueWidthBeyondDecimals);
    if (text.size() < width) {
        text.insert(0, width - text.size(), ' ');
    }
    return text;
}

ReadoutRow ValueRow(int itemId, double first, double second, int decimals) {
    return {ReadoutText(itemId), FormatValue(first, decimals) + ",", FormatValue(second, decimals)};
}

struct MeasureTexts {
    std::string first;
    std::string second;
    std::function<void()> listener;
};

// The one place that holds the measurement; as a function static it is created on first use and
// lasts until the program ends.
MeasureTexts& Measure() {
    static MeasureTexts texts;
    return texts;
}

} // namespace

std::string ReadoutText(int id) {
    for (const ReadoutString& entry : Texts) {
        if (entry.id == id) {
            return settings::CutAtParenthesis(entry.text);
        }
    }
    return {};
}

// Shows every row until Load or the menu says otherwise, since the array itself starts out all
// false.
ReadoutSettings::ReadoutSettings() {
    m_rows.fill(true);
}

void ReadoutSettings::SetItemChecked(int itemId, bool checked) {
    const int slot = RowSlot(itemId);
    if (slot >= 0) {
        m_rows[slot] = checked;
    }
}

bool ReadoutSettings::IsItemChecked(int itemId) const {
    const int slot = RowSlot(itemId);
    return slot >= 0 && m_rows[slot];
}

int ReadoutSettings::RowCount() const {
    return static_cast<int>(std::count(m_rows.begin(), m_rows.end(), true));
}

void ReadoutSettings::ToggleRow(int itemId) {
    const int slot = RowSlot(itemId);
    if (slot < 0) {
        return;
    }
    if (!m_rows[slot]) {
        m_rows[slot] = true;
    } else if (RowCount() > 1) {
        // RowCount still includes this row, so a count above 1 means another row stays visible.
        m_rows[slot] = false;
    }
}

// Writes the clamped value back, which is why it cannot be const: an accepted entry of 16 becomes
// 14 here, and a later Save stores 14.
int16_t ReadoutSettings::ShownDecimals() {
    // A setting below 0 (edited by hand) shows whole numbers.
    m_decimals = std::clamp<int16_t>(m_decimals, 0, MostShownDecimals);
    return m_decimals;
}

void ReadoutSettings::Load() {
    for (size_t i = 0; i < ReadoutRowItems.size(); ++i) {
        platform::ProfileGetNotOffToMenu(*this, ReadoutRowItems[i], Section, RowKeys[i]);
    }
    m_decimals =
        static_cast<int16_t>(platform::ProfileGetInt(Section, DecimalsKey, DefaultReadoutDecimals));
}

void ReadoutSettings::Save() const {
    for (size_t i = 0; i < ReadoutRowItems.size(); ++i) {
        platform::ProfilePutMenuOnOff(*this, ReadoutRowItems[i], Section, RowKeys[i]);
    }
    platform::ProfilePutInt(Section, DecimalsKey, m_decimals);
}

std::optional<int16_t> AcceptReadoutDecimals(double entered) {
    if (!(entered >= 0 && entered <= MostEnteredDecimals)) {
        return std::nullopt;
    }
    return static_cast<int16_t>(entered);
}

// Counts the powers of ten the largest value reaches that would push whole digits plus decimals
// beyond 15. With 14 decimals and 1234.5 the powers 10, 100 and 1000 count, leaving 11 decimals
// beside 4 whole digits. With 3 decimals nothing is given up below 1e12. One largest value decides
// for the rows together, so they share the same number of decimals.
int ReducedDecimals(int decimals, const ReadoutValues& v) {
    const std::array<double, 6> magnitudes = {std::fabs(v.x),
                                              std::fabs(v.y),
                                              std::fabs(v.x - v.relativeX),
                                              std::fabs(v.y - v.relativeY),
                                              std::fabs(v.x - v.baseX),
                                              std::fabs(v.y - v.baseY)};
    const double largest = *std::max_element(magnitudes.begin(), magnitudes.end());
    int reduced = 0;
    double power = 10;
    for (int k = 1; k <= MostShownDecimals; ++k, power *= 10) {
        if (decimals + k >= DoubleDigits && largest >= power) {
            ++reduced;
        }
    }
    return std::min(reduced, decimals);
}

// Offsets within the tolerance of an axis are settled before atan2, so rounding cannot show as
// 89.999 in place of 90. Two zero offsets give 0. Elsewhere atan2 yields negative angles below the
// x axis, which are moved up a turn: (1, -1) gives -45 and so 315.
double PolarAngle(double dx, double dy) {
    if (std::fabs(dx) < AxisTolerance) {
        return dy > 0 ? 90 : (dy == 0 ? 0 : 270);
    }
    if (std::fabs(dy) < AxisTolerance) {
        return dx > 0 ? 0 : 180;
    }
    const double angle = std::atan2(dy, dx) * DegreesPerRadian;
    return angle < 0 ? angle + 360 : angle;
}

ReadoutValues CurrentReadoutValues() {
    const model::DrawingState& state = model::GlobalDrawingState();
    const model::RelativeOrigin& origin = state.document.relativeOrigin;
    return {state.view.cursor.x, state.view.cursor.y, origin.origin.x,
            origin.origin.y,     origin.basePoint.x,  origin.basePoint.y};
}

std::vector<ReadoutRow> ReadoutRows(ReadoutSettings& settings, const ReadoutValues& v,
                                    const std::string& measureFirst,
                                    const std::string& measureSecond) {
    const int shown = settings.ShownDecimals();
    // The reduction applies to this call only; the setting keeps its decimals and they return when
    // the values get smaller.
    const int d = shown - ReducedDecimals(shown, v);
    const double dx = v.x - v.relativeX;
    const double dy = v.y - v.relativeY;
    std::vector<ReadoutRow> rows;
    for (const int item : ReadoutRowItems) {
        if (!settings.IsItemChecked(item)) {
            continue;
        }
        switch (item) {
        case ReadoutAbsoluteItem:
            rows.push_back(ValueRow(item, v.x, v.y, d));
            break;
        case ReadoutRelativeItem:
            rows.push_back(ValueRow(item, dx, dy, d));
            break;
        case ReadoutBaseItem:
            rows.push_back(ValueRow(item, v.x - v.baseX, v.y - v.baseY, d));
            break;
        case ReadoutPolarItem:
            rows.push_back(ValueRow(item, std::sqrt(dx * dx + dy * dy), PolarAngle(dx, dy), d));
            break;
        // Of the row items only the measurement gets here. Its texts arrive ready made and are
        // passed on without padding or comma.
        default:
            rows.push_back({ReadoutText(item), measureFirst, measureSecond});
            break;
        }
    }
    return rows;
}

// With 3 decimals and characters 8 pixels wide, the first value ends at 8 * 21 = 168; the second
// ends one character before the client edge.
ReadoutColumns ReadoutColumnsFor(int decimals, int characterWidth, int clientWidth) {
    return {characterWidth, characterWidth * (decimals + FirstValueEndBeyondDecimals),
            clientWidth - characterWidth};
}

// With 3 decimals, 8 pixel characters, 5 rows of 16 pixels and a caption of 20, this gives 17 * 2
// * 8 = 272 by 80 + 30 = 110.
ReadoutSize ReadoutWindowSize(int decimals, int rows, int characterWidth, int textHeight,
                              int captionHeight) {
    return {(decimals + WindowWidthBeyondDecimals) * 2 * characterWidth,
            rows * textHeight + captionHeight * 3 / 2};
}

// Both texts are stored before the listener runs, so it can read the new pair through
// MeasureFirstText and MeasureSecondText.
void SetCoordinateTexts(std::string first, std::string second) {
    MeasureTexts& texts = Measure();
    texts.first = std::move(first);
    texts.second = std::move(second);
    if (texts.listener) {
        texts.listener();
    }
}

// The reference stays valid, but the next SetCoordinateTexts changes the text behind it.
const std::string& MeasureFirstText() {
    return Measure().first;
}

const std::string& MeasureSecondText() {
    return Measure().second;
}

void SetCoordinateTextsListener(std::function<void()> listener) {
    Measure().listener = std::move(listener);
}

} // namespace display
