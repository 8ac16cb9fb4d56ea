#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cam/cam_texts.h"
#include "cam/path/path_write_back.h"
#include "cam/path/tool_path.h"
#include "cam/ui/cam_output_dialog.h"
#include "cam/ui/data_preview_dialog.h"
#include "cam/ui/extend_shorten_window.h"
#include "engine/commands/ui/import_orientation_window.h"
#include "engine/display/ui/coordinate_readout_window.h"
#include "engine/display/ui/drawing_view_widget.h"
#include "engine/files/stock_file.h"
#include "engine/files/ui/file_dialogs.h"
#include "engine/input/dialog_placement.h"
#include "engine/input/ui/number_spin_field.h"
#include "engine/model/editing_steps.h"
#include "engine/model/window_clip.h"
#include "engine/settings/command_texts.h"
#include "engine/settings/shell_texts.h"
#include "platform/cp932.h"
#include "print/ui/pdf_save_dialog.h"
#include "print/ui/print_options_dialog.h"
#include "shell/clipboard_image.h"
#include "shell/import_command.h"
#include "shell/shell_document.h"
#include "shell/ui/busy_dialog.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/main_window.h"
#include "shell/ui/prompt_bar_widget.h"
#include "tests/cam/replay_test_support.h"
#include "tests/shell/ui/corvex_test_home.h"
#include "tests/shell/ui/dialog_test_application.h"
#include "tests/support/test_paths.h"

// Qt keeps its fontconfig font cache until the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;

constexpr int ContinuousLineCommand = 2011;
constexpr int CutSegmentCommand = 5091;
constexpr int CamOutputCommand = 1030;
constexpr int PrintCommand = 1020;
constexpr int SaveAsPdfCommand = 1303;

// The application with its settings, data and state folders in a fresh temporary folder.
class CorvexApplicationCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Qt();
        m_root = testing::MakeCorvexHome("corvex_commands_");
        ASSERT_FALSE(m_root.empty());
        m_options = testing::CorvexHomeOptions(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // A private copy of the sample drawing: other test programs open it at the same time, and
    // opened in place it would find its lock taken by them.
    fs::path SampleDrawing() const {
        const fs::path copy = m_root / "sample_drawing.vkt";
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "engine/files/sample_drawing.vkt",
                      copy, fs::copy_options::overwrite_existing);
        return copy;
    }

    // Starts the application with the sample drawing open in a drawing window on screen.
    display::DrawingViewWidget* StartWithDrawing(CorvexApplication& application) {
        CommandLine line;
        line.fileToOpen = SampleDrawing().string();
        if (application.Start(line) != StartupOutcome::Normal) {
            return nullptr;
        }
        display::DrawingViewWidget* view = application.ActiveView();
        if (view != nullptr && !QTest::qWaitForWindowExposed(view)) {
            return nullptr;
        }
        return view;
    }

    static QMenu* MenuHolding(const MainWindow& window, int commandId) {
        for (QAction* entry : window.menuBar()->actions()) {
            for (QAction* item : entry->menu()->actions()) {
                if (item->data().isValid() && item->data().toInt() == commandId) {
                    return entry->menu();
                }
            }
        }
        return nullptr;
    }

    static QAction* MenuItem(const MainWindow& window, int commandId) {
        QMenu* menu = MenuHolding(window, commandId);
        if (menu == nullptr) {
            return nullptr;
        }
        for (QAction* item : menu->actions()) {
            if (item->data().isValid() && item->data().toInt() == commandId) {
                return item;
            }
        }
        return nullptr;
    }

    // What the user does: the item is chosen from its menu.
    static void Choose(const MainWindow& window, int commandId) {
        QAction* item = MenuItem(window, commandId);
        ASSERT_NE(item, nullptr) << commandId;
        item->trigger();
        QCoreApplication::processEvents();
    }

    static void Click(display::DrawingViewWidget& view, QPoint at) {
        // The first move after a click step only arms the view's move skip.
        QTest::mouseMove(view.Canvas(), at + QPoint(1, 0));
        QTest::mouseMove(view.Canvas(), at);
        QTest::mouseClick(view.Canvas(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }

    void WriteSettings(const std::string& text) const {
        fs::create_directories(m_options.folders.settingsFile.parent_path());
        std::ofstream(m_options.folders.settingsFile) << text;
    }

    // What the folder viewer of PrepareCamOutput was given.
    fs::path FolderViewerRecord() const { return m_root / "folder.txt"; }

    // The machine list, an administrator's folder viewer that writes down what it was given, and
    // the output file job.nc in the folder returned.
    fs::path PrepareCamOutput() const {
        const fs::path share = m_options.folders.shareFolder;
        fs::create_directories(share);
        fs::copy_file(fs::path(test_support::SourceFolder()) / "resources" / "CORVEX.PCT",
                      share / "CORVEX.PCT");
        const fs::path viewer = m_root / "folder-viewer";
        std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '"
                              << FolderViewerRecord().string() << "'\n";
        fs::permissions(viewer, fs::perms::owner_all);
        std::ofstream(share / "programs.ini")
            << "[Programs]\nFolderViewer=" << viewer.string() << "\n";
        const fs::path out = m_root / "out";
        fs::create_directories(out);
        WriteSettings("[Directory]\nPctDirectory=" + out.string() + "\nPctName=job.nc\n");
        return out;
    }

    std::string SettingsText() const {
        std::ifstream file(m_options.folders.settingsFile);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    fs::path m_root;
    ApplicationOptions m_options;
};

TEST_F(CorvexApplicationCommandsTest, ZoomMenuCommandsDriveTheDrawingWindow) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    const MainWindow& window = *application.Window();
    ASSERT_EQ(view->Context().state.zoomScale, 1);

    // The zoom window takes its two corners from clicks in the drawing window.
    Choose(window, ZoomWindowCommand);
    Click(*view, QPoint(200, 150));
    Click(*view, QPoint(260, 190));
    EXPECT_GT(view->Context().state.zoomScale, 2);
    EXPECT_EQ(view->Context().state.runningCommand.commandId, ZoomWindowCommand);

    Choose(window, WholeSheetCommand);
    EXPECT_EQ(view->Context().state.zoomScale, 1);
    EXPECT_EQ(view->Context().state.worldWindow.width,
              view->Document()->Context().block.state.paperLimits.width);
}

// Copy and move from the Draw menu as a user does them with the mouse: a window over the sheet,
// a base point whose selection then follows the cursor, and a destination.
TEST_F(CorvexApplicationCommandsTest, CopyAndMoveFromTheMenuPlaceTheWindowsElements) {
    constexpr int CopyCommand = 5010;
    constexpr int MoveCommand = 5040;
    constexpr int ScaleRotateMoveCommand = 5041;
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    const model::ElementList& list = view->Document()->Context().block.state.mainElementList;
    cam::CToolPath before;
    ASSERT_EQ(cam::GatherPathElements(list, before), 2);
    const QSize size = view->Canvas()->size();
    const QPoint low(4, 4);
    const QPoint high(size.width() - 4, size.height() - 4);

    Choose(*application.Window(), CopyCommand);
    Click(*view, low);
    Click(*view, high);
    Click(*view, QPoint(200, 150));
    EXPECT_EQ(view->Context().state.runningCommand.step, 4);
    EXPECT_TRUE(fs::exists(m_root / "XDG_DATA_HOME" / "corvex" / "stock.sbs"));
    Click(*view, QPoint(240, 150));
    EXPECT_EQ(view->Context().state.runningCommand.step, 4);
    // The copied line and half circle join the end of the path with a connecting line.
    cam::CToolPath copied;
    ASSERT_EQ(cam::GatherPathElements(list, copied), 5);
    EXPECT_EQ(copied.GetElementAt(2)->pen, 7);
    double x = 0;
    double y = 0;
    copied.GetStartPointAt(3, x, y);
    EXPECT_GT(x, 0);
    EXPECT_EQ(y, 0);

    Choose(*application.Window(), MoveCommand);
    Click(*view, low);
    Click(*view, high);
    Click(*view, QPoint(200, 150));
    Click(*view, QPoint(200, 120));
    EXPECT_EQ(view->Context().state.runningCommand.step, 1);
    cam::CToolPath moved;
    ASSERT_EQ(cam::GatherPathElements(list, moved), 5);
    double movedX = 0;
    double movedY = 0;
    moved.GetStartPointAt(3, movedX, movedY);
    EXPECT_DOUBLE_EQ(movedX, x);
    EXPECT_GT(movedY, y);

    // Scale-rotate-move asks for its factor and angle once the window is drawn.
    bool asked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&asked, &poll] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) {
            return;
        }
        poll.stop();
        asked = true;
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("拡大縮小回転移動"));
        const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
        ASSERT_EQ(edits.size(), 2);
        edits[0]->selectAll();
        QTest::keyClicks(edits[0], "2");
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Choose(*application.Window(), ScaleRotateMoveCommand);
    Click(*view, low);
    poll.start(10);
    Click(*view, high);
    poll.stop();
    EXPECT_TRUE(asked);
    Click(*view, QPoint(200, 150));
    Click(*view, QPoint(200, 150));
    // The dimension line and its copy, both drawn at twice their length.
    int doubled = 0;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord r;
        model::ReadElement(list, n, r);
        if ((r.state & model::StateDeletedBit) == 0 && r.type == model::ElementType::Line &&
            r.layer == 3) {
            EXPECT_NEAR(r.LineLength(), 2 * std::hypot(50.0, 50.0), 1e-9);
            ++doubled;
        }
    }
    EXPECT_EQ(doubled, 2);
    application.ShutDown();
}

TEST_F(CorvexApplicationCommandsTest, OptimiseCutOrderFromTheMenuRebuildsThePath) {
    constexpr int OptimizeCutOrderCommand = 4208;
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    const model::ElementList& list = view->Document()->Context().block.state.mainElementList;
    const int32_t records = list.recordCount;
    // The sample's path: a line from (0, 0) to (100, 0), then a half circle up to (100, 100).
    cam::CToolPath before;
    ASSERT_EQ(cam::GatherPathElements(list, before), 2);

    Choose(*application.Window(), OptimizeCutOrderCommand);
    EXPECT_TRUE(application.Messages().empty());
    Click(*view, QPoint(300, 200));
    ASSERT_EQ(application.Messages().size(), 1u);
    EXPECT_EQ(application.Messages()[0], settings::CommandText(26545));

    // The two cuts were deleted and written again as the new path, in one step.
    EXPECT_GT(list.recordCount, records);
    cam::CToolPath after;
    ASSERT_EQ(cam::GatherPathElements(list, after), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(after.GetElementAt(i)->cutOrder, i);
        EXPECT_EQ(after.GetElementAt(i)->layer, 0);
        EXPECT_GE(after.GetTagAt(i), records);
    }
    // The command waits for the next start point.
    EXPECT_EQ(view->Context().state.runningCommand.commandId, OptimizeCutOrderCommand);
    Click(*view, QPoint(100, 100));
    EXPECT_EQ(application.Messages().size(), 2u);
}

TEST_F(CorvexApplicationCommandsTest, ZoomWindowRectangleFollowsTheMouse) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    auto grab = [view] {
        QCoreApplication::processEvents();
        return view->Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    Choose(*application.Window(), ZoomWindowCommand);
    Click(*view, QPoint(200, 150));
    // The first move after the click is the one the view skips.
    QTest::mouseMove(view->Canvas(), QPoint(259, 190));
    QTest::mouseMove(view->Canvas(), QPoint(260, 190));
    const QImage near = grab();
    QTest::mouseMove(view->Canvas(), QPoint(330, 230));
    const QImage far = grab();
    // The far rectangle's upper edge runs on the first corner's row out to x = 330, beyond the
    // near one; the cross of the cursor is elsewhere.
    int changed = 0;
    for (int x = 280; x < 320; ++x) {
        for (int y = 148; y <= 152; ++y) {
            changed += near.pixel(x, y) != far.pixel(x, y);
        }
    }
    EXPECT_GE(changed, 30);
    // Its left edge goes down the first corner's column to the cursor's row.
    changed = 0;
    for (int y = 200; y < 225; ++y) {
        for (int x = 198; x <= 202; ++x) {
            changed += near.pixel(x, y) != far.pixel(x, y);
        }
    }
    EXPECT_GE(changed, 20);
    // Back where it was, the view shows the pixels it showed there.
    QTest::mouseMove(view->Canvas(), QPoint(260, 190));
    EXPECT_EQ(grab(), near);
}

TEST_F(CorvexApplicationCommandsTest, WheelZoomFollowsTheLoadedMouseSettings) {
    WriteSettings("[Condition]\nBzoombai=1\n"); // steps of 1.5 instead of 1.2
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    const QPointF at(300, 200);
    QTest::mouseMove(view->Canvas(), at.toPoint());
    QWheelEvent wheel(at, view->Canvas()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->Canvas(), &wheel);
    EXPECT_DOUBLE_EQ(view->Context().state.zoomScale, 1.5);
}

TEST_F(CorvexApplicationCommandsTest, MenusGreyCommandsWithoutRoutineOnly) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    const MainWindow& window = *application.Window();
    struct Case {
        int commandId;
        bool withoutDrawing;
        bool withDrawing;
    };
    const Case cases[] = {
        {NewDrawingCommand, true, true},
        {OpenDrawingCommand, true, true},
        {SaveCommand, false, true},
        {AboutCommand, true, true},
        {ZoomWindowCommand, false, true},
        {WholeSheetCommand, false, true},
        {1137, false, true}, // undo, handed to the drawing window
        {ContinuousLineCommand, false, true},
        {CutSegmentCommand, false, true}, // the segment commands
        {5092, false, true},
        {4209, false, true},
        {1589, true, true}, // settings
        {CoordinateInformationCommand, true, true},
        {5201, false, true}, // the bulk deletes
        {5202, false, true},
        {5203, false, true},
        {5521, false, true}, // offset
        {8146, false, true}, // element walk
        {5010, false, true}, // copy, move, scale-rotate-move
        {5040, false, true},
        {5041, false, true},
    };
    for (const Case& c : cases) {
        ASSERT_NE(MenuItem(window, c.commandId), nullptr) << c.commandId;
        EXPECT_EQ(MenuItem(window, c.commandId)->isEnabled(), c.withoutDrawing) << c.commandId;
    }
    ASSERT_NE(application.OpenDocumentFile(SampleDrawing()), nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(MenuItem(window, c.commandId)->isEnabled(), c.withDrawing) << c.commandId;
    }
    // Opening the menu asks the routing again, which greys none of the commands it carries out.
    QMenu* draw = MenuHolding(window, CutSegmentCommand);
    ASSERT_NE(draw, nullptr);
    emit draw->aboutToShow();
    EXPECT_TRUE(MenuItem(window, CutSegmentCommand)->isEnabled());
    EXPECT_TRUE(MenuItem(window, ContinuousLineCommand)->isEnabled());
}

TEST_F(CorvexApplicationCommandsTest, HelpMenuCommandsReachTheApplicationThroughTheRouting) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    Choose(*application.Window(), AboutCommand);
    ASSERT_EQ(application.Messages().size(), 1u);
    EXPECT_EQ(application.Messages()[0], settings::ShellText(settings::ProgramTitleText));
}

TEST_F(CorvexApplicationCommandsTest, PenColoursOpenTheColourDialogOverTheNineSchemes) {
    CorvexApplication application(m_options);
    ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
    EXPECT_TRUE(MenuItem(*application.Window(), 6031)->isEnabled());
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->accept();
        }
    });
    Choose(*application.Window(), 6031);
    const std::string text = SettingsText();
    EXPECT_NE(text.find("CustomNumber=10"), std::string::npos) << text;
    EXPECT_NE(text.find("SelectCustom=0"), std::string::npos) << text;
}

TEST_F(CorvexApplicationCommandsTest, RecentCommandsLoadAndSaveWithTheOtherSettings) {
    WriteSettings("[Ucomr]\n1=5040,1\n");
    {
        CorvexApplication application(m_options);
        display::DrawingViewWidget* view = StartWithDrawing(application);
        ASSERT_NE(view, nullptr);
        Choose(*application.Window(), ZoomWindowCommand);
        application.ShutDown();
    }
    const std::string text = SettingsText();
    EXPECT_NE(text.find("1=1102,0"), std::string::npos) << text;
    EXPECT_NE(text.find("2=5040,0"), std::string::npos) << text;
}

// The absolute row's first value as the readout shows it with three decimals.
std::string AbsoluteText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%12.3f,", value);
    return text;
}

TEST_F(CorvexApplicationCommandsTest, CoordinateCommandShowsTheReadoutThatFollowsTheCursor) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    const MainWindow& window = *application.Window();
    ASSERT_EQ(display::CoordinateReadoutWindow::Instance(), nullptr);

    Choose(window, CoordinateInformationCommand);
    display::CoordinateReadoutWindow* readout = display::CoordinateReadoutWindow::Instance();
    ASSERT_NE(readout, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(readout));
    EXPECT_TRUE(MenuItem(window, CoordinateInformationCommand)->isChecked());

    // Moves over the view repaint the readout with the new cursor position, unasked.
    QTest::mouseMove(view->Canvas(), QPoint(250, 150));
    std::string before = AbsoluteText(view->Context().state.cursor.x);
    for (const QPoint at : {QPoint(320, 240), QPoint(400, 260)}) {
        QTest::mouseMove(view->Canvas(), at);
        const std::string expected = AbsoluteText(view->Context().state.cursor.x);
        ASSERT_NE(expected, before);
        before = expected;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return !readout->PaintedRows().empty() && readout->PaintedRows()[0].first == expected;
        })) << expected;
    }

    // The command again hides it.
    Choose(window, CoordinateInformationCommand);
    EXPECT_EQ(display::CoordinateReadoutWindow::Instance(), nullptr);
    EXPECT_FALSE(MenuItem(window, CoordinateInformationCommand)->isChecked());
}

TEST_F(CorvexApplicationCommandsTest, ReadoutReopensWhereItWasLeft) {
    WriteSettings("[Condition]\nInfomation=On,40,60\n");
    {
        CorvexApplication application(m_options);
        ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
        display::CoordinateReadoutWindow* readout = display::CoordinateReadoutWindow::Instance();
        ASSERT_NE(readout, nullptr);
        EXPECT_EQ(readout->pos(), QPoint(40, 60));
        EXPECT_TRUE(MenuItem(*application.Window(), CoordinateInformationCommand)->isChecked());
        readout->move(70, 90);
        application.ShutDown();
        EXPECT_EQ(display::CoordinateReadoutWindow::Instance(), nullptr);
    }
    EXPECT_NE(SettingsText().find("Infomation=On,70,90"), std::string::npos) << SettingsText();
}

TEST_F(CorvexApplicationCommandsTest, CancelledReadOpensNothingAndKeepsTheFile) {
    const fs::path data = test_support::TestDataFolder();
    const fs::path drawing = data / "engine/files/sample_drawing.vkt";
    // A drawing of its own, the hand-over file in both spellings, which a complete read deletes,
    // and a DXF file, which opens as a new drawing.
    const struct {
        const char* name;
        fs::path sample;
    } cases[] = {{"plan.vkt", drawing},
                 {"$O$U$T$.VK~", drawing},
                 {"$O$U$T$.ZM~", drawing},
                 {"plan.dxf", data / "exchange/dxf12/dxf_blocks_r12.dxf"}};
    for (const auto& c : cases) {
        const char* name = c.name;
        const fs::path& sample = c.sample;
        CorvexApplication application(m_options);
        ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
        const size_t messages = application.Messages().size();
        const fs::path file = m_root / name;
        fs::copy_file(sample, file, fs::copy_options::overwrite_existing);

        bool cancelled = false;
        QTimer::singleShot(0, application.Window(), [&application, &cancelled] {
            if (BusyDialogWindow* busy = application.Busy()->Window()) {
                static_cast<QAbstractButton*>(busy->CancelButton())->click();
                cancelled = true;
            }
        });
        EXPECT_EQ(application.OpenDocumentFile(file), nullptr) << name;
        EXPECT_TRUE(cancelled) << name;
        EXPECT_EQ(application.DocumentCount(), 0u) << name;
        EXPECT_EQ(application.Messages().size(), messages) << name;
        EXPECT_EQ(application.Busy()->Window(), nullptr) << name;
        EXPECT_TRUE(application.Window()->isEnabled()) << name;
        ASSERT_TRUE(fs::exists(file)) << name;
        EXPECT_EQ(fs::file_size(file), fs::file_size(sample)) << name;

        // Nothing of the cancelled open holds the file: it opens at once.
        EXPECT_NE(application.OpenDocumentFile(file), nullptr) << name;
        EXPECT_EQ(application.DocumentCount(), 1u) << name;
        EXPECT_EQ(application.Messages().size(), messages) << name;
        application.ShutDown();
    }
}

TEST_F(CorvexApplicationCommandsTest, DialogPlacementLoadsAndSavesWithTheOtherSettings) {
    const struct {
        const char* settings;
        int16_t placement;
    } cases[] = {
        {"[Condition]\nMoveWindow=5\n", input::PlaceTopRight},
        {"[Condition]\nMoveWindow=\n", input::PlaceUnderCursorOnScreen}, // empty: kept as it was
    };
    for (const auto& c : cases) {
        input::SetDialogPlacement(input::PlaceUnderCursorOnScreen);
        WriteSettings(std::string(c.settings) + "[Ucomr]\n1=5040,1\n");
        {
            CorvexApplication application(m_options);
            ASSERT_EQ(application.Start({}), StartupOutcome::Normal);
            EXPECT_EQ(input::DialogPlacement(), c.placement) << c.settings;
            application.ShutDown();
        }
        // The save of the others leaves the placement as the user wrote it.
        const std::string text = SettingsText();
        EXPECT_NE(text.find(c.settings + std::string_view("[Condition]\n").size()),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("1=5040,0"), std::string::npos) << text;
    }
    input::SetDialogPlacement(input::PlaceUnderCursorOnScreen);
}

// The elements a pasted copy reproduces: live, not auxiliary, not step markers.
std::vector<model::ElementRecord> DrawnElements(const model::ElementList& list) {
    std::vector<model::ElementRecord> drawn;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord r;
        model::ReadElement(list, n, r);
        if ((r.state & model::StateDeletedBit) == 0 && r.type != model::ElementType::Auxiliary) {
            drawn.push_back(r);
        }
    }
    return drawn;
}

TEST_F(CorvexApplicationCommandsTest, CopyInOneDrawingPastesIntoAnotherThroughTheClipboard) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* source = StartWithDrawing(application);
    ASSERT_NE(source, nullptr);
    const std::vector<model::ElementRecord> copied =
        DrawnElements(source->Document()->Context().block.state.mainElementList);
    ASSERT_FALSE(copied.empty());

    Choose(*application.Window(), CopyDrawingCommand);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat(QString::fromUtf8(ClipboardMimeType.data())));

    // The new drawing dialog comes up first; its OK takes the sheet it offers.
    QTimer::singleShot(0,
                       [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->accept(); });
    Choose(*application.Window(), NewDrawingCommand);
    ASSERT_EQ(application.DocumentCount(), 2u);
    Document* target = static_cast<Document*>(application.ActiveView()->Document());
    ASSERT_NE(target, source->Document());
    Choose(*application.Window(), PasteDrawingCommand);
    EXPECT_TRUE(application.Messages().empty());
    EXPECT_TRUE(target->IsModified());
    const model::ElementList& list = target->Context().block.state.mainElementList;
    const std::vector<model::ElementRecord> pasted = DrawnElements(list);
    ASSERT_EQ(pasted.size(), copied.size());
    for (size_t i = 0; i < pasted.size(); ++i) {
        EXPECT_EQ(pasted[i].type, copied[i].type) << i;
        EXPECT_EQ(pasted[i].state, model::StateAdded) << i;
        EXPECT_EQ(pasted[i].layer, copied[i].layer) << i;
    }
    // The paste is one editing step: one undo takes all of it away.
    Choose(*application.Window(), 1137);
    EXPECT_TRUE(DrawnElements(list).empty());
    application.ShutDown();
}

TEST_F(CorvexApplicationCommandsTest, CamOutputFromTheMenuWritesTheOutputFile) {
    const fs::path out = PrepareCamOutput();
    const fs::path record = FolderViewerRecord();

    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    Choose(*application.Window(), CamOutputCommand);
    EXPECT_EQ(view->Context().state.runningCommand.commandId, CamOutputCommand);

    // The user turns file output on and presses OK in the dialog the origin click opens.
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&shown, &poll] {
        auto* dialog = qobject_cast<cam::CamOutputDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        poll.stop();
        shown = true;
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("CAM出力"));
        static_cast<QCheckBox*>(dialog->Control(cam::FileOutputCheck))->setChecked(true);
        dialog->PressOk();
    });
    poll.start(10);
    Click(*view, QPoint(200, 150));
    poll.stop();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(fs::exists(out / "job.nc"));
    // File output is a setting of the program, not a value of the drawing: the drawing is unchanged.
    EXPECT_FALSE(DocumentOfView(*view)->IsModified());
    for (int i = 0; i < 500 && !fs::exists(record); ++i) {
        QTest::qWait(10);
    }
    EXPECT_TRUE(fs::exists(record));
    // The command waits for the next origin.
    EXPECT_EQ(view->Context().state.runningCommand.commandId, CamOutputCommand);
    EXPECT_EQ(view->Context().state.runningCommand.step, 1);
    application.ShutDown();
}

// With a second drawing open, the CAM output goes on waiting for the next origin click after its
// dialog closes, whether with Cancel or after an output: the next click opens the dialog again,
// and the other drawing's command and elements stay as they were.
TEST_F(CorvexApplicationCommandsTest, CamOutputWaitsForTheNextOriginAfterCancelAndOutput) {
    const fs::path out = PrepareCamOutput();
    CorvexApplication application(m_options);
    display::DrawingViewWidget* a = StartWithDrawing(application);
    ASSERT_NE(a, nullptr);
    const fs::path second = m_root / "named_layer.dxf";
    fs::copy_file(fs::path(test_support::TestDataFolder()) / "cam/layers/named_layer.dxf", second);
    ASSERT_NE(application.OpenDocumentFile(second), nullptr);
    display::DrawingViewWidget* b = application.ActiveView();
    ASSERT_NE(b, a);
    Choose(*application.Window(), TileCommand);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b));
    application.Window()->activateWindow();
    a->Canvas()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return application.ActiveView() == a; }));
    const int32_t elementsOfB = b->Document()->Context().block.state.mainElementList.recordCount;
    Choose(*application.Window(), CamOutputCommand);

    // The first dialog is cancelled, the second writes the file.
    int shown = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&shown] {
        auto* dialog = qobject_cast<cam::CamOutputDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        if (++shown == 1) {
            dialog->reject();
            return;
        }
        static_cast<QCheckBox*>(dialog->Control(cam::FileOutputCheck))->setChecked(true);
        dialog->PressOk();
    });
    poll.start(10);
    for (int click = 1; click <= 2; ++click) {
        Click(*a, QPoint(200, 150));
        QTest::qWait(50);
        EXPECT_EQ(shown, click);
        EXPECT_EQ(application.ActiveView(), a) << click;
        EXPECT_EQ(a->Context().state.runningCommand.commandId, CamOutputCommand) << click;
        EXPECT_EQ(a->Context().state.runningCommand.step, 1) << click;
        EXPECT_EQ(application.Window()->PromptBar()->State().Ids().prompt, cam::OriginPromptText)
            << click;
        EXPECT_EQ(fs::exists(out / "job.nc"), click == 2);
    }
    poll.stop();
    EXPECT_EQ(b->Document()->Context().block.state.mainElementList.recordCount, elementsOfB);
    EXPECT_FALSE(DocumentOfView(*b)->IsModified());
    application.ShutDown();
}

// The print and save-as-PDF commands reach their dialogs from the menu and the PDF is written;
// the dispatcher greys the print items while they run.
TEST_F(CorvexApplicationCommandsTest, PrintAndSaveAsPdfRunFromTheMenu) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    const fs::path pdf = m_root / "plan.pdf";
    std::vector<QString> titles;
    bool greyed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<print::CPdfSaveDialog*>(modal)) {
            titles.push_back(dialog->windowTitle());
            greyed = !MenuItem(*application.Window(), PrintCommand)->isEnabled();
            dialog->SetFileChooser([&pdf](const std::string&) { return pdf.string(); });
            dialog->accept();
        } else if (auto* print = qobject_cast<print::CPrintOptionsDialog*>(modal)) {
            titles.push_back(print->windowTitle());
            print->accept();
        }
    });
    poll.start(10);
    Choose(*application.Window(), SaveAsPdfCommand);
    Choose(*application.Window(), PrintCommand);
    poll.stop();
    EXPECT_EQ(titles,
              (std::vector<QString>{QString::fromUtf8("ＰＤＦで保存"), QString::fromUtf8("印刷")}));
    EXPECT_TRUE(greyed);
    EXPECT_TRUE(MenuItem(*application.Window(), PrintCommand)->isEnabled());
    std::ifstream file(pdf, std::ios::binary);
    std::string head(8, '\0');
    file.read(head.data(), 8);
    EXPECT_EQ(head, "%PDF-1.2");
    const std::string settings = SettingsText();
    // The dialog's pen choice, left as it was offered, is what the settings keep.
    EXPECT_NE(settings.find("Penno=1,2,3,4,5,6,7,8,9,10,11,12"), std::string::npos) << settings;
    application.ShutDown();
}

// Command 1032, chosen from the File menu, asks the speed, replays the drawing in its view to its
// end and puts it back; the save commands are greyed meanwhile.
TEST_F(CorvexApplicationCommandsTest, DataPreviewReplaysTheDrawingAndPutsItBack) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    Document* document = DocumentOfView(*view);
    const cam::testing::ListSnapshot before = cam::testing::TakeSnapshot(*document);
    int ticks = 0;
    int32_t narrowest = before.head.recordCount;
    bool savesGreyed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* preview = qobject_cast<cam::DataPreviewDialog*>(modal)) {
            preview->Timer()->setInterval(1);
            narrowest =
                std::min(narrowest, document->Context().block.state.mainElementList.recordCount);
            savesGreyed = !MenuItem(*application.Window(), SaveCommand)->isEnabled();
            ++ticks;
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->accept(); // the speed question, with its first answer
        }
    });
    poll.start(5);
    QAction* item = MenuItem(*application.Window(), cam::DataPreviewCommandId);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    poll.stop();
    EXPECT_GT(ticks, 0);
    EXPECT_LT(narrowest, before.head.recordCount);
    EXPECT_TRUE(savesGreyed);
    EXPECT_TRUE(MenuItem(*application.Window(), SaveCommand)->isEnabled());
    cam::testing::ExpectWholeList(*document, before);
    EXPECT_EQ(document->Context().block.state.endArrowDisplay, 0);
    ASSERT_FALSE(application.Messages().empty());
    EXPECT_EQ(application.Messages().back(), "データのプレビューが終了しました。");
    application.ShutDown();
}

// Command 1003, chosen from the File menu, reads a DXF file through the read dialog, takes every
// layer in the orientation dialog and places the drawing centred on the paper; each click then
// places it again.
// The import's layer dialog as a user meets it: each preview of a layer the file uses shows that
// layer's elements against the preview's background and each box names its layer. The file's
// lines come in on the drawing's layer word 2 and its circle on 3: with more than the first layer
// in use, nothing is ticked. The whole dialog, frame included, lies on the screen even when it
// opens under a cursor in the screen's far corner, wherever earlier tests left the cursor.
TEST_F(CorvexApplicationCommandsTest, TheImportLayerDialogShowsEachLayerByNameAndDrawing) {
    const fs::path plate = m_root / "plate.dxf";
    fs::copy_file(fs::path(test_support::TestDataFolder()) / "shell/import/plate.dxf", plate);
    CorvexApplication application(m_options);
    ASSERT_NE(StartWithDrawing(application), nullptr);
    const QRect screen = application.Window()->screen()->geometry();
    QCursor::setPos(screen.bottomRight());
    ASSERT_EQ(QCursor::pos(), screen.bottomRight());
    std::vector<std::string> labels;
    std::vector<bool> ticked;
    std::vector<int> inked;
    bool onScreen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<files::CKSFileReadDialog*>(modal)) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QString::fromStdString(plate.string()));
            QMetaObject::invokeMethod(dialog, "accept");
        } else if (auto* window = qobject_cast<commands::ImportOrientationWindow*>(modal)) {
            onScreen = screen.contains(window->frameGeometry());
            for (const char* id : {"check401", "check403", "check404"}) {
                QCheckBox* box = window->findChild<QCheckBox*>(QString::fromUtf8(id));
                labels.push_back(box->text().toStdString());
                ticked.push_back(box->isChecked());
            }
            for (const char* id : {"frame1369", "frame1371", "frame1372"}) {
                const QImage shown =
                    window->findChild<QWidget*>(QString::fromUtf8(id))->grab().toImage();
                const QRgb background = shown.pixel(shown.width() / 2, 3);
                int count = 0;
                for (int y = 3; y < shown.height() - 3; ++y) {
                    for (int x = 3; x < shown.width() - 3; ++x) {
                        count += shown.pixel(x, y) != background ? 1 : 0;
                    }
                }
                inked.push_back(count);
            }
            window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        }
    });
    poll.start(5);
    Choose(*application.Window(), shell::ImportCommandId);
    poll.stop();
    // The boxes name the drawing's layers that the file's layers were read onto.
    const model::LayerNameTable& names =
        DocumentOfView(*application.ActiveView())->Context().block.state.layerNames;
    EXPECT_EQ(labels, (std::vector<std::string>{platform::Cp932ToUtf8Lossy(names[0].View()),
                                                platform::Cp932ToUtf8Lossy(names[2].View()),
                                                platform::Cp932ToUtf8Lossy(names[3].View())}));
    EXPECT_FALSE(labels[1].empty());
    EXPECT_EQ(ticked, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(onScreen);
    ASSERT_EQ(inked.size(), 3u);
    EXPECT_EQ(inked[0], 0) << "a layer the file does not use";
    EXPECT_GT(inked[1], 20) << "the lines";
    EXPECT_GT(inked[2], 20) << "the circle";
}

TEST_F(CorvexApplicationCommandsTest, ImportFromTheMenuPlacesADxfCentredOnThePaper) {
    const fs::path plate = m_root / "plate.dxf";
    fs::copy_file(fs::path(test_support::TestDataFolder()) / "shell/import/plate.dxf", plate);
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    Document* document = DocumentOfView(*view);
    const size_t before = DrawnElements(document->Context().block.state.mainElementList).size();
    bool read = false;
    bool oriented = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<files::CKSFileReadDialog*>(modal)) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QString::fromStdString(plate.string()));
            read = true;
            QMetaObject::invokeMethod(dialog, "accept");
        } else if (auto* window = qobject_cast<commands::ImportOrientationWindow*>(modal)) {
            auto* scroll = window->findChild<QScrollBar*>(QStringLiteral("scroll1405"));
            for (int row = 0; row <= scroll->maximum(); ++row) {
                scroll->setValue(row);
                for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
                    if (box->isEnabled() && !box->isChecked()) {
                        box->click();
                    }
                }
            }
            oriented = true;
            window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        }
    });
    poll.start(5);
    Choose(*application.Window(), shell::ImportCommandId);
    poll.stop();
    EXPECT_TRUE(read);
    EXPECT_TRUE(oriented);
    EXPECT_TRUE(application.Messages().empty());
    const std::vector<model::ElementRecord> drawn =
        DrawnElements(document->Context().block.state.mainElementList);
    ASSERT_EQ(drawn.size(), before + 6);
    model::WindowRect box{1e300, 1e300, -1e300, -1e300};
    for (size_t n = before; n < drawn.size(); ++n) {
        files::WidenElementBox(box, drawn[n]);
    }
    const model::WindowLimits& paper = document->Context().block.state.paperLimits;
    EXPECT_NEAR((box.x0 + box.x1) / 2, paper.x0 + paper.width / 2, 1e-6);
    EXPECT_NEAR((box.y0 + box.y1) / 2, paper.y0 + paper.height / 2, 1e-6);
    EXPECT_EQ(view->Context().state.runningCommand.commandId, shell::ImportCommandId);
    EXPECT_EQ(application.Settings().directories.tuika, m_root.string());
    // A click in the drawing places the stock once more.
    Click(*view, view->Canvas()->rect().center());
    EXPECT_EQ(DrawnElements(document->Context().block.state.mainElementList).size(), before + 12);
    application.ShutDown();
}

// The pixel of the drawing window where a drawing point shows.
QPoint PixelOf(display::DrawingViewWidget& view, double x, double y) {
    const model::ViewState& v = view.Context().state;
    return QPoint(static_cast<int>(std::lround(v.drawingWindow.x0 + (x - v.worldWindow.x0) *
                                                                        v.drawingWindow.width /
                                                                        v.worldWindow.width)),
                  static_cast<int>(std::lround((v.worldWindow.y1 - y) * v.drawingWindow.height /
                                               v.worldWindow.height)));
}

// The cut segment, extend segment and extend-and-shorten commands, chosen from the Draw menu,
// rework the sample's line (0, 0)-(100, 0), which the half circle follows.
TEST_F(CorvexApplicationCommandsTest, SegmentCommandsFromTheDrawMenuReworkTheMachiningPath) {
    constexpr int ExtendSegmentCommand = 5092;
    constexpr int ExtendShortenCommand = 4209;
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartWithDrawing(application);
    ASSERT_NE(view, nullptr);
    const model::ElementList& list = view->Document()->Context().block.state.mainElementList;
    const auto path = [&list] {
        cam::CToolPath gathered;
        cam::GatherPathElements(list, gathered);
        std::vector<std::array<double, 4>> entries;
        for (int i = 0; i < gathered.GetCount(); ++i) {
            std::array<double, 4> e{};
            gathered.GetStartPointAt(i, e[0], e[1]);
            gathered.GetEndPointAt(i, e[2], e[3]);
            entries.push_back(e);
        }
        return entries;
    };
    ASSERT_EQ(path().size(), 2u);

    // Cut: the line, then the two cut points; a connecting line bridges the gap.
    Choose(*application.Window(), CutSegmentCommand);
    EXPECT_EQ(view->Context().state.runningCommand.commandId, CutSegmentCommand);
    Click(*view, PixelOf(*view, 50, 0));
    Click(*view, PixelOf(*view, 30, 0));
    Click(*view, PixelOf(*view, 70, 0));
    std::vector<std::array<double, 4>> after = path();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_NEAR(after[0][2], 30, 1);
    EXPECT_EQ(after[1][0], after[0][2]); // the connecting line
    EXPECT_EQ(after[1][2], after[2][0]);
    EXPECT_NEAR(after[2][0], 70, 1);
    const double firstEnd = after[0][2];

    // Extend: the last piece runs on to the point; the half circle is reached by a new move.
    Choose(*application.Window(), ExtendSegmentCommand);
    Click(*view, PixelOf(*view, 85, 0));
    Click(*view, PixelOf(*view, 120, 0));
    after = path();
    ASSERT_EQ(after.size(), 5u);
    EXPECT_NEAR(after[2][2], 120, 1);
    EXPECT_EQ(after[3][0], after[2][2]);
    EXPECT_DOUBLE_EQ(after[3][2], 100);

    // Extend and shorten: a window over the first piece, shortened at its end by 10 in the dialog.
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&shown, &poll] {
        auto* dialog = qobject_cast<cam::ExtendShortenWindow*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        poll.stop();
        shown = true;
        dialog->EndRadio(cam::RunEnd::End)->click();
        dialog->AmountField()->SetText("-10");
        dialog->accept();
    });
    poll.start(10);
    Choose(*application.Window(), ExtendShortenCommand);
    Click(*view, PixelOf(*view, 10, 10));
    Click(*view, PixelOf(*view, 20, -10));
    poll.stop();
    EXPECT_TRUE(shown);
    after = path();
    ASSERT_EQ(after.size(), 5u);
    EXPECT_NEAR(after[0][2], firstEnd - 10, 1e-9);
    EXPECT_EQ(after[1][0], after[0][2]);
    EXPECT_TRUE(DocumentOfView(*view)->IsModified());
    application.ShutDown();
}

} // namespace
} // namespace shell
