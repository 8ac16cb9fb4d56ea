/*
 * Fills the Gerber dialog's values from a pre-scan of the file and from the profile, checks and
 * stores them on confirmation, and hands the confirmed settings to the import. The format and
 * scales found by the pre-scan are written to the profile but not loaded from it here, so each
 * file opens with its own.
 */
#include "shell/gerber_settings.h"

#include <string_view>

#include "platform/number_text.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"

namespace shell {
namespace {

constexpr std::string_view Section = "Gerberset";
constexpr size_t SizeTextBytes = 32;
constexpr double DefaultApertureSize = 1.0;
constexpr int ScaleDecimals = 6;

double StoredApertureSize() {
    std::string text = platform::ProfileGetText(Section, "Size", "1.0", SizeTextBytes);
    double size = text.empty() ? DefaultApertureSize : platform::TextToReal(text);
    // Zero is kept; a negative size or a NaN fails the comparison and becomes 1.0.
    return size >= 0 ? size : DefaultApertureSize;
}

void PutReal(std::string_view key, double value) {
    platform::ProfilePutText(Section, key, platform::FormatRealFixed(value, ScaleDecimals));
}

} // namespace

GerberDialogValues LoadGerberDialogValues(const std::string& path) {
    GerberDialogValues values;
    // This assigns the whole settings struct, so it must come before the profile values, which
    // would otherwise be overwritten.
    values.settings = exchange::PreScanGerber(path);
    values.settings.readAll = platform::ProfileGetInt(Section, "ReadAll", 1);
    values.penChangeBox = platform::ProfileGetInt(Section, "PenChange", 1);
    values.settings.apertureShape = platform::ProfileGetInt(Section, "Keijyou", 0);
    values.settings.apertureSize = StoredApertureSize();
    return values;
}

bool ConfirmGerberDialog(const GerberDialogValues& values) {
    const exchange::GerberImportSettings& s = values.settings;
    // Nothing has been written yet when this refuses, so the profile keeps its old values. The
    // negated comparisons also refuse a NaN scale.
    if (s.apertureSize < 0 || !(s.scaleX > 0) || !(s.scaleY > 0)) {
        return false;
    }
    platform::ProfilePutInt(Section, "Tani", s.unit);
    platform::ProfilePutInt(Section, "Zahyou", s.coordinateMode);
    platform::ProfilePutInt(Section, "Rule", s.zeroOmission);
    // Digit counts are stored as offsets from the minimum, so a count equal to the minimum is
    // stored as 0.
    platform::ProfilePutInt(Section, "Seisuuketa",
                            s.integerDigits - exchange::MinGerberSettingDigits);
    platform::ProfilePutInt(Section, "Syousuuketa",
                            s.decimalDigits - exchange::MinGerberSettingDigits);
    platform::ProfilePutInt(Section, "Keijyou", s.apertureShape);
    platform::ProfilePutInt(Section, "ReadAll", s.readAll);
    platform::ProfilePutInt(Section, "PenChange", values.penChangeBox);
    platform::ProfilePutInt(Section, "CutPath", 0);
    PutReal("ScaleX", s.scaleX);
    PutReal("ScaleY", s.scaleY);
    PutReal("Size", s.apertureSize);
    return true;
}

int16_t ImportGerber(const std::string& path, GerberSettingsDialog& dialog,
                     exchange::GerberImportSettings& settings) {
    GerberDialogValues values = LoadGerberDialogValues(path);
    if (!dialog.Run(values)) {
        return GerberImportCancelled;
    }
    // Reached only after confirmation, since the dialog edits a local copy. The two switches are
    // then cleared whatever the copy held.
    settings = values.settings;
    settings.penChange = 0;
    settings.cutPath = 0;
    return GerberImportConfirmed;
}

} // namespace shell
