#pragma once
// The Gerber import's settings dialog without its window: the values it opens with (the file's
// own format from the pre-scan, the rest from the profile), the rules of its OK button and the
// profile keys it writes, and the import step that runs it.

#include <cstdint>
#include <string>

#include "exchange/gerber/gerber_import.h"

namespace shell {

// What the dialog shows and edits.
struct GerberDialogValues {
    exchange::GerberImportSettings settings;
    int penChangeBox = 1; // remembered in the profile only; the read never sees it
};

// The pre-scan of the file with "Keijyou", "ReadAll", "PenChange" and "Size" of the profile; a
// size that is not 0 or more opens as 1.
GerberDialogValues LoadGerberDialogValues(const std::string& path);

// The OK button: false (the dialog stays open) for a negative size or a scale of 0 or less;
// otherwise all twelve keys of the section are written.
bool ConfirmGerberDialog(const GerberDialogValues& values);

// The dialog window, which calls ConfirmGerberDialog on OK.
class GerberSettingsDialog {
public:
    virtual ~GerberSettingsDialog() = default;
    // True when the user confirmed the values.
    virtual bool Run(GerberDialogValues& values) = 0;
};

// Results of ImportGerber.
constexpr int16_t GerberImportConfirmed = 1;
constexpr int16_t GerberImportCancelled = 0;

// Runs the dialog on the file's values; on OK the confirmed settings go to settings (pen change
// and cut paths off), on cancel settings stay as they were.
int16_t ImportGerber(const std::string& path, GerberSettingsDialog& dialog,
                     exchange::GerberImportSettings& settings);

} // namespace shell
