/*
 * Checks how the general settings are loaded, validated, saved and applied. A model takes its
 * values from the profile and from the current switches, and Accept checks their ranges before it
 * writes them through a store. The tests use a store that records writes and can fail one, or the
 * real one on a scoped profile. The command tests play the dialog with a fake host and look at
 * switches, snap settings, prompts and profile after OK and after Cancel. Display and snap
 * settings are shared by the whole process, so some tests set them up or put them back.
 */
#include "cam/general_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cam/cam_texts.h"
#include "engine/commands/display_colors.h"
#include "engine/display/display_layer.h"
#include "engine/display/object_snap.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/model/drawing_state.h"
#include "engine/settings/shell_settings.h"
#include "platform/profile.h"
#include "tests/cam/scoped_profile.h"

namespace cam {
namespace {

// Records the writes and fails the one numbered failAt (0: none fails).
class RecordingStore : public GeneralSettingsStore {
public:
    bool PutText(std::string_view section, std::string_view key, std::string_view text) override {
        m_writes.push_back(std::string(section) + "/" + std::string(key) + "=" + std::string(text));
        // The write is noted before the result is decided, so a failed one is in the list too and
        // the list's size is its number counted from 1. A failAt of 0 can therefore never match.
        return static_cast<int>(m_writes.size()) != m_failAt;
    }
    // Diameters are kept apart from the text writes, which lets a test see whether saving got this
    // far.
    bool SaveToolDiameter(double diameter) override {
        m_diameters.push_back(diameter);
        return true;
    }
    std::vector<std::string> m_writes;
    std::vector<double> m_diameters;
    int m_failAt = 0;
};

GeneralSettingsModel FreshModel() {
    GeneralSettingsModel model;
    // The values come from the profile, so a test should have its scoped profile in place before
    // it calls this.
    model.LoadSettings();
    return model;
}

TEST(GeneralSettingsModel, AFreshProfileShowsTheDefaultsOfNewDocuments) {
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    // The tool diameter is loaded from the first line width factor, so 0.4 has to be set before
    // LoadSettings.
    display::Layer().lineWidthFactors[0] = 0.4;
    GeneralSettingsModel model;
    // Before loading, -1 stands for no choice yet. Loading replaces it with 0.
    EXPECT_EQ(model.Values().cam.ints[EndPositionSlot], -1);
    EXPECT_EQ(model.Values().background, -1);

    model.LoadSettings();
    const GeneralSettingsValues& v = model.Values();
    EXPECT_EQ(v.cam.ints[EndPositionSlot], 0);
    EXPECT_EQ(v.cam.ints[CutSpeedSlot], 10);
    EXPECT_EQ(v.cam.ints[PlungeSpeedSlot], 5);
    EXPECT_EQ(v.cam.ints[SpindleSpeedSlot], 30000);
    const std::vector<double> reals(v.cam.reals.begin(), v.cam.reals.begin() + 10);
    EXPECT_EQ(reals, (std::vector<double>{2.0, 3.0, 4.0, 10.0, 1.0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(v.background, 0);
    EXPECT_EQ(v.toolDiameter, 0.4);
    // The texts drop needless decimals, so 2.0 is shown as 2.
    EXPECT_EQ(model.FieldText(DepthField1), "2");
    EXPECT_EQ(model.FieldText(SpindleField), "30000");
    EXPECT_EQ(model.FieldText(ToolDiameterField), "0.4");
}

TEST(GeneralSettingsModel, SearchRangeSelectsItsRadioAndOkStoresTheRadiosRange) {
    // Each radio reaches up to and including its own limit: 2, 5, 8 and 12. So 8.0 still selects
    // radio 2 and 8.01 selects radio 3. A size above 12, such as 40, also falls to the last radio
    // and is stored as 12. The flag is 1 for the first radio alone.
    const struct {
        double stored;
        int32_t radio;
        double saved;
        int16_t narrowest;
    } cases[] = {
        {1.0, 0, 2.0, 1}, {2.0, 0, 2.0, 1},   {3.5, 1, 5.0, 0},   {5.0, 1, 5.0, 0},
        {8.0, 2, 8.0, 0}, {8.01, 3, 12.0, 0}, {12.0, 3, 12.0, 0}, {40.0, 3, 12.0, 0},
    };
    for (const auto& c : cases) {
        settings::ConditionSettings condition;
        settings::SearchSettings search;
        search.searchBoxSize = c.stored;
        GeneralSettingsModel model;
        model.SeedSwitches(condition, search);
        EXPECT_EQ(model.Values().searchRange, c.radio) << c.stored;
        // Nothing is changed between the two calls, so OK by itself rounds a stored 3.5 up to 5.0.
        model.ApplySwitches(condition, search);
        EXPECT_EQ(search.searchBoxSize, c.saved) << c.stored;
        EXPECT_EQ(search.searchBoxFlag, c.narrowest) << c.stored;
    }
}

TEST(GeneralSettingsModel, OkAcceptsOnlyValuesInTheirRanges) {
    const struct {
        const char* what;
        std::function<void(GeneralSettingsValues&)> change;
        bool accepted;
    } cases[] = {
        {"defaults", [](GeneralSettingsValues&) {}, true},
        {"escape height 0", [](GeneralSettingsValues& v) { v.cam.reals[EscapeHeightSlot] = 0; },
         false},
        {"tool-up lower position 0",
         [](GeneralSettingsValues& v) { v.cam.reals[ToolUpLowerSlot] = 0; }, false},
        {"all depths 0",
         [](GeneralSettingsValues& v) {
             for (size_t slot : {DepthSlot1, DepthSlot2, DepthSlot3, DepthSlot4, DepthSlot5}) {
                 v.cam.reals[slot] = 0;
             }
         },
         true},
        {"depth 5 below 0", [](GeneralSettingsValues& v) { v.cam.reals[DepthSlot5] = -0.1; },
         false},
        {"spindle below 0", [](GeneralSettingsValues& v) { v.cam.ints[SpindleSpeedSlot] = -1; },
         false},
        {"cutting speed below 0", [](GeneralSettingsValues& v) { v.cam.ints[CutSpeedSlot] = -1; },
         false},
        {"plunge speed below 0", [](GeneralSettingsValues& v) { v.cam.ints[PlungeSpeedSlot] = -1; },
         false},
        {"speeds 0",
         [](GeneralSettingsValues& v) {
             v.cam.ints[SpindleSpeedSlot] = v.cam.ints[CutSpeedSlot] = v.cam.ints[PlungeSpeedSlot] =
                 0;
         },
         true},
        {"return value below 0", [](GeneralSettingsValues& v) { v.cam.reals[CutReturnSlot] = -1; },
         false},
        {"end position and tool diameter are free",
         [](GeneralSettingsValues& v) {
             v.cam.reals[EndXSlot] = -50;
             v.cam.reals[EndYSlot] = -50;
             v.toolDiameter = -1;
         },
         true},
    };
    ScopedProfile profile;
    for (const auto& c : cases) {
        GeneralSettingsModel model = FreshModel();
        c.change(model.Values());
        RecordingStore store;
        EXPECT_EQ(model.Accept(store), c.accepted) << c.what;
        // A refusal must come before the first write, otherwise the profile would be left with
        // part of the new values.
        EXPECT_EQ(store.m_writes.empty(), !c.accepted) << c.what;
    }
}

TEST(GeneralSettingsModel, SavesInTheKeysOrderAndStopsAtTheFirstFailedWrite) {
    ScopedProfile profile;
    GeneralSettingsModel model = FreshModel();
    model.Values().cam.reals[DepthSlot2] = 3.25;
    model.Values().background = 1;
    model.Values().toolDiameter = 0.6;

    RecordingStore all;
    EXPECT_TRUE(model.SaveSettings(all));
    // The first four keys hold whole numbers and the next ten have three decimals, so 3.25 is
    // written as 3.250. The background is stored one higher than its radio, which turns 1 into 2.
    const std::vector<std::string> expected = {
        "Attribute/CamOutParm1=0",      "Attribute/CamOutParm2=10",
        "Attribute/CamOutParm3=5",      "Attribute/CamOutParm4=30000",
        "Attribute/CamOutParm5=2.000",  "Attribute/CamOutParm6=3.250",
        "Attribute/CamOutParm7=4.000",  "Attribute/CamOutParm8=10.000",
        "Attribute/CamOutParm9=1.000",  "Attribute/CamOutParm10=0.000",
        "Attribute/CamOutParm11=0.000", "Attribute/CamOutParm12=0.000",
        "Attribute/CamOutParm13=0.000", "Attribute/CamOutParm14=0.000",
        "Color/SelectColor=2",
    };
    EXPECT_EQ(all.m_writes, expected);
    EXPECT_EQ(all.m_diameters, std::vector<double>{0.6});

    // These are the first write, one in the middle, and the last text write.
    for (int failAt : {1, 6, 15}) {
        RecordingStore failing;
        failing.m_failAt = failAt;
        EXPECT_FALSE(model.SaveSettings(failing));
        // The failed write is itself recorded, so the list holds exactly failAt entries and
        // nothing after them.
        EXPECT_EQ(failing.m_writes,
                  std::vector<std::string>(expected.begin(), expected.begin() + failAt));
        // The diameter is saved after all the texts, so it is not reached even when only the
        // fifteenth fails.
        EXPECT_TRUE(failing.m_diameters.empty()) << failAt;
    }
}

TEST(GeneralSettingsModel, TheProfileStoreWritesWhatANewDocumentReads) {
    ScopedProfile profile;
    GeneralSettingsModel model = FreshModel();
    model.Values().cam.ints[SpindleSpeedSlot] = 12000;
    model.Values().cam.reals[EscapeHeightSlot] = 5.5;
    model.Values().toolDiameter = 0.25;
    // The real store writes into the scoped profile, which a new document's parameters are then
    // read from.
    ProfileSettingsStore store;
    ASSERT_TRUE(model.Accept(store));

    CamOutputParams params;
    LoadCamOutputParams(params);
    EXPECT_EQ(params.ints[SpindleSpeedSlot], 12000);
    EXPECT_EQ(params.reals[EscapeHeightSlot], 5.5);
    EXPECT_EQ(display::Layer().lineWidthFactors[0], 0.25);
    // One diameter is entered, yet the first two width factors both take it.
    EXPECT_EQ(display::Layer().lineWidthFactors[1], 0.25);
    // The comparison covers ten characters, exactly the first two widths with their commas, and
    // leaves the other widths open.
    EXPECT_EQ(platform::ProfileGetText("DispOut", "Width", "", 256).substr(0, 10), "0.25,0.25,");
}

TEST(GeneralSettingsModel, OnlyAnyEndPositionEnablesXAndYWhichAreSavedAlways) {
    ScopedProfile profile;
    // Every end position is tried, so a new one must either leave X and Y disabled or be
    // considered here.
    for (int32_t end = 0; end < EndPositionCount; ++end) {
        GeneralSettingsModel model = FreshModel();
        model.Values().cam.ints[EndPositionSlot] = end;
        model.Values().cam.reals[EndXSlot] = 12.5;
        EXPECT_EQ(model.EndPositionFieldsEnabled(), end == EndAnyPosition) << end;
        RecordingStore store;
        ASSERT_TRUE(model.Accept(store));
        // Index 11 is the twelfth write, which carries X. It is saved with the value entered even
        // when its field is disabled.
        EXPECT_EQ(store.m_writes[11], "Attribute/CamOutParm12=12.500") << end;
    }
}

TEST(GeneralSettingsModel, FieldTextsConvertAsTheDataExchangeDoes) {
    const struct {
        int field;
        const char* text;
        bool taken;
    } cases[] = {
        {SpindleField, "12000", true},        {SpindleField, " 80 ", true},
        {SpindleField, "1.5", false},         {CutSpeedField, "abc", false},
        {CutSpeedField, "", false},           {DepthField1, "+2.5", true},
        {DepthField1, "2.5mm", false},        {DepthField1, "inf", false},
        {DepthField1, "nan", false},          {ToolDiameterField, "0.3", true},
        {SpindleField, "99999999999", false},
    };
    for (const auto& c : cases) {
        GeneralSettingsModel model;
        // The model has not been loaded, so this is its initial text, which a refused entry has to
        // leave as it was.
        const std::string before = model.FieldText(c.field);
        EXPECT_EQ(model.TakeFieldText(c.field, c.text), c.taken) << c.field << " " << c.text;
        if (!c.taken) {
            EXPECT_EQ(model.FieldText(c.field), before) << c.text;
        }
    }
    EXPECT_EQ(GeneralSettingsModel::FieldErrorMessage(SpindleField), EnterWholeNumberText);
    EXPECT_EQ(GeneralSettingsModel::FieldErrorMessage(DepthField3), EnterNumberText);
}

class RecordingScreen : public commands::ScreenColorSink {
public:
    // The colour passed is ignored, since the tests only need to know how often the screen was
    // told.
    void ColorsChanged(platform::Color) override { ++m_changes; }
    int m_changes = 0;
};

// Plays the dialog: the values it loads, the user's changes, OK or Cancel.
class FakeSettingsHost : public GeneralSettingsHost {
public:
    void SendPromptMessage(int message, long argument) override {
        m_prompts.emplace_back(message, argument);
    }
    void SetCommandButtonsPressed(int, int, int commandId) override {
        m_pressed.push_back(commandId);
    }
    bool ShowGeneralSettingsDialog(GeneralSettingsModel& model) override {
        // The copy is made before loading, so it shows what the command itself put into the model
        // from the current switches.
        m_seen = model.Values();
        model.LoadSettings();
        if (m_change) {
            // The change comes after loading, because loading sets the background and would
            // overwrite it.
            m_change(model.Values());
        }
        ProfileSettingsStore store;
        // On Cancel the model's Accept is not called at all, so nothing reaches the store.
        return m_ok && model.Accept(store);
    }
    commands::ScreenColorSink& Screen() override { return m_screen; }

    std::vector<std::pair<int, long>> m_prompts;
    std::vector<int> m_pressed;
    GeneralSettingsValues m_seen;
    std::function<void(GeneralSettingsValues&)> m_change;
    bool m_ok = true;
    RecordingScreen m_screen;
};

// Each switch is inverted rather than set, so the result differs from whatever the command
// supplied. Targets that start as true, true, false, true end as false, false, true, false, which
// gives the edge, cross, centre and circle values expected after OK.
void ChangeEverySwitch(GeneralSettingsValues& v) {
    v.confirmElement = !v.confirmElement;
    for (bool& target : v.snapTargets) {
        target = !target;
    }
    v.searchRange = 0;
    v.background = 1;
}

TEST(GeneralSettingsCommand, OkTakesTheSwitchesAndAppliesTheColours) {
    ScopedProfile profile;
    // Another command is marked as running, so that its button can be expected to be pressed again
    // once the dialog is done.
    model::GlobalDrawingState().view.runningCommand.commandId = 2012;
    settings::ConditionSettings condition;
    settings::SearchSettings search;
    // A size of 3.5 selects radio 1, so the later change to radio 0 is a real one and stores 2.0.
    search.searchBoxSize = 3.5;
    FakeSettingsHost host;
    host.m_change = ChangeEverySwitch;
    // This is a copy, unlike the reference taken further down, and it is used at the end to undo
    // what the command does to the shared snap settings.
    const display::ObjectSnapSettings programSnaps = display::ProgramObjectSnapSettings();

    EXPECT_EQ(GeneralSettingsCommand(host, {condition, search}), 0);
    EXPECT_EQ(host.m_seen.searchRange, 1);
    EXPECT_EQ(host.m_seen.snapTargets, (std::array<bool, 4>{true, true, false, true}));
    EXPECT_EQ(condition.confirmElement, 1);
    EXPECT_EQ(search.edgeSearch, 0);
    EXPECT_EQ(search.crossSearch, 0);
    EXPECT_EQ(search.centerSearch, 1);
    EXPECT_EQ(search.circleSearch, 0);
    EXPECT_EQ(search.searchBoxSize, 2.0);
    EXPECT_EQ(search.searchBoxFlag, 1);
    const display::ObjectSnapSettings& snaps = display::ProgramObjectSnapSettings();
    EXPECT_TRUE(snaps.confirmElement);
    EXPECT_FALSE(snaps.edgeSearch);
    EXPECT_TRUE(snaps.centerSearch);
    EXPECT_EQ(snaps.pickDistance, 2.0);
    EXPECT_EQ(host.m_screen.m_changes, 1);
    EXPECT_EQ(platform::ProfileGetText("Color", "SelectColor", "", 16), "2");
    // The prompt state is saved before anything is shown and restored as the last step, with the
    // command's own texts in between.
    const std::vector<std::pair<int, long>> prompts = {
        {input::SavePromptState, 0},    {input::SetPromptMode, GeneralSettingsCommandId},
        {input::SetPromptCommand, 0},   {input::SetPromptText, DialogPromptText},
        {input::RestorePromptState, 0},
    };
    EXPECT_EQ(host.m_prompts, prompts);
    EXPECT_EQ(host.m_pressed, (std::vector<int>{GeneralSettingsCommandId, 2012}));
    model::ResetDrawingState();
    // Without this the changed snap settings would carry over into later tests of the same
    // process.
    display::ProgramObjectSnapSettings() = programSnaps;
}

TEST(GeneralSettingsCommand, CancelWritesNothingAndChangesNoSwitch) {
    ScopedProfile profile;
    settings::ConditionSettings condition;
    settings::SearchSettings search;
    // The search settings are copied before the command runs, because it receives the live object
    // and could change it.
    const settings::SearchSettings before = search;
    FakeSettingsHost host;
    host.m_change = ChangeEverySwitch;
    host.m_ok = false;

    GeneralSettingsCommand(host, {condition, search});
    EXPECT_EQ(condition.confirmElement, 0);
    EXPECT_EQ(search.edgeSearch, before.edgeSearch);
    EXPECT_EQ(search.centerSearch, before.centerSearch);
    EXPECT_EQ(search.searchBoxSize, before.searchBoxSize);
    EXPECT_EQ(search.searchBoxFlag, before.searchBoxFlag);
    EXPECT_EQ(host.m_screen.m_changes, 0);
    // The fallback text comes back only if the key does not exist, so it proves that nothing was
    // written rather than that an old value was kept.
    EXPECT_EQ(platform::ProfileGetText("Attribute", "CamOutParm1", "unset", 16), "unset");
    EXPECT_EQ(platform::ProfileGetText("Color", "SelectColor", "unset", 16), "unset");
    // The prompt state is restored after Cancel just as after OK.
    EXPECT_EQ(host.m_prompts.back(), (std::pair<int, long>{input::RestorePromptState, 0}));
}

} // namespace
} // namespace cam
