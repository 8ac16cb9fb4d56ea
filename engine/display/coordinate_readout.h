#pragma once
// The coordinate readout: a small floating window that shows the cursor position absolute,
// relative to the relative origin, relative to the base point, in polar form about the relative
// origin, and the last measurement of the distance command. Each row is switched from the
// window's own menu; the number of decimals is a setting. This is what the window shows and
// keeps; the window itself is in ui/.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile.h"

namespace display {

// Menu items of the readout's menu; the row items double as the string ids of the row labels.
enum ReadoutMenuItem : int {
    ReadoutAbsoluteItem = 9001,
    ReadoutRelativeItem = 9002,
    ReadoutBaseItem = 9003,
    ReadoutPolarItem = 9004,
    ReadoutTitleText = 9005, // title of the decimals question
    ReadoutDecimalsItem = 9006,
    ReadoutMeasureItem = 9007,
    ReadoutMoveItem = 61456,
    ReadoutCloseItem = 61536,
};

// The row items top down.
inline constexpr std::array<int, 5> ReadoutRowItems = {ReadoutAbsoluteItem, ReadoutRelativeItem,
                                                       ReadoutBaseItem, ReadoutPolarItem,
                                                       ReadoutMeasureItem};
// The command of the main menu that shows the readout (a check item).
inline constexpr int CoordinateInformationCommand = 1160;

inline constexpr int16_t DefaultReadoutDecimals = 3;
inline constexpr int16_t MostShownDecimals = 14;
inline constexpr int MostEnteredDecimals = 16;

// The menu texts and row labels.
std::string ReadoutText(int id);

// The values a paint shows, from the drawing state.
struct ReadoutValues {
    double x = 0;
    double y = 0;
    double relativeX = 0; // the relative origin
    double relativeY = 0;
    double baseX = 0;
    double baseY = 0;
};

// The cursor position, relative origin and base point of the global drawing state.
ReadoutValues CurrentReadoutValues();

struct ReadoutRow {
    std::string label;
    std::string first; // ends with a comma, except for the measurement row
    std::string second;
};

// The row switches and decimals, kept in section "Condition" ("Absolute", "Relative", "Basis",
// "Polar", "Measure", "Figure") between runs.
class ReadoutSettings : public platform::MenuCheckState {
public:
    ReadoutSettings();

    void SetItemChecked(int itemId, bool checked) override;
    bool IsItemChecked(int itemId) const override;

    int RowCount() const;
    // The menu's row command: a hidden row is shown; a shown row is hidden unless it is the last.
    void ToggleRow(int itemId);

    int16_t Decimals() const { return m_decimals; }
    void SetDecimals(int16_t decimals) { m_decimals = decimals; }
    // The decimals a paint uses: above 14 they are taken (and kept) as 14, below 0 as 0.
    int16_t ShownDecimals();

    // A row is on unless its stored text begins with "OFF".
    void Load();
    void Save() const;

private:
    std::array<bool, ReadoutRowItems.size()> m_rows{};
    int16_t m_decimals = DefaultReadoutDecimals;
};

// The decimals an entry of the decimals question gives; none (ask again) below 0 or above 16.
std::optional<int16_t> AcceptReadoutDecimals(double entered);

// Decimals given up so that the digits of the largest value stay within a double's.
int ReducedDecimals(int decimals, const ReadoutValues& values);

// The polar angle of (dx, dy) in degrees, 0 to 360; on the axes exactly 0, 90, 180 or 270.
double PolarAngle(double dx, double dy);

// The rows to paint, top down, for the shown rows.
std::vector<ReadoutRow> ReadoutRows(ReadoutSettings& settings, const ReadoutValues& values,
                                    const std::string& measureFirst,
                                    const std::string& measureSecond);

// Right edges of the two values in a window of clientWidth pixels, for average character width
// characterWidth; the label starts at characterWidth.
struct ReadoutColumns {
    int labelLeft = 0;
    int firstRight = 0;
    int secondRight = 0;
};
ReadoutColumns ReadoutColumnsFor(int decimals, int characterWidth, int clientWidth);

// The window's size for its rows and decimals.
struct ReadoutSize {
    int width = 0;
    int height = 0;
};
ReadoutSize ReadoutWindowSize(int decimals, int rows, int characterWidth, int textHeight,
                              int captionHeight);

// The two measurement texts of the distance command; they outlive the window.
void SetCoordinateTexts(std::string first, std::string second);
const std::string& MeasureFirstText();
const std::string& MeasureSecondText();
// Called after every SetCoordinateTexts while a readout window exists (empty: none).
void SetCoordinateTextsListener(std::function<void()> listener);

} // namespace display
