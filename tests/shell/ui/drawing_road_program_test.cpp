// The road from a drawing to the machine as a user walks it in the running program: points typed
// in the coordinate dialog, the preview button, the export by the type picked, the cut-order
// marks and the drawing that keeps the focus after the CAM output.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cam/cam_select_dialog_model.h"
#include "cam/cam_texts.h"
#include "cam/ui/cam_output_dialog.h"
#include "cam/ui/cam_select_dialog.h"
#include "cam/ui/data_preview_dialog.h"
#include "engine/display/cut_order_marks.h"
#include "engine/display/display_layer.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/ui/drawing_view_widget.h"
#include "engine/files/ui/file_dialogs.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "platform/app_folders.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/main_window.h"
#include "shell/ui/tool_bar_windows.h"
#include "tests/cam/cam_output_test_support.h"
#include "tests/shell/ui/corvex_test_home.h"
#include "tests/shell/ui/dialog_test_application.h"
#include "tests/shell/ui/view_pixels.h"
#include "tests/support/test_paths.h"

// Qt keeps its fontconfig font cache until the process ends; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

namespace fs = std::filesystem;

using testing::PixelOf;

constexpr int CamOutputCommand = 1030;
constexpr int ContinuousLineCommand = 2011;
constexpr int SingleLineCommand = 2012;
constexpr int AngleLineCommand = 2015;
constexpr int ThreePointArcCommand = 3045;
constexpr int CentreRadiusArcCommand = 3021;
constexpr int ChangeCutOrderCommand = 4206;
constexpr int OffsetCommand = 5521;
constexpr int GeneralSettingsCommand = 1589;
constexpr int DataPreviewCommand = 1032;

void ChooseFromMenu(const MainWindow& window, int commandId) {
    QAction* item = window.FindCommand(commandId);
    ASSERT_NE(item, nullptr) << commandId;
    ASSERT_TRUE(item->isEnabled()) << commandId;
    item->trigger();
    QCoreApplication::processEvents();
}

// Presses OK on the next modal dialog other than skipped once it shows, after typing the texts
// into its line fields in order.
void AnswerNextDialog(std::vector<std::string> texts, const QWidget* skipped = nullptr) {
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [poll, texts, skipped] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || dialog == skipped) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        const QList<QLineEdit*> fields = dialog->findChildren<QLineEdit*>();
        ASSERT_GE(fields.size(), static_cast<qsizetype>(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i) {
            fields[static_cast<qsizetype>(i)]->setText(QString::fromStdString(texts[i]));
        }
        // The first button of the box is the OK of every dialog here.
        dialog->findChild<QDialogButtonBox*>()->buttons().at(0)->click();
    });
    poll->start(10);
}

// The coordinate dialog ("-" key) with the point typed; the click step it leaves queued runs,
// and the dialog that step opens, if any, is answered with then.
void TypePoint(display::DrawingViewWidget& view, double x, double y,
               std::vector<std::string> then = {}) {
    QTimer::singleShot(0, [x, y, then] {
        QWidget* coordinates = QApplication::activeModalWidget();
        ASSERT_NE(coordinates, nullptr);
        if (!then.empty()) {
            AnswerNextDialog(then, coordinates);
        }
        AnswerNextDialog({std::to_string(x), std::to_string(y)});
    });
    QTest::keyClick(view.Canvas(), '-');
    QTest::qWait(50);
}

// A click of the view's canvas as the user gives it, the events it leaves let run out; the first
// move after a click step only arms the view's move skip.
void ClickAt(display::DrawingViewWidget& view, QPoint at) {
    QTest::mouseMove(view.Canvas(), at + QPoint(1, 0));
    QTest::mouseMove(view.Canvas(), at);
    QTest::mouseClick(view.Canvas(), Qt::LeftButton, {}, at);
    QTest::qWait(100);
}

// The dark pixels inside the box about centre, its outline left out: the ink of a number.
std::vector<QPoint> InkAround(const QImage& image, QPoint centre, QSize half) {
    std::vector<QPoint> ink;
    for (int y = -half.height() + 2; y <= half.height() - 2; ++y) {
        for (int x = -half.width() + 2; x <= half.width() - 2; ++x) {
            const QColor c = image.pixelColor(centre + QPoint(x, y));
            if (c.red() + c.green() + c.blue() < 3 * 96) {
                ink.emplace_back(x, y);
            }
        }
    }
    return ink;
}

// The texts of the dialog's labels that show an "&" as a character: one that is neither doubled
// nor the key of a buddy.
QStringList AmpersandsShown(const QWidget& dialog) {
    QStringList shown;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        QString text = label->text();
        text.replace(QStringLiteral("&&"), QString());
        if (label->buddy() == nullptr && text.contains(QLatin1Char('&'))) {
            shown.append(label->text());
        }
    }
    return shown;
}

// The first bytes of a file, at most count.
std::string ReadFile(const fs::path& path, size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// The output's origin at the drawing's 0, where the whole drawing lies within the machine's reach.
void ZeroOrigin(cam::CamOutputDialog& dialog) {
    for (int field : {cam::OriginXField, cam::OriginYField}) {
        qobject_cast<QDoubleSpinBox*>(dialog.Control(field))->setValue(0);
    }
}

// Runs each step on the CAM output dialog as it shows, a new one after each step that closes it.
void AnswerCamDialogs(std::vector<std::function<void(cam::CamOutputDialog&)>> steps) {
    auto* poll = new QTimer(QCoreApplication::instance());
    auto left = std::make_shared<decltype(steps)>(std::move(steps));
    auto answered = std::make_shared<QPointer<QWidget>>();
    QObject::connect(poll, &QTimer::timeout, [poll, left, answered] {
        auto* dialog = qobject_cast<cam::CamOutputDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || (*answered == dialog && dialog->isVisible())) {
            return;
        }
        *answered = dialog;
        const auto step = left->front();
        left->erase(left->begin());
        if (left->empty()) {
            poll->stop();
            poll->deleteLater();
        }
        step(*dialog);
    });
    poll->start(10);
}

// The live elements of the view's drawing of the type, drawn with a cutting pen (the connecting
// lines the cut order puts between them are left out).
std::vector<model::ElementRecord> LiveElements(display::DrawingViewWidget& view,
                                               model::ElementType type) {
    model::LoadDocumentContext(&view);
    const model::ElementList& list = *model::GlobalDrawingState().currentElementList;
    std::vector<model::ElementRecord> found;
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord record;
        EXPECT_EQ(model::ReadElement(list, n, record), 0);
        const bool cutting = record.pen >= 1 && record.pen <= 4;
        if (record.type == type && cutting && (record.state & model::StateDeletedBit) == 0) {
            found.push_back(record);
        }
    }
    return found;
}

class DrawingRoadProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::Qt();
        m_root = testing::MakeCorvexHome("corvex_drawing_road_");
        ASSERT_FALSE(m_root.empty());
        m_options = testing::CorvexHomeOptions(m_root);
        // The shipped machines; the CAM output writes into a folder of the test.
        const fs::path share = m_options.folders.shareFolder;
        fs::create_directories(share);
        fs::copy_file(cam::testing::ShippedMachineFile, share / "CORVEX.PCT");
        fs::create_directories(m_root / "out");
        fs::create_directories(m_options.folders.settingsFile.parent_path());
        std::ofstream(m_options.folders.settingsFile)
            << "[Directory]\nPctDirectory=" << (m_root / "out").string() << "\nPctName=job.nc\n";
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Starts corvex on a copy of a drawing of the CAM road's data; its view.
    display::DrawingViewWidget* StartOn(CorvexApplication& application, const std::string& name) {
        const fs::path copy = m_root / name;
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "cam" / "road" / name, copy);
        CommandLine line;
        line.fileToOpen = copy.string();
        if (application.Start(line) != StartupOutcome::Normal) {
            return nullptr;
        }
        display::DrawingViewWidget* view = application.ActiveView();
        return view != nullptr && QTest::qWaitForWindowExposed(view) ? view : nullptr;
    }

    // Starts corvex on a new drawing; its view.
    display::DrawingViewWidget* StartOnNewDrawing(CorvexApplication& application) {
        if (application.Start(CommandLine{}) != StartupOutcome::Normal) {
            return nullptr;
        }
        QTimer::singleShot(
            0, [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->accept(); });
        ChooseFromMenu(*application.Window(), NewDrawingCommand);
        display::DrawingViewWidget* view = application.ActiveView();
        return view != nullptr && QTest::qWaitForWindowExposed(view) ? view : nullptr;
    }

    fs::path m_root;
    ApplicationOptions m_options;
};

// Every point of every drawing command typed: the element stands on the typed points, never on
// the cursor as it stood before.
TEST_F(DrawingRoadProgramTest, TypedPointsAreTheElementsPoints) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartOnNewDrawing(application);
    ASSERT_NE(view, nullptr);
    const MainWindow& window = *application.Window();

    struct LineCase {
        int command;
        std::vector<model::DrawingPoint> typed;
        std::vector<std::array<double, 4>> lines; // x1 y1 x2 y2
        std::string angle;                        // the angle line's, asked as it starts
    };
    const std::vector<LineCase> lineCases = {
        {SingleLineCommand, {{20, 30}, {70, 35}}, {{20, 30, 70, 35}}, ""},
        {ContinuousLineCommand,
         {{110, 20}, {150, 20}, {150, 60}},
         {{110, 20, 150, 20}, {150, 20, 150, 60}},
         ""},
        {AngleLineCommand, {{20, 70}, {60, 70}}, {{20, 70, 60, 70}}, "0"},
    };
    size_t before = 0;
    for (const LineCase& c : lineCases) {
        if (!c.angle.empty()) {
            AnswerNextDialog({c.angle});
        }
        ChooseFromMenu(window, c.command);
        for (const model::DrawingPoint& p : c.typed) {
            TypePoint(*view, p.x, p.y);
        }
        const std::vector<model::ElementRecord> lines =
            LiveElements(*view, model::ElementType::Line);
        ASSERT_EQ(lines.size(), before + c.lines.size()) << c.command;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const model::ElementRecord& e = lines[before + i];
            EXPECT_EQ((std::array{e.line.x1, e.line.y1, e.line.x2, e.line.y2}), c.lines[i])
                << c.command << " line " << i;
        }
        before = lines.size();
    }

    ChooseFromMenu(window, ThreePointArcCommand);
    TypePoint(*view, 150, 100);
    TypePoint(*view, 250, 100);
    TypePoint(*view, 200, 150);
    ChooseFromMenu(window, CentreRadiusArcCommand);
    TypePoint(*view, 80, 120, {"25"});
    const std::vector<model::ElementRecord> arcs = LiveElements(*view, model::ElementType::Arc);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_NEAR(arcs[0].arc.cx, 200, 1e-9);
    EXPECT_NEAR(arcs[0].arc.cy, 100, 1e-9);
    EXPECT_NEAR(arcs[0].arc.ra, 50, 1e-9);
    EXPECT_NEAR(arcs[1].arc.cx, 80, 1e-9);
    EXPECT_NEAR(arcs[1].arc.cy, 120, 1e-9);
    EXPECT_NEAR(arcs[1].arc.ra, 25, 1e-9);
    application.ShutDown();
}

// corvex run from the build tree (apps/corvex) presses the preview button: lumora is started
// from the tree's apps/lumora, else from PATH (its relative folders passed over); found in
// neither, a message says so.
TEST_F(DrawingRoadProgramTest, PreviewButtonFindsLumoraInTheBuildTreeOrOnPathOrSaysItIsMissing) {
    const fs::path tree = m_root / "build" / "apps";
    const fs::path onPath = m_root / "path";
    fs::create_directories(tree / "corvex");
    fs::create_directories(tree / "lumora");
    fs::create_directories(onPath);
    m_options.installFolder = tree / "corvex";
    const std::string path = std::getenv("PATH");
    setenv("PATH", ("relative:" + onPath.string()).c_str(), 1);
    const fs::path record = m_root / "arguments.txt";
    const std::string previewed =
        (platform::ResolveDataFolder(m_options.folders, "") / "PREVIEW.DAT").string() + "\n";

    struct Case {
        fs::path lumora; // empty: nowhere
        std::string recorded;
        size_t messages = 0;
    };
    std::vector<Case> cases = {
        {tree / "lumora" / "lumora", "", 0}, {onPath / "lumora", "", 0}, {fs::path(), "", 0}};
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartOn(application, "dxf_with_values.vkt");
    ASSERT_NE(view, nullptr);
    // Each showing of the dialog judges the press before it and presses for the next case.
    std::vector<std::function<void(cam::CamOutputDialog&)>> steps;
    for (size_t n = 0; n <= cases.size(); ++n) {
        steps.push_back([n, &cases, &application, record, previewed](cam::CamOutputDialog& dialog) {
            if (n > 0) {
                Case& judged = cases[n - 1];
                judged.recorded =
                    cam::testing::WaitForRecord(record, judged.lumora.empty() ? "" : previewed);
                judged.messages = application.Messages().size();
                if (!judged.lumora.empty()) {
                    fs::remove(judged.lumora);
                }
                fs::remove(record);
            }
            if (n == cases.size()) {
                dialog.reject();
                return;
            }
            if (!cases[n].lumora.empty()) {
                cam::testing::InstallRecorder(cases[n].lumora, record);
            }
            ZeroOrigin(dialog);
            static_cast<QPushButton*>(dialog.Control(cam::PreviewButton))->click();
        });
    }
    ChooseFromMenu(*application.Window(), CamOutputCommand);
    AnswerCamDialogs(std::move(steps));
    ClickAt(*view, QPoint(200, 150));
    setenv("PATH", path.c_str(), 1);

    for (size_t n = 0; n < 2; ++n) {
        EXPECT_EQ(cases[n].recorded, previewed) << n;
        EXPECT_EQ(cases[n].messages, 0u) << n;
    }
    EXPECT_EQ(cases[2].recorded, "");
    ASSERT_EQ(application.Messages().size(), 1u);
    EXPECT_EQ(application.Messages()[0], cam::CamText(cam::ViewerMissingText));
    application.ShutDown();
}

// Export and Save As of a name typed without extension: the type of the dialog gives the
// extension and so the writer, the export's DXF and the save's native drawing.
TEST_F(DrawingRoadProgramTest, ExportAndSaveAsOfANameWithoutExtensionWriteTheTypePicked) {
    CorvexApplication application(m_options);
    ASSERT_NE(StartOn(application, "dxf_with_values.vkt"), nullptr);
    struct Case {
        int command;
        const char* typed;
        const char* written;
        std::string starts; // the writer's first bytes; the native file's are not a DXF's
    };
    const std::vector<Case> cases = {
        {ExportCommand, "part", "part.DXF", "  0\r\nSECTION"},
        {ExportCommand, "program.dat", "program.dat", "%"},
        {SaveAsCommand, "drawing", "drawing.VKT", ""},
    };
    for (const Case& c : cases) {
        testing::OnNextModal<files::CKSFileSaveDialog>([&](files::CKSFileSaveDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QString::fromStdString((m_root / c.typed).string()));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        application.RunCommand(c.command);
        ASSERT_TRUE(fs::exists(m_root / c.written)) << c.typed;
        const std::string first = ReadFile(m_root / c.written, 12);
        if (c.starts.empty()) {
            EXPECT_NE(first.substr(0, 5), "  0\r\n") << c.typed;
        } else {
            EXPECT_EQ(first.substr(0, c.starts.size()), c.starts) << c.typed;
        }
    }
    EXPECT_FALSE(fs::exists(m_root / ".DXF"));
    EXPECT_FALSE(fs::exists(m_root / "program.dat.DXF"));
    EXPECT_TRUE(application.Messages().empty());
    application.ShutDown();
}

// While the cut order is changed by hand, each element's mark shows its number: the boxes of the
// first and the second line hold ink, and not the same.
TEST_F(DrawingRoadProgramTest, CutOrderMarksShowTheElementsNumbers) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartOnNewDrawing(application);
    ASSERT_NE(view, nullptr);
    const MainWindow& window = *application.Window();
    const std::vector<std::array<double, 4>> lines = {{20, 40, 120, 40}, {20, 100, 120, 100}};
    for (const auto& line : lines) {
        ChooseFromMenu(window, SingleLineCommand);
        TypePoint(*view, line[0], line[1]);
        TypePoint(*view, line[2], line[3]);
    }
    ChooseFromMenu(window, ChangeCutOrderCommand);
    QTest::qWait(100);
    ASSERT_NE(display::Layer().labelText, nullptr);
    const display::LabelBoxSize box = display::CutOrderLabelSize();
    const QImage image = view->BackingImage();
    std::vector<std::vector<QPoint>> inks;
    for (const auto& line : lines) {
        const QPoint centre = PixelOf(*view, (line[0] + line[2]) / 2, line[1]);
        inks.push_back(InkAround(image, centre, {box.halfWidth, box.halfHeight}));
        EXPECT_GT(inks.back().size(), 4u) << line[1];
    }
    EXPECT_NE(inks[0], inks[1]);
    application.ShutDown();
}

// The machine list and the CAM dialog show the fifth machine of the shipped file by its name,
// which the file holds in code page 932.
TEST_F(DrawingRoadProgramTest, MachineNamesOfTheMachineFileShowAsWritten) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartOn(application, "dxf_with_values.vkt");
    ASSERT_NE(view, nullptr);
    const QString engraver = QString::fromUtf8("汎用彫刻機");
    QStringList listed;
    QString shown;
    ChooseFromMenu(*application.Window(), CamOutputCommand);
    AnswerCamDialogs({[&](cam::CamOutputDialog& dialog) {
        testing::OnNextModal<cam::CamSelectDialog>([&](cam::CamSelectDialog* select) {
            auto* machines = select->findChild<QComboBox*>(QString::number(cam::MachineList));
            ASSERT_NE(machines, nullptr);
            for (int i = 0; i < machines->count(); ++i) {
                listed.append(machines->itemText(i));
            }
            machines->setCurrentIndex(4);
            EXPECT_EQ(AmpersandsShown(*select), QStringList());
            select->accept();
        });
        EXPECT_EQ(AmpersandsShown(dialog), QStringList());
        static_cast<QPushButton*>(dialog.Control(cam::MachineSelectButton))->click();
        shown = static_cast<QLabel*>(dialog.Control(cam::MachineText))->text();
        dialog.reject();
    }});
    ClickAt(*view, QPoint(200, 150));
    ASSERT_EQ(listed.size(), 5);
    EXPECT_EQ(listed[4], engraver);
    EXPECT_TRUE(shown.startsWith(engraver + ":")) << shown.toStdString();
    application.ShutDown();
}

// After the CAM output, run to a file or cancelled, the drawing it ran on keeps the focus and
// the command, waiting for the next origin; the other drawing runs nothing.
TEST_F(DrawingRoadProgramTest, TheDrawingOfTheCamOutputKeepsTheFocusAndTheCommand) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* other = StartOnNewDrawing(application);
    ASSERT_NE(other, nullptr);
    const fs::path copy = m_root / "dxf_with_values.vkt";
    fs::copy_file(fs::path(test_support::TestDataFolder()) / "cam" / "road" / copy.filename(),
                  copy);
    ASSERT_NE(application.OpenDocumentFile(copy), nullptr);
    display::DrawingViewWidget* view = application.ActiveView();
    ASSERT_NE(view, other);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    application.Window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(application.Window()));
    view->Canvas()->setFocus();
    QCoreApplication::processEvents();
    for (const bool written : {true, false}) {
        ChooseFromMenu(*application.Window(), CamOutputCommand);
        AnswerCamDialogs({[written](cam::CamOutputDialog& dialog) {
            if (!written) {
                dialog.reject();
                return;
            }
            ZeroOrigin(dialog);
            static_cast<QCheckBox*>(dialog.Control(cam::FileOutputCheck))->setChecked(true);
            dialog.PressOk();
        }});
        ClickAt(*view, QPoint(200, 150));
        // The program's window is the active one again, the drawing its active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(application.Window(), 2000)) << written;
        EXPECT_EQ(application.ActiveView(), view) << written;
        ASSERT_NE(application.Window()->MdiArea()->activeSubWindow(), nullptr);
        EXPECT_EQ(application.Window()->MdiArea()->activeSubWindow()->widget(), view) << written;
        EXPECT_EQ(QApplication::focusWidget(), view->Canvas()) << written;
        model::LoadDocumentContext(view);
        EXPECT_EQ(model::GlobalDrawingState().view.runningCommand.commandId, CamOutputCommand)
            << written;
    }
    EXPECT_TRUE(fs::exists(m_root / "out" / "job.nc"));
    application.ShutDown();
}

// The offset asks its interval and count in a dialog that names both fields; it and the CAM
// settings dialog show no "&" of a key as a character.
TEST_F(DrawingRoadProgramTest, OffsetAndSettingsDialogsNameTheirFieldsWithoutStrayAmpersands) {
    CorvexApplication application(m_options);
    display::DrawingViewWidget* view = StartOnNewDrawing(application);
    ASSERT_NE(view, nullptr);
    const MainWindow& window = *application.Window();
    ChooseFromMenu(window, SingleLineCommand);
    TypePoint(*view, 20, 40);
    TypePoint(*view, 120, 40);

    QStringList labels;
    QStringList stray;
    // Confirmations on the way are answered with their first button; the values dialog, the one
    // with two fields, is read and cancelled.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) {
            return;
        }
        if (dialog->findChildren<QLineEdit*>().size() < 2) {
            dialog->findChildren<QPushButton*>().at(0)->click();
            return;
        }
        poll.stop();
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            labels.append(label->text());
        }
        stray = AmpersandsShown(*dialog);
        qobject_cast<QDialog*>(dialog)->reject();
    });
    poll.start(10);
    ChooseFromMenu(window, OffsetCommand);
    ClickAt(*view, PixelOf(*view, 70, 40));
    QTest::qWait(100);
    poll.stop();
    EXPECT_TRUE(labels.contains(QString::fromUtf8("間隔"))) << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains(QString::fromUtf8("回数"))) << labels.join('|').toStdString();
    EXPECT_EQ(stray, QStringList());

    testing::OnNextModal<QDialog>([&](QDialog* dialog) {
        stray = AmpersandsShown(*dialog);
        dialog->reject();
    });
    ChooseFromMenu(window, GeneralSettingsCommand);
    QTest::qWait(50);
    EXPECT_EQ(stray, QStringList());
    application.ShutDown();
}

// The data preview's message at its normal end is information, not an error.
TEST_F(DrawingRoadProgramTest, TheDataPreviewEndsWithAnInformationBox) {
    m_options.showMessageBoxes = true;
    CorvexApplication application(m_options);
    ASSERT_NE(StartOn(application, "dxf_with_values.vkt"), nullptr);
    std::vector<QMessageBox::Icon> icons;
    int choices = 0;
    // The speed is chosen with the first button, the replay closed, the boxes read and closed.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            icons.push_back(box->icon());
            box->accept();
        } else if (dynamic_cast<cam::DataPreviewDialog*>(dialog) != nullptr) {
            qobject_cast<QDialog*>(dialog)->reject();
        } else if (dialog != nullptr && choices++ == 0) {
            dialog->findChild<QDialogButtonBox*>()->buttons().at(0)->click();
        }
    });
    poll.start(10);
    ChooseFromMenu(*application.Window(), DataPreviewCommand);
    QTest::qWait(100);
    poll.stop();
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(icons, std::vector<QMessageBox::Icon>{QMessageBox::Information});
    application.ShutDown();
}

// The X/Y field of the tool bar is as wide as its widest value, every place a digit: the last
// digit of a long coordinate is not cut off.
TEST_F(DrawingRoadProgramTest, TheCoordinateFieldShowsALongValueWhole) {
    CorvexApplication application(m_options);
    ASSERT_NE(StartOnNewDrawing(application), nullptr);
    const ToolBarFrame& bars = *application.Window()->ToolBars();
    ToolBarItem item;
    item.kind = CoordinateFieldItem;
    const QFontMetrics metrics(bars.font());
    // The field's text between its two insets of 2 pixels.
    EXPECT_GE(bars.MeasureItem(item).x - 4,
              metrics.horizontalAdvance(QStringLiteral(" X -1234567.891 ")));
    application.ShutDown();
}

// The pen-up moves between the cuts keep their dashed line type through a save and a reopen.
TEST_F(DrawingRoadProgramTest, PenUpMovesKeepTheirLineTypeThroughSaveAndOpen) {
    auto connecting = [](display::DrawingViewWidget& view) {
        model::LoadDocumentContext(&view);
        const model::ElementList& list = *model::GlobalDrawingState().currentElementList;
        std::vector<model::ElementRecord> found;
        for (int32_t n = 0; n < list.recordCount; ++n) {
            model::ElementRecord record;
            EXPECT_EQ(model::ReadElement(list, n, record), 0);
            if (record.type == model::ElementType::Line && record.pen > 4 &&
                (record.state & model::StateDeletedBit) == 0) {
                found.push_back(record);
            }
        }
        return found;
    };
    // The gaps along the pen-up move from (60, 40) to (80, 40) as the view shows it, on the
    // pixel row about the point's that the line takes.
    auto gaps = [](display::DrawingViewWidget& view) {
        view.Invalidate();
        QTest::qWait(300);
        const QImage image = view.BackingImage();
        const QPoint from = PixelOf(view, 61, 40);
        const QPoint to = PixelOf(view, 79, 40);
        const QColor background = image.pixelColor(PixelOf(view, 70, 60));
        int fewest = to.x() - from.x() + 1;
        for (int y = from.y() - 1; y <= from.y() + 1; ++y) {
            int found = 0;
            for (int x = from.x(); x <= to.x(); ++x) {
                found += image.pixelColor(x, y) == background ? 1 : 0;
            }
            fewest = std::min(fewest, found);
        }
        return fewest;
    };
    std::vector<model::ElementRecord> drawn;
    {
        CorvexApplication application(m_options);
        display::DrawingViewWidget* view = StartOnNewDrawing(application);
        ASSERT_NE(view, nullptr);
        // The cursor's cross stays off the pen-up move: the last point lies above it.
        for (const std::array<double, 4> line :
             {std::array<double, 4>{20, 40, 60, 40}, std::array<double, 4>{80, 40, 120, 70}}) {
            ChooseFromMenu(*application.Window(), SingleLineCommand);
            TypePoint(*view, line[0], line[1]);
            TypePoint(*view, line[2], line[3]);
        }
        drawn = connecting(*view);
        EXPECT_GT(gaps(*view), 2);
        testing::OnNextModal<files::CKSFileSaveDialog>([&](files::CKSFileSaveDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QString::fromStdString((m_root / "joined").string()));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        application.RunCommand(SaveAsCommand);
        application.ShutDown();
    }
    ASSERT_EQ(drawn.size(), 1u);
    CorvexApplication application(m_options);
    CommandLine line;
    line.fileToOpen = (m_root / "joined.VKT").string();
    ASSERT_EQ(application.Start(line), StartupOutcome::Normal);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(application.ActiveView()));
    EXPECT_GT(gaps(*application.ActiveView()), 2) << "drawn solid after the reopen";
    const std::vector<model::ElementRecord> reopened = connecting(*application.ActiveView());
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_EQ(reopened[0].lineType, drawn[0].lineType);
    EXPECT_EQ(reopened[0].line.pitch, drawn[0].line.pitch);
    application.ShutDown();
}

} // namespace
} // namespace shell
