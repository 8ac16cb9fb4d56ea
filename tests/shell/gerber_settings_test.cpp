/*
 * Checks the Gerber import settings on their way from the board file and the profile into the
 * dialog, and from a confirmed dialog back to the profile and the caller. Small boards written to
 * the test folder supply the format, and a scripted dialog stands in for the user.
 */
#include "shell/gerber_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/platform/profile_test_fixture.h"

namespace shell {
namespace {

class GerberSettingsTest : public platform::AttachedProfileTest {
protected:
    std::string WriteBoard(const std::string& text) {
        std::string path = (m_folder / "board.gbr").string();
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before a test reads it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

// Changes the values as the user would and presses OK or cancel.
class ScriptedDialog final : public GerberSettingsDialog {
public:
    bool Run(GerberDialogValues& values) override {
        // Copied before the changes below, so that a test can check what the dialog was opened
        // with.
        shown = values;
        values.settings.scaleX = 2;
        values.penChangeBox = 0;
        // With ok false the confirmation is not even called, so a cancel stores nothing although
        // values has already been changed.
        return ok && ConfirmGerberDialog(values);
    }
    bool ok = true;
    GerberDialogValues shown;
};

TEST_F(GerberSettingsTest, TheDialogOpensWithTheFileFormatAndTheStoredChoices) {
    // The digits 36 in the format line give 3 integer and 6 decimal digits, and MOIN gives inches.
    std::string path = WriteBoard("%FSTIX36Y36*%\n%MOIN*%\nD02*\n");
    GerberDialogValues defaults = LoadGerberDialogValues(path);
    EXPECT_EQ(defaults.settings.readAll, 1);
    EXPECT_EQ(defaults.penChangeBox, 1);
    EXPECT_EQ(defaults.settings.apertureShape, 0);
    EXPECT_EQ(defaults.settings.apertureSize, 1.0);
    EXPECT_EQ(defaults.settings.zeroOmission, 1);
    EXPECT_EQ(defaults.settings.integerDigits, 3);
    EXPECT_EQ(defaults.settings.decimalDigits, 6);
    EXPECT_EQ(defaults.settings.unit, exchange::GerberSettingInches);

    ASSERT_TRUE(m_file->Set("Gerberset", "Size", "-2"));
    ASSERT_TRUE(m_file->Set("Gerberset", "ReadAll", "0"));
    ASSERT_TRUE(m_file->Set("Gerberset", "Keijyou", "1"));
    // Set to show that a stored Tani does not override the unit read from the board.
    ASSERT_TRUE(m_file->Set("Gerberset", "Tani", "0"));
    GerberDialogValues stored = LoadGerberDialogValues(path);
    EXPECT_EQ(stored.settings.apertureSize, 1.0) << "a negative size opens as 1";
    EXPECT_EQ(stored.settings.readAll, 0);
    EXPECT_EQ(stored.settings.apertureShape, 1);
    EXPECT_EQ(stored.settings.unit, exchange::GerberSettingInches) << "the unit is the file's";
}

TEST_F(GerberSettingsTest, OkRefusesANegativeSizeAndScalesOfZeroOrLess) {
    GerberDialogValues values;
    values.settings.apertureSize = -0.1;
    EXPECT_FALSE(ConfirmGerberDialog(values));
    // Each refused value is put right before the next is tried, so that only one field is at fault
    // in each call.
    values.settings.apertureSize = 0;
    values.settings.scaleY = 0;
    EXPECT_FALSE(ConfirmGerberDialog(values));
    values.settings.scaleY = 1;
    values.settings.scaleX = -1;
    EXPECT_FALSE(ConfirmGerberDialog(values));
    EXPECT_EQ(m_file->Find("Gerberset", "Size"), std::nullopt) << "a refused OK writes nothing";
    values.settings.scaleX = 1.5;
    EXPECT_TRUE(ConfirmGerberDialog(values)) << "a size of 0 is accepted";
}

TEST_F(GerberSettingsTest, ImportGerberStoresWhatTheUserConfirmed) {
    std::string path = WriteBoard("%FSLAX25Y25*%\nG91*\nD02*\n");
    exchange::GerberImportSettings settings;
    // A value that differs from the board's 2 integer digits, so that a write to the settings on
    // cancel would show.
    settings.integerDigits = 4;
    ScriptedDialog dialog;
    dialog.ok = false;
    EXPECT_EQ(ImportGerber(path, dialog, settings), GerberImportCancelled);
    EXPECT_EQ(settings.integerDigits, 4) << "cancel leaves the settings";
    EXPECT_EQ(m_file->Find("Gerberset", "ScaleX"), std::nullopt);

    dialog.ok = true;
    EXPECT_EQ(ImportGerber(path, dialog, settings), GerberImportConfirmed);
    EXPECT_EQ(dialog.shown.settings.coordinateMode, exchange::GerberSettingIncremental);
    EXPECT_EQ(settings.integerDigits, 2);
    EXPECT_EQ(settings.decimalDigits, 5);
    EXPECT_EQ(settings.scaleX, 2);
    EXPECT_EQ(settings.penChange, 0);
    EXPECT_EQ(m_file->Find("Gerberset", "ScaleX"), "2.000000");
    EXPECT_EQ(m_file->Find("Gerberset", "ScaleY"), "1.000000");
    EXPECT_EQ(m_file->Find("Gerberset", "Size"), "1.000000");
    // Digit counts are stored two lower than the settings hold them: the board's 2 integer digits
    // as 0 and its 5 decimal digits as 3.
    EXPECT_EQ(m_file->Find("Gerberset", "Seisuuketa"), "0");
    EXPECT_EQ(m_file->Find("Gerberset", "Syousuuketa"), "3");
    EXPECT_EQ(m_file->Find("Gerberset", "Zahyou"), "1");
    EXPECT_EQ(m_file->Find("Gerberset", "PenChange"), "0");
    EXPECT_EQ(m_file->Find("Gerberset", "CutPath"), "0");
    EXPECT_EQ(m_file->Find("Gerberset", "ReadAll"), "1");
}

} // namespace
} // namespace shell
