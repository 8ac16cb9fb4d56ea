/*
 * Checks the tool bars at three levels: single parts such as button faces, the pen sample and the
 * choice dialogs; a ToolBarFrame in a bare window with a fake host; and the whole program on
 * copies of a sample drawing. The tests reach an item through the model's bar records and
 * ItemPositions, then send mouse events a few pixels inside it. The tip tests also need the right
 * window active and its repaints finished, because painting a bar or a view closes a tip. The
 * display layer, the dialog placement and the view update sink are program-wide, so the tests that
 * change them set them again at their end.
 */
#include "shell/ui/tool_bar_windows.h"

#include "shell/ui/tool_bar_dialogs.h"
#include "shell/ui/tool_bar_field_painting.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "engine/display/cursor_commands.h"
#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/ui/drawing_view_widget.h"
#include "engine/input/dialog_placement.h"
#include "engine/model/drawing_state.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/main_window.h"
#include "shell/ui/tool_bar_definition.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/shell/ui/corvex_test_home.h"
#include "tests/shell/ui/dialog_test_application.h"
#include "tests/shell/ui/program_driving.h"
#include "tests/support/test_paths.h"

// Qt keeps its fontconfig font cache until the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;

// The same number serves as the command id of the button and, in the check of the loaded faces, as
// the id of its picture.
constexpr int SingleLineCommand = 2012;
constexpr int ContinuousLineCommand = 2011;

// Gives each test a program home folder of its own, removed with everything in it afterwards. The
// tests build the application themselves, so it is destroyed before TearDown deletes the folder.
class ToolBarWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Qt();
        m_root = testing::MakeCorvexHome("corvex_tool_bars_");
        ASSERT_FALSE(m_root.empty());
        m_options = testing::CorvexHomeOptions(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    display::DrawingViewWidget* StartWithDrawing(CorvexApplication& application) {
        // The program works on a copy in the test's home, so nothing a test does can reach the
        // shared sample. The path goes in through the command line, as when the program is started
        // with a file.
        const fs::path copy = m_root / "sample_drawing.vkt";
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "engine/files/sample_drawing.vkt",
                      copy, fs::copy_options::overwrite_existing);
        CommandLine line;
        line.fileToOpen = copy.string();
        if (application.Start(line) != StartupOutcome::Normal) {
            return nullptr;
        }
        display::DrawingViewWidget* view = application.ActiveView();
        // The tests send mouse events to the view and grab positions on the screen, so a view that
        // does not show in time counts as not opened. The caller has to check for null.
        if (view != nullptr && !QTest::qWaitForWindowExposed(view)) {
            return nullptr;
        }
        return view;
    }

    // Clicks the button of the command in the top edge window; its state afterwards.
    static int16_t ClickButton(ToolBarFrame& frame, int commandId) {
        // Taken by reference: the state returned below is read after the click has been handled,
        // so it shows what the click did to the button.
        const auto& bars = frame.Model().Records();
        for (const BarRecord& bar : bars) {
            if (bar.window != TopEdge) {
                continue;
            }
            // The positions run parallel to bar.items and are relative to the edge window, so one
            // index serves both and the click needs no mapping.
            const auto positions = frame.ItemPositions(bar, frame.EdgeWidget(TopEdge)->width());
            for (size_t i = 0; i < bar.items.size(); ++i) {
                if (bar.items[i].commandId == commandId) {
                    QTest::mouseClick(frame.EdgeWidget(TopEdge), Qt::LeftButton, {},
                                      QPoint(positions[i].x + 5, positions[i].y + 5));
                    QCoreApplication::processEvents();
                    return bar.items[i].state;
                }
            }
        }
        // Reached when no bar in the top edge window holds the command. The value -1 then also
        // fails the caller's comparison with a button state.
        ADD_FAILURE() << "no button " << commandId;
        return -1;
    }

    // The program on the sample drawing and a second drawing beside it, the second active; the
    // two views, nulls when they did not open.
    std::array<display::DrawingViewWidget*, 2>
    StartWithTwoDrawings(CorvexApplication& application) {
        // This call also makes the copy that the second drawing is copied from, so it has to come
        // first.
        display::DrawingViewWidget* first = StartWithDrawing(application);
        const fs::path second = m_root / "second_drawing.vkt";
        fs::copy_file(m_root / "sample_drawing.vkt", second);
        if (first == nullptr || application.OpenDocumentFile(second) == nullptr) {
            return {};
        }
        // Tiling puts the two drawings side by side, so that both are visible and both can be
        // painted or pointed at.
        testing::ChooseFromMenu(*application.Window(), TileCommand);
        display::DrawingViewWidget* view = application.ActiveView();
        // If the first view is still the active one, the second drawing did not get a window of
        // its own.
        if (view == first || !QTest::qWaitForWindowExposed(view)) {
            // The empty braces give two null pointers, so a caller may test either element to
            // learn whether both views opened.
            return {};
        }
        return {first, view};
    }

    // The definition dialog from the bar list of the top row, made the active window.
    static ToolBarDefinitionDialog* OpenDefinitionDialog(ToolBarFrame& frame) {
        // The point lies in the top edge window, where a right click opens the bar list. The list
        // does not block: it is found as the active popup once the click returns.
        QTest::mouseClick(frame.EdgeWidget(TopEdge), Qt::RightButton, {}, QPoint(400, 10));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return nullptr;
        }
        QAction* define = nullptr;
        // The entry is found by its text, so the number of bars listed before it does not matter.
        for (QAction* action : menu->actions()) {
            if (action->text() == QString::fromUtf8("ツールバーの定義...")) {
                define = action;
            }
        }
        // The popup is closed before the command runs, so that it no longer holds the mouse and
        // keyboard when the dialog opens. The action is used after the close, so closing must not
        // delete the menu at once.
        menu->close();
        if (define == nullptr) {
            return nullptr;
        }
        define->trigger();
        ToolBarDefinitionDialog* dialog = frame.DefinitionDialog();
        if (dialog == nullptr || !QTest::qWaitForWindowExposed(dialog)) {
            return nullptr;
        }
        dialog->activateWindow();
        // Waiting for the activation matters to the callers: tips show only while the right window
        // is active.
        return QTest::qWaitForWindowActive(dialog) ? dialog : nullptr;
    }

    fs::path m_root;
    ApplicationOptions m_options;
};

// A move of the pointer as the window system reports it to its window, so that the widget it
// leaves hears of it.
void MovePointer(QWidget* widget, QPoint at) {
    QWidget* window = widget->window();
    // The move goes to the native window, and Qt works out from it which widget is entered and
    // which is left. A move sent straight to a widget would give no leave event to the other one.
    // The window must have been shown, or it has no handle.
    QTest::mouseMove(window->windowHandle(), widget->mapTo(window, at));
}

// The tip windows on the screen, the frame's own and any left behind.
int TipsOnScreen() {
    int shown = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowType() == Qt::ToolTip && widget->isVisible()) {
            ++shown;
        }
    }
    return shown;
}

// The cursor comes to rest on a button: of the top row with the main window active, or of the
// palette with the definition dialog active. Each rest is a pixel off the last, so that it is
// a move.
class TipRests {
public:
    explicit TipRests(ToolBarFrame& frame) : m_frame(frame) {}

    void OnTopRowButton() {
        QWidget* top = m_frame.EdgeWidget(TopEdge);
        const BarRecord& bar = m_frame.Model().Records()[0];
        const auto positions = m_frame.ItemPositions(bar, top->width());
        size_t button = 0;
        // The first items of the bar are fields, which have no tip, so the search runs to the
        // first button. The bound is tested before the item is read.
        while (button < bar.items.size() && bar.items[button].kind != ButtonItem) {
            ++button;
        }
        ASSERT_LT(button, bar.items.size());
        RestOn(m_frame.window(), top, QPoint(positions[button].x, positions[button].y),
               bar.items[button].commandId);
    }

    void OnPaletteButton(ToolBarDefinitionDialog& dialog) {
        const ItemPalette& palette = *dialog.Palette();
        const auto& icons = palette.Icons();
        const auto button = std::find_if(icons.begin(), icons.end(), [](const ToolBarItem& icon) {
            return icon.kind == ButtonItem;
        });
        ASSERT_NE(button, icons.end());
        // The palette's positions run parallel to its icons, so the distance from the start of the
        // icon list is the index of the position.
        const BarPoint at = palette.IconPositions()[button - icons.begin()];
        RestOn(&dialog, dialog.Palette(), QPoint(at.x, at.y), button->commandId);
    }

private:
    void RestOn(QWidget* active, QWidget* holder, QPoint item, int commandId) {
        active->activateWindow();
        // A failed ASSERT here returns from RestOn only; the test goes on and fails again at its
        // own checks.
        ASSERT_TRUE(QTest::qWaitForWindowActive(active));
        // The windows repaint with the activation, and painting a view or a bar closes a tip.
        testing::Settle();
        // Switches between 4 and 5: starting from 4, the first rest is at 9 - 4 = 5 and the second
        // at 9 - 5 = 4. Coming back to the same button is therefore still a change of position.
        m_shift = 9 - m_shift;
        MovePointer(holder, item + QPoint(m_shift, 5));
        ASSERT_NE(m_frame.ToolTip(), nullptr);
        EXPECT_EQ(m_frame.ToolTip()->text().toStdString(), ToolTipText(commandId));
        // Exactly one tip on the screen also proves that the tip of an earlier rest has gone,
        // which the frame's own pointer could not show.
        ASSERT_EQ(TipsOnScreen(), 1);
    }

    ToolBarFrame& m_frame;
    // Kept between rests, so one TipRests has to serve a whole test.
    int m_shift = 4;
};

TEST_F(ToolBarWindowsTest, BuiltInBarsSurroundTheDrawingAreaAndTheirButtonsRunCommands) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    ToolBarFrame& frame = *application.Window()->ToolBars();
    ASSERT_EQ(frame.Model().Records().size(), 4u);
    for (const BarRecord& bar : frame.Model().Records()) {
        EXPECT_TRUE(bar.shown) << bar.name;
    }
    EXPECT_EQ(frame.EdgeWidget(TopEdge)->height(), ToolBarCellHeight);
    // The top row is one cell high and the left column one cell wide, and the drawing area below
    // starts at exactly that corner.
    EXPECT_EQ(frame.EdgeWidget(LeftEdge)->width(), ToolBarCellWidth);
    EXPECT_TRUE(frame.EdgeWidget(TopEdge)->isVisible());
    // None of the four built-in bars lies at the bottom, and an edge window without bars stays
    // hidden.
    EXPECT_FALSE(frame.EdgeWidget(BottomEdge)->isVisible());
    const QRect area = application.Window()->MdiArea()->geometry();
    EXPECT_EQ(area.topLeft(), QPoint(ToolBarCellWidth, ToolBarCellHeight));
    // QRect::right() is the last column inside the rectangle, one less than left plus width, hence
    // the + 1. No bar takes room on the right.
    EXPECT_EQ(area.right() + 1, frame.width());

    EXPECT_NE(frame.Faces().Face(SingleLineCommand, false), nullptr) << "the share folder's faces";

    EXPECT_EQ(ClickButton(frame, SingleLineCommand), ButtonPressed);
    EXPECT_EQ(view->Context().state.runningCommand.commandId, SingleLineCommand);
    // The drawing changes while the command runs: the save button follows, the command's
    // button stays pressed.
    application.SetCommandButtonsEnabled(1009, 1009, true);
    EXPECT_EQ(frame.Buttons().ButtonState(SingleLineCommand), ButtonPressed);
    EXPECT_EQ(frame.Buttons().ButtonState(1009), ButtonUp);

    // The two ids are the ends of a range, so giving the same id twice changes one command.
    frame.Buttons().SetCommandButtonsEnabled(ContinuousLineCommand, ContinuousLineCommand, false);
    EXPECT_EQ(ClickButton(frame, ContinuousLineCommand), ButtonDisabled);
    // The disabled button took the click without starting its command, so the first command is
    // still the running one.
    EXPECT_EQ(view->Context().state.runningCommand.commandId, SingleLineCommand);
}

TEST(ButtonFacesTest, EveryButtonOfTheBuiltInBarsHasAFaceAndAGreyedOne) {
    testing::Qt();
    ButtonFaces faces;
    const fs::path file = fs::path(test_support::SourceFolder()) / "resources" / ButtonFacesFile;
    ASSERT_TRUE(faces.Load(file));
    // The ids of the four built-in bars follow one another, so the loop covers their item tables
    // in full.
    for (int barId = 1101; barId <= 1104; ++barId) {
        for (const ItemTableEntry& entry : GetBarItemTable(barId)) {
            if (entry.kind != ButtonItem) {
                continue;
            }
            const QPixmap* face = faces.Face(entry.bitmapId, false);
            const QPixmap* greyed = faces.Face(entry.bitmapId, true);
            ASSERT_NE(face, nullptr) << entry.bitmapId;
            ASSERT_NE(greyed, nullptr) << entry.bitmapId;
            EXPECT_EQ(face->size(), QSize(ButtonFaceSize, ButtonFaceSize));
            // The greyed face must be a picture of its own; returning the normal face for both
            // would pass the null checks above.
            EXPECT_NE(face->toImage(), greyed->toImage()) << entry.bitmapId;
        }
    }
    // An id without a face gives null even after a successful load, so whoever paints a button has
    // to allow for it.
    EXPECT_EQ(faces.Face(4242, false), nullptr);
    ButtonFaces missing;
    // A failed load reports false and leaves the object usable: it answers null for every id asked
    // here.
    EXPECT_FALSE(missing.Load(file.parent_path() / "no_such_faces.xpm"));
    EXPECT_EQ(missing.Face(2012, false), nullptr) << "a blank button";
}

// The sample as the drawing shows the pen: a box in the background colour with a white border,
// crossed at mid-height from its left + 1 up to its right - 1 (the end left out) by a line one
// pixel high in the pen's colour (pens 1 and 4 exchanged), dashed pixel by pixel from bit 0 of
// the line type's mask.
TEST(PenSampleTest, TheSampleShowsThePenColourAndDashesInABorderedBackgroundBox) {
    testing::Qt();
    using platform::Rgb;
    display::DisplayLayer& layer = display::Layer();
    // The whole layer is copied, because the test changes colours, pen mode, output kind and line
    // width, and other tests use the same layer.
    const display::DisplayLayer saved = layer;
    const QColor background(20, 30, 40);
    // The index in this array is the colour number: 0 is the background and 1 to 12 are the pens'
    // colours. The values differ from one another, so a wrong index shows up as a wrong colour.
    layer.screenColors = {Rgb(20, 30, 40),    Rgb(0, 0, 255),   Rgb(255, 0, 0),   Rgb(0, 160, 0),
                          Rgb(200, 0, 200),   Rgb(255, 128, 0), Rgb(128, 64, 0),  Rgb(0, 0, 128),
                          Rgb(160, 160, 160), Rgb(255, 0, 255), Rgb(0, 128, 128), Rgb(0, 192, 192),
                          Rgb(128, 0, 128),   platform::Black};
    layer.penMode = display::PenModeNormal;
    layer.outputKind = display::OutputScreen;
    layer.lineWidthDisplay = 0;
    // The display pens are made from the layer's settings, so the old ones are deleted and new
    // ones made after the colours have been replaced.
    display::DeleteDisplayPens();
    display::CreateDisplayPens(std::array<double, 12>{});
    // One pen and line type as passed to DrawPenSample, with the colour and the 16-bit dash mask
    // that must come out. The colour is the one after the exchange of pens 1 and 4.
    struct SampleCase {
        int pen;
        QColor colour;
        int lineType;
        uint16_t mask;
    };
    const SampleCase cases[] = {
        {1, QColor(200, 0, 200), 0, 0xFFFF}, // pen 1 takes colour 4
        {4, QColor(0, 0, 255), 2, 0x33FF},   // and pen 4 colour 1
        {3, QColor(0, 160, 0), 4, 0x1111},   {12, QColor(128, 0, 128), 7, 0x6DFF},
        {7, QColor(0, 0, 128), 0, 0xFFFF},
    };
    for (const SampleCase& c : cases) {
        // Covers columns 3 to 42 and rows 2 to 10, so the line lies in row 6. The image is larger
        // on every side, which leaves room to see paint outside the box.
        const QRect box(3, 2, 40, 9);
        QImage image(50, 14, QImage::Format_RGB32);
        image.fill(Qt::gray);
        {
            // The painter lives in a block of its own, so that it has finished with the image
            // before the pixels are read.
            QPainter painter(&image);
            DrawPenSample(painter, box, c.pen, c.lineType);
        }
        const int y = box.center().y();
        for (int x = box.left(); x <= box.right(); ++x) {
            for (int row = box.top(); row <= box.bottom(); ++row) {
                const bool border =
                    x == box.left() || x == box.right() || row == box.top() || row == box.bottom();
                // Step 0 is the first column inside the border, x = 4. Mask 0x33FF has bits 0 to
                // 9, 12 and 13 set, so the line shows at x = 4 to 13, is blank at 14 and 15, shows
                // at 16 and 17, is blank at 18 and 19, and starts again at 20.
                const int step = x - box.left() - 1;
                // The border test comes first because the step is -1 in the left border column,
                // and a shift by a negative count is undefined.
                const bool on = !border && row == y && (c.mask >> (step % 16) & 1) != 0;
                const QColor expected = border ? QColor(Qt::white) : on ? c.colour : background;
                EXPECT_EQ(image.pixelColor(x, row), expected)
                    << "pen " << c.pen << " line type " << c.lineType << " at " << x << "," << row;
            }
        }
        EXPECT_EQ(image.pixelColor(box.left() - 1, y), QColor(Qt::gray)) << "outside the box";
        EXPECT_EQ(image.pixelColor(box.right() + 1, y), QColor(Qt::gray));
    }
    // Compared before the layer is restored, since the restore would hide a device left selected
    // by the painting.
    EXPECT_EQ(layer.currentDrawDC, saved.currentDrawDC) << "the device is given back";
    layer = saved;
}

TEST_F(ToolBarWindowsTest, PenAndStepDialogsExchangeListIndexes) {
    PenLineTypeDialog pens;
    EXPECT_EQ(pens.windowTitle(), QString::fromUtf8("ペン線種の選択"));
    // A dialog that has been given no selection reports -1 for both lists.
    EXPECT_EQ(pens.PenIndex(), -1);
    EXPECT_EQ(pens.LineType(), -1);
    pens.SetSelection(4, 7);
    EXPECT_EQ(pens.PenIndex(), 4);
    EXPECT_EQ(pens.LineType(), 7);

    // The steps keep the order they are given in, and the selection is an index into it: index 5
    // is the step 5.0 and index 7 is 2.5.
    StepValueDialog steps({0.1, 0.05, 0.01, 1.0, 0.5, 5.0, 10.0, 2.5});
    EXPECT_EQ(steps.windowTitle(), QString::fromUtf8("ステップ値の選択"));
    steps.SetSelection(5);
    EXPECT_EQ(steps.Selection(), 5);
    steps.SetSelection(-1);
    // Setting -1 ends up on the last of the eight steps, so unlike the pen dialog this one does
    // not report -1 back.
    EXPECT_EQ(steps.Selection(), 7);
}

// The program's side as a test sets it.
class FakeBarHost : public ToolBarHost {
public:
    // Gives default fields and ignores field actions, so the frame tests depend on no drawing.
    // Only the switches and the tip setting can be changed; auto-saves and prompts are counted.
    BarFieldState FieldState() override { return {}; }
    ButtonSwitches Switches() override { return switches; }
    void RunFieldAction(const FieldClick&) override {}
    void AutoSaveDocuments() override { ++autoSaves; }
    bool ToolTipsOn() override { return tips; }
    void RestorePrompt() override { ++prompts; }

    ButtonSwitches switches;
    bool tips = true;
    int autoSaves = 0;
    int prompts = 0;
};

// A frame with the built-in bars in a window of its own, no program around it.
class BarFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Qt();
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 600);
        // The window is the frame's parent and deletes it, so m_frame is never deleted here. The
        // callback stands in for the program: it notes the command ids and runs nothing.
        m_frame = new ToolBarFrame([this](int id) { m_sent.push_back(id); }, m_window.get());
        m_frame->setGeometry(0, 0, 900, 600);
        // The host is in place before the bars are created and laid out, so that the frame has it
        // to ask from then on. The layout is done before the window is shown.
        m_frame->SetHost(&m_host);
        m_frame->Model().CreateToolBars();
        m_frame->PlaceClient();
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Bar 1 floating in the middle of the frame.
    BarWindowWidget* FloatSecondBar() {
        // A floating bar is a window of its own, so its position is given in screen coordinates.
        const QPoint middle = m_frame->mapToGlobal(QPoint(400, 300));
        m_frame->Model().FloatBarAt(1, {middle.x(), middle.y()});
        m_frame->PlaceClient();
        // The widget is looked up after the bar has been floated, because floating changes the
        // window the record names.
        BarWindowWidget* widget = m_frame->BarWidget(m_frame->Model().Records()[1].window);
        if (widget != nullptr && !QTest::qWaitForWindowExposed(widget)) {
            return nullptr;
        }
        return widget;
    }
    static void Flush() {
        QCoreApplication::processEvents();
        // processEvents does not carry out a deleteLater() made outside a running event loop.
        // Sending those events explicitly destroys the windows of bars that were docked or hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Declared before m_window, so it is destroyed after the window and the frame in it, which
    // holds a pointer to this host.
    FakeBarHost m_host;
    std::unique_ptr<QWidget> m_window;
    ToolBarFrame* m_frame = nullptr;
    std::vector<int> m_sent;
};

TEST_F(BarFrameTest, AFloatingBarDraggedIntoTheLeftZoneDocksAsAColumn) {
    BarWindowWidget* floating = FloatSecondBar();
    ASSERT_NE(floating, nullptr);
    // A reference into the model's records, so the checks after each drag see the new side and
    // window without asking again.
    const BarRecord& bar = m_frame->Model().Records()[1];
    ASSERT_EQ(bar.side, SideFloating);
    EXPECT_EQ(floating->height(), bar.floatingHeight);
    EXPECT_GT(floating->ClientTop(), 0) << "the caption strip";
    // The empty corner of the client area starts a drag; the caption strip would move it.
    const QPoint grab(1, floating->ClientTop() + 1);
    // The events go to the floating window itself, so the grab point is in its coordinates, just
    // below the caption strip.
    QTest::mousePress(floating, Qt::LeftButton, {}, grab);
    ASSERT_TRUE(m_frame->Dragging());
    EXPECT_EQ(m_frame->BarListMenu(floating), nullptr) << "no menu during a drag";
    // A press and release on the spot floats the bar again where it was.
    const QPoint before = floating->pos();
    QTest::mouseRelease(floating, Qt::LeftButton, {}, grab);
    EXPECT_FALSE(m_frame->Dragging());
    EXPECT_EQ(floating->pos(), before);
    // A finished drag asks the host for an auto-save even when the bar has not moved; the second
    // drag brings the count to 2.
    EXPECT_EQ(m_host.autoSaves, 1);
    QTest::mousePress(floating, Qt::LeftButton, {}, grab);
    // The point (10, 250) of the frame lies in the left zone. It is turned into the floating
    // window's coordinates because that window received the press and gets the rest of the drag.
    const QPoint target = floating->mapFromGlobal(m_frame->mapToGlobal(QPoint(10, 250)));
    QTest::mouseMove(floating, target);
    // Moves the drag to the same point, this time in screen coordinates. Over the left zone the
    // outline must already have the width of a docked column, before the button is released.
    m_frame->MoveBarDrag(floating->mapToGlobal(target));
    EXPECT_EQ(m_frame->DragOutline()->width(), ToolBarCellWidth);
    QTest::mouseRelease(floating, Qt::LeftButton, {}, target);
    Flush();
    EXPECT_FALSE(m_frame->Dragging());
    EXPECT_EQ(m_host.autoSaves, 2);
    EXPECT_EQ(bar.side, SideVertical);
    EXPECT_EQ(bar.window, LeftEdge);
    // The left edge already holds a column, so the bar docks as a second one and the edge window
    // becomes two cells wide.
    EXPECT_EQ(m_frame->Model().NearRows(2), 2);
    EXPECT_EQ(m_frame->EdgeWidget(LeftEdge)->width(), 2 * ToolBarCellWidth);
}

TEST_F(BarFrameTest, ADockedBarDraggedByItsEdgeFloatsAndDocksAgain) {
    BarWindowWidget* top = m_frame->EdgeWidget(TopEdge);
    const BarRecord& bar = m_frame->Model().Records()[2];
    const BarRect docked = m_frame->Model().DockedRect(bar);
    // The bar's frame left of its first item.
    const QPoint edge(docked.left + 1, docked.top + 2);
    const QPoint middle = top->mapFromGlobal(m_frame->mapToGlobal(QPoint(450, 300)));
    // The press is on the bar's frame and not on an item, which is why it starts a drag of the bar
    // and, as checked below, sends no command.
    QTest::mousePress(top, Qt::LeftButton, {}, edge);
    ASSERT_TRUE(m_frame->Dragging());
    QTest::mouseMove(top, middle);
    QTest::mouseRelease(top, Qt::LeftButton, {}, middle);
    Flush();
    ASSERT_EQ(bar.side, SideFloating);
    BarWindowWidget* floating = m_frame->BarWidget(bar.window);
    ASSERT_NE(floating, nullptr);
    // The bar keeps the point it was grabbed at under the cursor. The press was 1 pixel right and
    // 2 below its corner, so the corner lands that far up and left of the drop point.
    EXPECT_EQ(floating->geometry().topLeft(), top->mapToGlobal(middle) - QPoint(1, 2));
    EXPECT_TRUE(m_sent.empty()) << "a drag runs no item";

    // Back into the top row behind the other bars.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(floating));
    QTest::mousePress(floating, Qt::LeftButton, {}, QPoint(1, floating->ClientTop() + 1));
    const QPoint row = floating->mapFromGlobal(top->mapToGlobal(QPoint(880, 10)));
    QTest::mouseMove(floating, row);
    QTest::mouseRelease(floating, Qt::LeftButton, {}, row);
    Flush();
    EXPECT_EQ(bar.side, SideHorizontal);
    EXPECT_EQ(bar.window, TopEdge);
    // One auto-save for floating the bar and one for docking it again.
    EXPECT_EQ(m_host.autoSaves, 2);
}

TEST_F(BarFrameTest, TheBarListMenuHidesAndShowsABar) {
    BarWindowWidget* floating = FloatSecondBar();
    ASSERT_NE(floating, nullptr);
    // The caller owns the menu it is given, so the test deletes it.
    std::unique_ptr<QMenu> menu(m_frame->BarListMenu(floating));
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 7);
    // The entries for the bars come first and in the order of the records, so entry 3 belongs to
    // record 3.
    EXPECT_EQ(actions[3]->text(), QStringLiteral("NORMAL4"));
    EXPECT_TRUE(actions[3]->isChecked());
    EXPECT_FALSE(actions.back()->isEnabled()) << "the list command has no routine";
    actions[3]->trigger();
    EXPECT_FALSE(m_frame->Model().Records()[3].shown);
    // This bar is the only one in the left column, so hiding it hides the edge window as well.
    EXPECT_FALSE(m_frame->EdgeWidget(LeftEdge)->isVisible());
    // The check marks are set when the menu is built, so a new menu is needed to see the change.
    std::unique_ptr<QMenu> again(m_frame->BarListMenu(floating));
    EXPECT_FALSE(again->actions()[3]->isChecked());
    again->actions()[3]->trigger();
    EXPECT_TRUE(m_frame->Model().Records()[3].shown);
    EXPECT_TRUE(m_frame->EdgeWidget(LeftEdge)->isVisible());
}

TEST_F(BarFrameTest, TheDefinitionDialogFillsThePaletteTakesIconsAndEndsTheMode) {
    BarWindowWidget* floating = FloatSecondBar();
    ASSERT_NE(floating, nullptr);
    // The user's own bars may hold the selection-mode buttons.
    BarRecord& own = m_frame->Model().Records()[1];
    for (const int mode : {11002, 11005, 11006}) {
        ToolBarItem button;
        button.commandId = static_cast<uint16_t>(mode);
        button.bitmapId = static_cast<int16_t>(mode);
        // The layout uses the width and height stored in the item, so a button made by hand has to
        // be measured before it is inserted.
        const BarPoint size = m_frame->MeasureItem(button);
        button.width = static_cast<int16_t>(size.x);
        button.height = static_cast<int16_t>(size.y);
        // The current item count as the index appends the button at the end of the bar.
        InsertBarItem(own, static_cast<int>(own.items.size()), 0, button);
    }
    // The items were added behind the frame's back, so the bars are laid out again to fit them.
    m_frame->PlaceClient();
    // Must be set before the dialog opens, because the placement is applied at that moment. It is
    // set to another value once the dialog is up.
    input::SetDialogPlacement(input::PlaceBottomRight);
    // The bar list opens with a right click on a bar window.
    QTest::mousePress(m_frame->EdgeWidget(TopEdge), Qt::RightButton, {}, QPoint(400, 10));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* define = menu->actions()[5];
    ASSERT_EQ(define->text(), QString::fromUtf8("ツールバーの定義..."));
    menu->close();
    define->trigger();
    ToolBarDefinitionDialog* dialog = m_frame->DefinitionDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_TRUE(m_frame->DefinitionMode());
    // Placed as the program places its dialogs, frame and all.
    input::SetDialogPlacement(input::PlaceUnderCursorOnScreen);
    const QRect screen = dialog->screen()->geometry();
    const QSize framed = dialog->frameGeometry().size();
    // The left edge is rounded down to a multiple of 8. On a screen 1920 wide a dialog of 403
    // pixels would start at 1517 and is put at 1512. The height is not rounded.
    EXPECT_EQ(dialog->pos(), screen.topLeft() + QPoint((screen.width() - framed.width()) & ~7,
                                                       screen.height() - framed.height()));
    ASSERT_EQ(dialog->GroupList()->count(), 1);
    EXPECT_EQ(dialog->GroupList()->item(0)->text(), QStringLiteral("CAM\t1104"));
    // The palette shows one icon for each entry of the group's item table, so the table's index
    // can be used for the icons below.
    EXPECT_EQ(dialog->Palette()->Icons().size(), GetBarItemTable(1104).size());

    // A palette icon dropped on the first button of the top row goes in before it. The drop
    // greys the document commands again and offers what the running command offers.
    m_host.switches.drawing = true;
    m_host.switches.selectionMode = 5;
    // Bits 3, 4 and 5 are set and mode 5 is the current one. Counting bit 0 as button 11001,
    // button 11002 has its bit clear and is disabled, 11005 is offered, and 11006 is the pressed
    // one.
    m_host.switches.selectionModeMask = 0b0111000;
    const BarRecord& top = m_frame->Model().Records()[0];
    const size_t before = top.items.size();
    ItemPalette* palette = dialog->Palette();
    const BarPoint icon = palette->IconPositions()[0];
    QTest::mousePress(palette, Qt::LeftButton, {}, QPoint(icon.x + 2, icon.y + 2));
    ASSERT_TRUE(m_frame->IconDragging());
    const auto positions = m_frame->ItemPositions(top, m_frame->EdgeWidget(TopEdge)->width());
    // Items 0 and 1 of the top row are fields, so index 2 is its first button. Its position is
    // taken before the drop, which moves the items along.
    const QPoint onButton =
        m_frame->EdgeWidget(TopEdge)->mapToGlobal(QPoint(positions[2].x + 2, positions[2].y + 2));
    // The palette received the press and so gets the release too, even though the cursor is over
    // the top row. The drop point is therefore mapped back into the palette.
    QTest::mouseRelease(palette, Qt::LeftButton, {}, palette->mapFromGlobal(onButton));
    EXPECT_FALSE(m_frame->IconDragging());
    ASSERT_EQ(top.items.size(), before + 1);
    // The new item takes index 2 and pushes the button that was there to index 3, which is the one
    // dragged off the bar later.
    EXPECT_EQ(top.items[2].commandId, GetBarItemTable(1104)[0].commandId);
    EXPECT_EQ(m_frame->Buttons().ButtonState(11002), ButtonDisabled);
    EXPECT_EQ(m_frame->Buttons().ButtonState(11005), ButtonUp);
    EXPECT_EQ(m_frame->Buttons().ButtonState(11006), ButtonPressed);
    // Back to no drawing, so the later drops in this test grey the document commands.
    m_host.switches = {};

    // An icon dragged along its own floating bar keeps the count, and the bar window that took
    // the focus with the press gives it back to the main window.
    floating = m_frame->BarWidget(own.window);
    ASSERT_NE(floating, nullptr);
    floating->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([floating] { return QApplication::activeWindow() == floating; }));
    const size_t ownCount = own.items.size();
    const BarPoint first = m_frame->ItemPositions(own, floating->width())[0];
    // The item positions start below the caption strip, so the height of the strip is added to
    // reach the item in window coordinates.
    const QPoint grip(first.x + 2, first.y + floating->ClientTop() + 2);
    QTest::mousePress(floating, Qt::LeftButton, {}, grip);
    ASSERT_TRUE(m_frame->IconDragging());
    QTest::mouseRelease(floating, Qt::LeftButton, {}, grip);
    Flush();
    EXPECT_EQ(own.items.size(), ownCount);
    // The activation passes through the window system and arrives later, so it is waited for and
    // not read at once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == m_window.get(); }));

    // A drag whose bar window goes (the bar list hides the bar) ends with it, outline and all.
    const BarPoint last = m_frame->ItemPositions(own, floating->width()).back();
    QTest::mousePress(floating, Qt::LeftButton, {},
                      QPoint(last.x + 2, last.y + floating->ClientTop() + 2));
    ASSERT_TRUE(m_frame->IconDragging());
    // The command toggles the bar of that number. The first call hides bar 1 while its icon is
    // being dragged, and the same call after the checks shows it again.
    m_frame->RunBarListCommand(1);
    Flush();
    EXPECT_FALSE(m_frame->IconDragging());
    EXPECT_FALSE(m_frame->IconDragOutline()->isVisible());
    m_frame->RunBarListCommand(1);

    // In definition mode a press on a button drags it instead of running it; off every bar
    // it is removed.
    const auto placed = m_frame->ItemPositions(top, m_frame->EdgeWidget(TopEdge)->width());
    // Index 3 is the top row's original first button, found at its position after the earlier
    // drop.
    QTest::mousePress(m_frame->EdgeWidget(TopEdge), Qt::LeftButton, {},
                      QPoint(placed[3].x + 2, placed[3].y + 2));
    ASSERT_TRUE(m_frame->IconDragging());
    const QPoint nowhere = m_frame->mapToGlobal(QPoint(450, 300));
    QTest::mouseRelease(m_frame->EdgeWidget(TopEdge), Qt::LeftButton, {},
                        m_frame->EdgeWidget(TopEdge)->mapFromGlobal(nowhere));
    // One icon was put in and one taken out, so the count is back where it started although the
    // items are not the same.
    EXPECT_EQ(top.items.size(), before);
    EXPECT_TRUE(m_sent.empty());

    // A drag whose palette goes with the dialog ends with it.
    const BarPoint again = palette->IconPositions()[1];
    QTest::mousePress(palette, Qt::LeftButton, {}, QPoint(again.x + 2, again.y + 2));
    ASSERT_TRUE(m_frame->IconDragging());
    // The dialog is closed with the mouse button still down, so no release ever ends this drag;
    // the end of the dialog has to do it.
    dialog->reject();
    Flush();
    EXPECT_FALSE(m_frame->IconDragging());
    EXPECT_FALSE(m_frame->DefinitionMode());
    // The prompt is restored once, when the definition mode ends, and not after each drag.
    EXPECT_EQ(m_host.prompts, 1);
    // Without a drawing the drop greyed the document commands; opening one still runs.
    const auto after = m_frame->ItemPositions(top, m_frame->EdgeWidget(TopEdge)->width());
    // The button is searched by its command id because the drops have changed the order of the
    // items.
    const auto open = std::find_if(top.items.begin(), top.items.end(),
                                   [](const ToolBarItem& item) { return item.commandId == 1002; });
    ASSERT_NE(open, top.items.end());
    const BarPoint at = after[open - top.items.begin()];
    QTest::mouseClick(m_frame->EdgeWidget(TopEdge), Qt::LeftButton, {}, QPoint(at.x + 2, at.y + 2));
    EXPECT_EQ(m_sent, std::vector<int>{1002}) << "presses run the items again";
}

// The palette paints its icons under the wait cursor, which is down again once they are painted.
TEST_F(BarFrameTest, ThePalettePaintsUnderTheWaitCursor) {
    // Notes the calls made to the view side in order, so the wait cursor can be followed without a
    // real one.
    model::testing::RecordingViewUpdates views;
    model::InstallViewUpdateSink(&views);
    ItemPalette palette(*m_frame);
    palette.resize(320, 120);
    palette.BuildPaletteIcons(1104);
    ASSERT_FALSE(palette.Icons().empty());
    // Drops what was recorded while the icons were built, so that the list below holds the calls
    // of the painting alone.
    views.m_calls.clear();
    // Grabbing paints the widget at once into a pixmap, so the palette need not be shown.
    palette.grab();
    EXPECT_EQ(views.m_calls, (std::vector<model::testing::ViewCall>{{"wait"}, {"restore"}}));
    // The sink is a local object, so the program-wide pointer to it is cleared before it goes out
    // of scope.
    model::InstallViewUpdateSink(nullptr);
}

TEST_F(BarFrameTest, AButtonShowsItsTipBelowTheCursorAndAFieldClosesIt) {
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    // The bars repaint with the activation, and painting them closes a tip.
    testing::Settle();
    BarWindowWidget* top = m_frame->EdgeWidget(TopEdge);
    const BarRecord& bar = m_frame->Model().Records()[0];
    const auto positions = m_frame->ItemPositions(bar, top->width());
    // The test needs item 2 to be a button and item 0 to be a field, one that opens a tip and one
    // that closes it.
    ASSERT_EQ(bar.items[2].kind, ButtonItem);
    const QPoint onButton(positions[2].x + 5, positions[2].y + 5);
    QTest::mouseMove(top, onButton);
    ASSERT_NE(m_frame->ToolTip(), nullptr);
    EXPECT_EQ(m_frame->ToolTipCommand(), bar.items[2].commandId);
    EXPECT_EQ(m_frame->ToolTip()->text().toStdString(), ToolTipText(bar.items[2].commandId));
    // The tip hangs 16 pixels below the cursor position, not below the button.
    EXPECT_EQ(m_frame->ToolTip()->pos(), top->mapToGlobal(onButton) + QPoint(0, 16));
    QTest::mouseMove(top, QPoint(positions[0].x + 5, positions[0].y + 5));
    EXPECT_EQ(m_frame->ToolTip(), nullptr) << "a field closes the tip";
    m_host.tips = false;
    // With the tips switched off in the host, the same move that opened a tip before must leave
    // none.
    QTest::mouseMove(top, onButton);
    EXPECT_EQ(m_frame->ToolTip(), nullptr) << "[Condition] ItemHelp off";
}

// A palette tip goes when the cursor leaves the palette, inside the dialog or out of it, and
// goes with the dialog however it goes; none is left over the program.
TEST_F(ToolBarWindowsTest, APaletteTipGoesOffThePaletteAndWithTheDefinitionDialog) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithTwoDrawings(application)[0];
    ASSERT_NE(view, nullptr);
    ToolBarFrame& frame = *application.Window()->ToolBars();
    TipRests rest(frame);
    ToolBarDefinitionDialog* dialog = OpenDefinitionDialog(frame);
    ASSERT_NE(dialog, nullptr);
    // The lambda reads the dialog variable when it is called, not when the table is built, so it
    // uses the dialog that is open at that time.
    const std::pair<const char*, std::function<void()>> leaves[] = {
        {"onto the group list", [&] { MovePointer(dialog->GroupList(), QPoint(10, 10)); }},
        {"onto a drawing", [&] { MovePointer(view->Canvas(), QPoint(40, 40)); }},
    };
    for (const auto& [name, leave] : leaves) {
        rest.OnPaletteButton(*dialog);
        leave();
        EXPECT_EQ(frame.ToolTip(), nullptr) << name;
        EXPECT_EQ(TipsOnScreen(), 0) << name;
    }

    const auto button = [](QDialog& shown, const char* text) {
        // The button is pressed by its visible text. The function returns after the click, because
        // the click may end the dialog that owns the list being walked.
        for (QPushButton* candidate : shown.findChildren<QPushButton*>()) {
            if (candidate->text() == QString::fromUtf8(text)) {
                candidate->click();
                return;
            }
        }
        ADD_FAILURE() << text;
    };
    // Two ways through the dialog's buttons, one through the window's close and one by hiding it,
    // which ends no dialog. The tip has to go in all four.
    const std::pair<const char*, std::function<void(QDialog&)>> endings[] = {
        {"取消", [&](QDialog& shown) { button(shown, "取消"); }},
        {"了解", [&](QDialog& shown) { button(shown, "了解"); }},
        {"closed", [](QDialog& shown) { shown.close(); }},
        {"hidden", [](QDialog& shown) { shown.hide(); }},
    };
    for (const auto& [name, end] : endings) {
        // Opened again, or brought up while it is open.
        dialog = OpenDefinitionDialog(frame);
        ASSERT_NE(dialog, nullptr) << name;
        rest.OnPaletteButton(*dialog);
        end(*dialog);
        // Carries out the pending deletion of the dialog, so that the checks run with it really
        // gone and not merely hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frame.ToolTip(), nullptr) << name;
        EXPECT_EQ(TipsOnScreen(), 0) << name;
    }
    application.ShutDown();
}

// A tip over a docked button goes with every move off its bar, a paint of the bar or of either
// drawing, the coordinate key, and another window taking the activation; while another window
// is active none shows; the main window's close takes it too.
TEST_F(ToolBarWindowsTest, ABarTipGoesOffItsBarAndWhenViewsPaintOrTheFrameCloses) {
    CorvexApplication application(m_options);
    const auto views = StartWithTwoDrawings(application);
    display::DrawingViewWidget* first = views[0];
    display::DrawingViewWidget* second = views[1];
    // The helper returns either both views or two nulls, so testing one of them covers both.
    ASSERT_NE(second, nullptr);
    ToolBarFrame& frame = *application.Window()->ToolBars();
    TipRests rest(frame);
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.resize(200, 100);
    // Starts at -1, so that 0 at the end proves the dialog was shown and the tips were counted
    // over it.
    int tipsOverDialog = -1;
    // The order matters at the end: the entry that activates another window comes last, because
    // the checks after the loop need that window still active.
    const std::pair<const char*, std::function<void()>> closings[] = {
        {"a move onto the second drawing", [&] { MovePointer(second->Canvas(), QPoint(40, 40)); }},
        {"a move onto the left column",
         [&] { MovePointer(frame.EdgeWidget(LeftEdge), QPoint(2, 200)); }},
        {"the first drawing painted", [&] { first->Canvas()->repaint(); }},
        {"the second drawing painted", [&] { second->Canvas()->repaint(); }},
        {"the bar painted", [&] { frame.EdgeWidget(TopEdge)->repaint(); }},
        {"the coordinate key",
         [&] {
             // Set up before the key is sent, since the dialog is modal and its own event loop
             // runs the answer. Rejecting it leaves the drawing's coordinates alone.
             testing::DialogAnswer answer([&](QWidget& dialog) {
                 tipsOverDialog = TipsOnScreen();
                 static_cast<QDialog&>(dialog).reject();
             });
             QTest::keyClick(second->Canvas(), Qt::Key_Minus);
             EXPECT_TRUE(QTest::qWaitFor([&] { return answer.Shown(); }));
         }},
        {"another window activated",
         [&] {
             other.show();
             other.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
         }},
    };
    for (const auto& [name, close] : closings) {
        rest.OnTopRowButton();
        close();
        EXPECT_EQ(frame.ToolTip(), nullptr) << name;
        EXPECT_EQ(TipsOnScreen(), 0) << name;
    }
    EXPECT_EQ(tipsOverDialog, 0) << "the coordinate dialog comes up without the tip";

    ASSERT_EQ(QApplication::activeWindow(), &other);
    const BarRecord& bar = frame.Model().Records()[0];
    const auto positions = frame.ItemPositions(bar, frame.EdgeWidget(TopEdge)->width());
    // The same kind of move that opens a tip in the loop above, this time with the main window
    // inactive.
    MovePointer(frame.EdgeWidget(TopEdge), QPoint(positions[2].x + 3, positions[2].y + 3));
    EXPECT_EQ(frame.ToolTip(), nullptr) << "another window is active";
    EXPECT_EQ(TipsOnScreen(), 0);
    // The other window is put away so that the next rest can make the main window active again.
    other.hide();

    rest.OnTopRowButton();
    application.Window()->close();
    // Counted over all the application's windows instead of asking the frame, since the window
    // that holds it has just been closed.
    EXPECT_EQ(TipsOnScreen(), 0) << "the frame's close";
}

// The pointer goes from one button of the left column to the next: the next button's tip shows
// and the first one's window goes. Painting again what lay under the first tip, in the column
// and in the drawing beside it, as the window system asks once that tip is gone, leaves the
// next tip showing; a paint of a changed drawing or of the bar's items still closes it.
TEST_F(ToolBarWindowsTest, ATipStaysWhileWhatLayUnderTheTipBeforeItIsPainted) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    ToolBarFrame& frame = *application.Window()->ToolBars();
    QWidget* column = frame.EdgeWidget(LeftEdge);
    application.Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(application.Window()));
    // Repaints caused by the activation must be over before the first tip opens, or they would
    // close it.
    testing::Settle();

    std::vector<QPoint> buttons;
    for (const BarRecord& bar : frame.Model().Records()) {
        if (bar.window != LeftEdge || !bar.shown) {
            continue;
        }
        const auto positions = frame.ItemPositions(bar, column->width());
        for (size_t i = 0; i < bar.items.size(); ++i) {
            if (bar.items[i].kind == ButtonItem) {
                // The points are in the column's own coordinates and in the order of the bars'
                // items, so the first two are neighbouring buttons.
                buttons.emplace_back(positions[i].x + 3, positions[i].y + 3);
            }
        }
    }
    ASSERT_GE(buttons.size(), 2u);
    const std::pair<const char*, std::function<void()>> closings[] = {
        {"the changed drawing painted",
         [&] {
             // Invalidating first marks the drawing as changed. That is what sets this paint apart
             // from the repaint of a stale area above, which has to leave the tip alone.
             view->Invalidate();
             view->Canvas()->repaint();
         }},
        {"the column's items painted", [&] { column->repaint(); }},
    };
    for (const auto& [name, close] : closings) {
        SCOPED_TRACE(name);
        MovePointer(column, buttons[0]);
        ASSERT_NE(frame.ToolTip(), nullptr);
        // Noted before the pointer moves on, because the window of the first tip goes when the
        // next one shows.
        const QRect firstTip = frame.ToolTip()->frameGeometry();
        MovePointer(column, buttons[1]);
        ASSERT_NE(frame.ToolTip(), nullptr);
        // A guarded pointer: if a repaint deleted the label it would turn null. The count of one
        // tip on the screen below then fails, even if the frame's pointer were null too.
        QPointer<QLabel> nextTip = frame.ToolTip();
        ASSERT_NE(nextTip->frameGeometry(), firstTip);

        int painted = 0;
        for (QWidget* under : {column, view->Canvas()}) {
            // The tip's rectangle is in screen coordinates and is shifted by the widget's origin,
            // then cut to the widget. With the origin at (100, 80), a tip at (130, 200) becomes
            // (30, 120).
            const QRegion region =
                QRegion(firstTip.translated(-under->mapToGlobal(QPoint(0, 0)))) & under->rect();
            if (!region.isEmpty()) {
                under->repaint(region);
                ++painted;
            }
        }
        // If the tip had covered only one of the two, the other repaint would have been skipped
        // and its case left untested.
        EXPECT_EQ(painted, 2) << "the first tip lay over the column and the drawing";
        EXPECT_EQ(frame.ToolTip(), nextTip.data());
        EXPECT_EQ(TipsOnScreen(), 1);

        close();
        EXPECT_EQ(frame.ToolTip(), nullptr);
        EXPECT_EQ(TipsOnScreen(), 0);
        // Moves the pointer out of the column, so that the next round enters the first button
        // afresh.
        MovePointer(view->Canvas(), QPoint(40, 40));
    }
}

TEST_F(ToolBarWindowsTest, ThePenFieldChoiceSetsPenAndLineType) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    ToolBarHost* host = application.Window()->ToolBars()->Host();
    ASSERT_NE(host, nullptr);
    bool shown = false;
    // Queued before the field action, because that call blocks in the modal dialog. If another
    // widget or none is up, shown stays false and the test reports it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<PenLineTypeDialog*>(QApplication::activeModalWidget());
        shown = dialog != nullptr;
        if (dialog != nullptr) {
            dialog->SetSelection(4, 2);
            dialog->accept();
        }
    });
    host->RunFieldAction({FieldAction::ChoosePenAndLineType});
    EXPECT_TRUE(shown);
    // Pens count from 1 and the list from 0, so list index 4 is pen 5. Line types count from 0
    // like their list, so index 2 stays 2.
    EXPECT_EQ(model::GlobalDrawingState().currentAttributes.pen, 5);
    EXPECT_EQ(model::GlobalDrawingState().currentAttributes.lineType, 2);
    EXPECT_EQ(host->FieldState().pen, 5);
}

TEST_F(ToolBarWindowsTest, TheScaleFieldOpensTheStepDialogAndTakesTheChosenStep) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    ToolBarFrame& frame = *application.Window()->ToolBars();
    // Fields() gives what the last refresh took from the program, so it is refreshed before it is
    // read, here and after each change below.
    frame.RefreshFields();
    ASSERT_TRUE(frame.Fields().drawing);
    const BarRecord& bar = frame.Model().Records()[0];
    ASSERT_EQ(bar.items[1].kind, ScaleFieldItem);
    const auto positions = frame.ItemPositions(bar, frame.EdgeWidget(TopEdge)->width());
    bool shown = false;
    // Queued before the click, because the click opens the modal dialog and returns only when the
    // dialog has ended.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<StepValueDialog*>(QApplication::activeModalWidget());
        shown = dialog != nullptr;
        if (dialog != nullptr) {
            dialog->SetSelection(3);
            dialog->accept();
        }
    });
    QTest::mouseClick(frame.EdgeWidget(TopEdge), Qt::LeftButton, {},
                      QPoint(positions[1].x + 4, positions[1].y + 4));
    EXPECT_TRUE(shown);
    const auto& steps = display::ProgramCursorCommands().cursorSteps;
    // The index chosen in the dialog is kept, and the step it stands for goes into the drawing, so
    // both are checked against the same table.
    EXPECT_EQ(display::ProgramCursorCommands().cursorStepIndex, 3);
    EXPECT_EQ(model::GlobalDrawingState().document.cursorStep, steps[3]);
    frame.RefreshFields();
    EXPECT_EQ(frame.Fields().step, steps[3]);

    // The coordinate system cycles through the right part of the first line.
    const int right = positions[1].x + bar.items[1].width - 4;
    // The point is 4 pixels inside the item's right end and 3 below its top. The click nearer the
    // left end opened the dialog, so the place within the field decides the action.
    QTest::mouseClick(frame.EdgeWidget(TopEdge), Qt::LeftButton, {},
                      QPoint(right, positions[1].y + 3));
    frame.RefreshFields();
    EXPECT_EQ(frame.Fields().coordinateSystem, RelativeSystem);
}

TEST_F(ToolBarWindowsTest, FieldClicksWithoutADrawingWindowDoNothing) {
    CorvexApplication application(m_options);
    // An empty command line starts the program without a file, so there is no drawing window.
    ASSERT_EQ(application.Start(CommandLine{}), StartupOutcome::Normal);
    ToolBarFrame& frame = *application.Window()->ToolBars();
    const BarRecord& bar = frame.Model().Records()[0];
    const auto positions = frame.ItemPositions(bar, frame.EdgeWidget(TopEdge)->width());
    const double step = model::GlobalDrawingState().document.cursorStep;
    // The same point that opens the step dialog when a drawing is open.
    QTest::mouseClick(frame.EdgeWidget(TopEdge), Qt::LeftButton, {},
                      QPoint(positions[1].x + 4, positions[1].y + 4));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The step was noted before the click, so the comparison shows that the click left it alone
    // whatever its default is.
    EXPECT_EQ(model::GlobalDrawingState().document.cursorStep, step);
    EXPECT_FALSE(frame.Fields().drawing);
}

} // namespace
} // namespace shell
