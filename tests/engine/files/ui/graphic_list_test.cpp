/*
 * Tests the graphic list browser: the file list, the folder tree, the dialog that joins them with
 * a thumbnail grid, and the symbol grid. Selecting a folder in the tree announces it through
 * FolderSelected, the grid shows the files that pass the process-wide filter in
 * FileTypeExtensionBuffer(), and a double click or a button ends the dialog with a path or folder.
 * The tests built on a bare tree call FillRoots before SelectTreePath. The parts are tested alone
 * first and then together through real mouse, key and wheel events.
 */
#include "engine/files/ui/graphic_list_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/files/icon_drawing.h"
#include "engine/files/symbol_library.h"
#include "engine/files/thumbnail_grid_items.h"
#include "engine/files/ui/raster_image.h"
#include "platform/byte_order.h"
#include "platform/raster_device.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/support/test_paths.h"

namespace files {
namespace {

namespace fs = std::filesystem;

// The application must exist before the first widget and is kept to the end of the process. Its
// argc and argv are static because QApplication goes on referring to them.
QApplication& Qt() {
    static int argc = 1;
    static char name[] = "graphic_list_test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// A folder of two drawings, a text file and a tree of subfolders:
//   plan.vkt  UPPER.VKT  notes.txt  a/b/c  a/empty
class GraphicListTest : public ::testing::Test {
protected:
    void SetUp() override {
        Qt();
        std::string folder = ::testing::TempDir() + "graphic_list_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        // Paths are compared as text below, so links in the temporary folder's path are resolved
        // first; otherwise the same folder could be spelled in two ways.
        m_folder = fs::canonical(folder);
        const fs::path sample =
            fs::path(test_support::TestDataFolder()) / "engine/files/sample_drawing.vkt";
        fs::copy_file(sample, m_folder / "plan.vkt");
        fs::copy_file(sample, m_folder / "UPPER.VKT");
        std::ofstream(m_folder / "notes.txt") << "not a drawing";
        fs::create_directories(m_folder / "a/b/c");
        fs::create_directories(m_folder / "a/empty");
        // The filter is shared by the whole process. It is kept here and put back in TearDown so
        // that one test's choice does not reach the next.
        m_savedFilter = FileTypeExtensionBuffer();
        FileTypeExtensionBuffer() = "VKT";
        m_mainWindow = std::make_unique<QWidget>();
        m_mainWindow->setGeometry(10, 20, 900, 600);
    }
    void TearDown() override {
        m_mainWindow.reset();
        FileTypeExtensionBuffer() = m_savedFilter;
        fs::remove_all(m_folder);
    }

    // Keeps the order of the list, so a comparison checks the sorting as well as the contents.
    static QStringList Names(const ShellFileList& list) {
        QStringList names;
        for (int i = 0; i < list.Count(); ++i) {
            names.append(list.Item(i).fileName());
        }
        return names;
    }
    static void SendMouse(QWidget& widget, QEvent::Type type, int x, int y) {
        // Qt reports in buttons() what is held after the event, so a release holds nothing, and
        // button() is NoButton for a move. A drag handler that looks at either needs them set this
        // way.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(x, y), widget.mapToGlobal(QPointF(x, y)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        // Sent straight to the widget, whatever child lies under the point.
        QApplication::sendEvent(&widget, &event);
    }

    fs::path m_folder;
    std::string m_savedFilter;
    std::unique_ptr<QWidget> m_mainWindow;
};

TEST_F(GraphicListTest, TheFileListTakesTheFilterInAnyLetterCase) {
    ShellFileList list;
    for (const char* filter : {"VKT", "vkt", "Vkt"}) {
        ASSERT_TRUE(list.Fill(Q(m_folder), filter));
        // The order ignores letter case, so plan comes before UPPER although capital letters have
        // lower codes.
        EXPECT_EQ(Names(list), (QStringList{"plan.vkt", "UPPER.VKT"})) << filter;
    }
    ASSERT_TRUE(list.Fill(Q(m_folder), "*.*"));
    EXPECT_EQ(Names(list), (QStringList{"a", "notes.txt", "plan.vkt", "UPPER.VKT"}));
    // A failed Fill also empties the list: the four names read just before must not stay.
    EXPECT_FALSE(list.Fill(Q(m_folder / "gone"), "*.*"));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(GraphicListTest, AFolderWithoutSubfoldersRefusesToOpenUntilOneAppears) {
    ShellFolderTree tree(nullptr);
    tree.FillRoots();
    ASSERT_TRUE(tree.SelectTreePath(Q(m_folder / "a/empty")));
    QTreeWidgetItem* empty = tree.currentItem();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ShellFolderTree::FolderOf(empty), Q(m_folder / "a/empty"));
    // The level is read when it is opened. It has no subfolders, so the item must end up closed
    // again and without children.
    tree.expandItem(empty);
    EXPECT_FALSE(empty->isExpanded());
    EXPECT_EQ(empty->childCount(), 0);

    // An empty result is not remembered: the next attempt reads the folder again and finds the new
    // one.
    fs::create_directory(m_folder / "a/empty/new");
    tree.expandItem(empty);
    EXPECT_TRUE(empty->isExpanded());
    ASSERT_EQ(empty->childCount(), 1);
    EXPECT_EQ(empty->child(0)->text(0), QStringLiteral("new"));
}

// Every read of a folder, for the file list or for a level of the tree, shows the wait cursor
// until it is read, also where the folder is gone or holds no subfolder; a level read before is
// not read again.
TEST_F(GraphicListTest, FoldersAreReadUnderTheWaitCursor) {
    model::testing::RecordingViewUpdates views;
    // The sink is a process-wide pointer to a local object, so it has to be taken out again before
    // the test returns.
    model::InstallViewUpdateSink(&views);
    ShellFileList list;
    ShellFolderTree tree(nullptr);
    QTreeWidgetItem* empty = nullptr;
    using Calls = std::vector<model::testing::ViewCall>;
    // One wait and one restore, in this order; a second read in the same step would add another
    // pair.
    const Calls onePair{{"wait"}, {"restore"}};
    struct Step {
        const char* name;
        std::function<void()> run;
        Calls calls;
    };
    // The steps share the tree and the variable empty, so their order matters: the roots must be
    // filled before a path is selected, and the last step needs the item found by the one before
    // it.
    const Step steps[] = {
        {"the file list", [&] { list.Fill(Q(m_folder), "*.*"); }, onePair},
        {"the file list of a folder gone", [&] { list.Fill(Q(m_folder / "gone"), "*.*"); },
         onePair},
        {"the roots of the tree", [&] { tree.FillRoots(); }, onePair},
        {"a folder without subfolders",
         [&] {
             ASSERT_TRUE(tree.SelectTreePath(Q(m_folder / "a/empty")));
             empty = tree.currentItem();
             // Selecting the path reads folders of its own. Their calls are dropped here so that
             // the step counts just the opening of the empty folder.
             views.m_calls.clear();
             tree.expandItem(empty);
         },
         onePair},
        {"a level read before",
         [&] {
             // An ASSERT inside a lambda leaves the lambda and not the test, so the loop goes on
             // and the sink is still removed at the end.
             ASSERT_NE(empty, nullptr);
             // The parent's children are already loaded, so closing and opening it must give no
             // calls.
             tree.collapseItem(empty->parent());
             views.m_calls.clear();
             tree.expandItem(empty->parent());
         },
         {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        views.m_calls.clear();
        step.run();
        EXPECT_EQ(views.m_calls, step.calls);
        EXPECT_TRUE(views.WaitCursorDown());
    }
    model::InstallViewUpdateSink(nullptr);
}

TEST_F(GraphicListTest, SelectTreePathOpensTheTreeDownToANestedFolder) {
    ShellFolderTree tree(nullptr);
    tree.FillRoots();
    QStringList selected;
    QObject::connect(&tree, &ShellFolderTree::FolderSelected,
                     [&](const QString& folder) { selected.append(folder); });
    ASSERT_TRUE(tree.SelectTreePath(Q(m_folder / "a/b/c")));
    EXPECT_EQ(ShellFolderTree::FolderOf(tree.currentItem()), Q(m_folder / "a/b/c"));
    EXPECT_TRUE(tree.currentItem()->parent()->isExpanded());
    // The signal comes once, for the folder asked for, although a and b were opened on the way.
    EXPECT_EQ(selected, QStringList{Q(m_folder / "a/b/c")});
    // Only the folders on the way were read: "a" lists "b" and "empty".
    EXPECT_EQ(tree.currentItem()->parent()->parent()->childCount(), 2);

    // A missing folder and a path to a file are both refused. The earlier selection stays and no
    // further signal is sent.
    EXPECT_FALSE(tree.SelectTreePath(Q(m_folder / "a/missing")));
    EXPECT_FALSE(tree.SelectTreePath(Q(m_folder / "plan.vkt")));
    EXPECT_EQ(ShellFolderTree::FolderOf(tree.currentItem()), Q(m_folder / "a/b/c"));
    EXPECT_EQ(selected.size(), 1);
}

TEST_F(GraphicListTest, TheBrowserShowsTheLargeIconsOfTheFolderAndADoubleClickReturnsThePath) {
    CGraphicListDialog dialog(m_mainWindow.get(), m_folder.string(), GraphicListReadMode);
    dialog.show();
    EXPECT_EQ(dialog.geometry(), m_mainWindow->geometry());
    EXPECT_EQ(dialog.Folder(), m_folder.string());
    CThumbnailGrid& grid = dialog.Grid();
    ASSERT_TRUE(grid.Model().State().enlarged);
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("enlargedView"))->isVisible());

    // Images compare equal only in matching formats, so the grabbed picture is turned into RGB32
    // before the comparison.
    const QImage shown = grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const DialogBaseUnits units = grid.Model().Units();
    platform::RasterDevice icon(LargeBoxWidth, LargeBoxHeight, platform::Black);
    ASSERT_EQ(
        DrawDrawingFileLargeIcon(icon, m_folder / "plan.vkt", 0, 0, LargeBoxWidth, LargeBoxHeight),
        IconDrawn);
    // The first cell starts one horizontal unit in and half a vertical unit down, the same place
    // the model gives cellX and cellY.
    EXPECT_EQ(shown.copy(units.x, units.y / 2, LargeBoxWidth, LargeBoxHeight), ImageOfRaster(icon));

    // The point is 10 pixels into the first cell and half a vertical unit below its top. The first
    // cell holds plan.vkt, which sorts before UPPER.VKT.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(units.x + 10, units.y));
    EXPECT_EQ(grid.SelectedIndex(), 0);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(units.x + 10, units.y));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(grid.GetSelectedPath(), (m_folder / "plan.vkt").string());
}

TEST_F(GraphicListTest, ArrowKeysAndTheWheelWorkOnTheGrid) {
    // 42 drawings need more rows than the grid shows, so there is something to scroll. By name
    // copy0.vkt is now the first of them.
    for (int i = 0; i < 40; ++i) {
        fs::copy_file(m_folder / "plan.vkt", m_folder / ("copy" + std::to_string(i) + ".vkt"));
    }
    CGraphicListDialog dialog(m_mainWindow.get(), m_folder.string(), GraphicListReadMode);
    dialog.show();
    CThumbnailGrid& grid = dialog.Grid();
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.SelectedIndex(), 0);
    EXPECT_EQ(grid.GetSelectedPath(), (m_folder / "copy0.vkt").string());
    ASSERT_GT(grid.Model().State().maxTopRow, 0);
    // An angle of -120 is one notch towards the user, which the model turns into one row down.
    QWheelEvent wheel(QPointF(10, 10), grid.mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &wheel);
    EXPECT_EQ(grid.Model().State().topRow, 1);
    // Model and scroll bar follow each other: the wheel moved the bar, and setting the bar moves
    // the top row back.
    EXPECT_EQ(grid.verticalScrollBar()->value(), 1);
    grid.verticalScrollBar()->setValue(0);
    EXPECT_EQ(grid.Model().State().topRow, 0);
}

TEST_F(GraphicListTest, CancelHandsBackTheFolderLastShown) {
    std::string chosen = "unchanged";
    std::string folder = m_folder.string();
    // BrowseGraphicList does not return until its dialog is closed, so the steps inside it are
    // posted first and run in the dialog's own event loop.
    QTimer::singleShot(0, [this] {
        auto* dialog = qobject_cast<CGraphicListDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->Tree().SelectTreePath(Q(m_folder / "a/b")));
        dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    });
    EXPECT_EQ(BrowseGraphicList(m_mainWindow.get(), chosen, folder, GraphicListReadMode),
              QDialog::Rejected);
    // Cancel leaves the chosen path alone but still writes the folder, so the next call can start
    // where the user was.
    EXPECT_EQ(chosen, "unchanged");
    EXPECT_EQ(folder, (m_folder / "a/b").string());

    // A folder that cannot be reached leaves the tree unselected and the grid empty.
    folder = (m_folder / "gone").string();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CGraphicListDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Tree().currentItem(), nullptr);
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    EXPECT_EQ(BrowseGraphicList(m_mainWindow.get(), chosen, folder, GraphicListReadMode),
              QDialog::Accepted);
    // OK with nothing selected overwrites the earlier text with an empty path, so Accepted alone
    // does not mean that a file was chosen.
    EXPECT_EQ(chosen, "");
    EXPECT_EQ(folder, (m_folder / "gone").string());
}

TEST_F(GraphicListTest, TheSplitterStopsAtItsLimits) {
    CGraphicListDialog dialog(m_mainWindow.get(), m_folder.string(), GraphicListReadMode);
    dialog.show();
    const int bar = dialog.SplitterWidth();
    // The buttons take the rightmost 11 units of the dialog; tree, bar and grid share what is left
    // of them.
    const int buttonColumn = dialog.width() - 11 * BaseUnitsOf(dialog).x;
    struct Case {
        int releaseX;
        int treeWidth;
    };
    // The bar's left edge is the release point less bar / 2, held between 50 and buttonColumn -
    // 50, and the tree is that edge + 1 - bar / 2 wide. With a bar of 5 a release at 300 gives 300
    // - 2 + 1 - 2 = 297 and one at 0 gives 50 + 1 - 2 = 49. Both halves round down, so they cannot
    // be joined into one bar.
    const Case cases[] = {
        {0, 51 - bar / 2},
        {dialog.width() - 1, buttonColumn - 50 + 1 - bar / 2},
        {300, 300 - bar / 2 + 1 - bar / 2},
    };
    for (const Case& c : cases) {
        // The event goes to the dialog itself, so a press at 200 starts a drag even after the
        // first case has left the bar near 50.
        SendMouse(dialog, QEvent::MouseButtonPress, 200, 100);
        EXPECT_TRUE(dialog.SplitterBar()->isVisible());
        SendMouse(dialog, QEvent::MouseMove, c.releaseX, 100);
        SendMouse(dialog, QEvent::MouseButtonRelease, c.releaseX, 100);
        EXPECT_FALSE(dialog.SplitterBar()->isVisible());
        EXPECT_EQ(dialog.Tree().width(), c.treeWidth) << c.releaseX;
        EXPECT_EQ(dialog.Grid().x(), c.treeWidth + bar);
        // The grid takes all the room between the bar and the buttons, so tree and grid leave no
        // gap and do not overlap.
        EXPECT_EQ(dialog.Grid().x() + dialog.Grid().width(), buttonColumn);
    }
    // A press in the button column starts no drag.
    SendMouse(dialog, QEvent::MouseButtonPress, buttonColumn + 5, 100);
    EXPECT_FALSE(dialog.SplitterBar()->isVisible());

    // Shrinking the dialog keeps the tree inside the same limits.
    dialog.resize(300, 400);
    EXPECT_LE(dialog.Tree().width(), 300 - 10 * BaseUnitsOf(dialog).x - 50);
    EXPECT_GE(dialog.Tree().width(), 50);
}

TEST_F(GraphicListTest, TheMemoButtonIgnoresFilesWithoutMemo) {
    // Set before the dialog is made, so that its list takes in notes.txt as well.
    FileTypeExtensionBuffer() = "*.*";
    CGraphicListDialog dialog(m_mainWindow.get(), m_folder.string(), GraphicListReadMode);
    dialog.show();
    auto* memo = dialog.findChild<QPushButton*>(QStringLiteral("memoButton"));
    memo->click(); // nothing selected
    EXPECT_EQ(CurrentReadFilePanel(), nullptr);
    // The button goes by the selection text, so writing that is enough and no click on a cell is
    // needed.
    dialog.Grid().Model().State().selectionText = (m_folder / "notes.txt").string();
    memo->click();
    EXPECT_EQ(CurrentReadFilePanel(), nullptr);
    dialog.Grid().Model().State().selectionText = (m_folder / "plan.vkt").string();
    memo->click();
    ReadFilePanel* panel = CurrentReadFilePanel();
    ASSERT_NE(panel, nullptr);
    // The folder holds no MKT file for the drawing, and the panel opens all the same.
    EXPECT_EQ(panel->Content().path, m_folder / "plan.vkt");
    // The current panel is known outside this dialog, so it is closed before the test ends.
    panel->close();
}

TEST_F(GraphicListTest, TheSymbolGridSelectsSlotsAndKeepsTheLibraryAsItsText) {
    // Two symbols, each a name and an icon of zero bytes.
    const fs::path library = m_folder / "parts.sbl";
    // An entry is a name field followed by 2200 bytes of icon. The entries stand one after the
    // other behind the index, so slot 1 starts at SymbolIndexBytes + entryBytes.
    const size_t entryBytes = SymbolNameFieldBytes + 2200;
    std::vector<uint8_t> bytes(SymbolIndexBytes + 2 * entryBytes, 0);
    const char* names[] = {"BOLT", "NUT"};
    for (size_t slot = 0; slot < 2; ++slot) {
        const size_t offset = SymbolIndexBytes + slot * entryBytes;
        // The index holds the offset of each entry from the start of the file, low byte first, at
        // slot * SymbolSlotBytes. Slots left at zero are empty, so the library has two symbols.
        platform::StoreLe32(bytes.data() + slot * SymbolSlotBytes, static_cast<uint32_t>(offset));
        const auto field = SymbolNameField(names[slot]);
        std::copy(field.begin(), field.end(), bytes.begin() + static_cast<long>(offset));
    }
    // The stream is a temporary and closes at the end of the statement, so the bytes are in the
    // file before the grid reads it.
    std::ofstream(library, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    QDialog dialog;
    dialog.resize(400, 300);
    // The dialog owns the grid as its child and deletes it.
    auto* grid = new CSymbolIconGrid(&dialog);
    grid->setGeometry(0, 0, 400, 300);
    dialog.show();
    // The second argument is the slot selected from the start.
    grid->SetLibrary(library.string(), 1);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    QTest::keyClick(grid, Qt::Key_Right); // past the last symbol
    EXPECT_EQ(grid->SelectedIndex(), 1);
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(grid->SelectedIndex(), 0);
    EXPECT_EQ(grid->SelectionText(), library.string());

    const DialogBaseUnits units = grid->Model().Units();
    // 5 pixels into the second column, past the left margin and one whole cell.
    const QPoint second(units.x + grid->Model().State().cellWidth + 5, units.y);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    // The text names the library whichever slot is selected, so a caller needs SelectedIndex() as
    // well to know the symbol.
    EXPECT_EQ(grid->SelectionText(), library.string());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second);
    // The grid accepts the dialog it sits in, here a plain QDialog with no code of its own.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(grid->SelectedIndex(), 1);
}

} // namespace
} // namespace files
