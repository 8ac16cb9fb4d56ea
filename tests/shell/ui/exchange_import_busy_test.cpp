// A DXF import under the file-read busy dialog: the dialog's Cancel, pressed while the file is
// being read, ends the import with -2 and leaves the drawing as it was.

#include "exchange/bridge/exchange_bridge.h"
#include "shell/ui/busy_dialog.h"
#include "exchange/dwg/database/dwg_database.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <memory>

#include "tests/exchange/dxf12/dxf_import_test_support.h"
#include "tests/shell/ui/dialog_test_application.h"
#include "tests/support/test_paths.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace shell {
namespace {

// A sample R2000 drawing with many more lines in its ENTITIES section, large enough for the read
// to ask the dialog many times.
std::string LargeDxf() {
    std::ifstream sample(test_support::TestDataFolder() + "/exchange/dwg/example_2000.dxf",
                         std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
    const std::string mark = "\r\nENTITIES\r\n";
    const size_t at = text.find(mark);
    if (at == std::string::npos) {
        return {};
    }
    std::string lines;
    for (int i = 0; i < 20000; ++i) {
        const std::string x = std::to_string(i % 400);
        lines += "  0\r\nLINE\r\n  5\r\nF" + std::to_string(100000 + i) +
                 "\r\n  8\r\n0\r\n 10\r\n" + x + "\r\n 20\r\n0\r\n 11\r\n" + x +
                 "\r\n 21\r\n10\r\n";
    }
    text.insert(at + mark.size(), lines);
    return text;
}

class ExchangeImportBusyTest : public exchange::testing::DxfImportTest {
protected:
    void SetUp() override {
        testing::Qt();
        DxfImportTest::SetUp();
        m_mainWindow = std::make_unique<QWidget>();
        m_mainWindow->show();
    }

    exchange::testing::TemporaryFolder m_files;
    std::unique_ptr<QWidget> m_mainWindow;
};

TEST_F(ExchangeImportBusyTest, CancelDuringTheReadEndsTheImportWithTheDrawingUnchanged) {
    const std::string text = LargeDxf();
    ASSERT_FALSE(text.empty());
    const std::string path = m_files.Write("large.dxf", text);
    const int32_t before = List().recordCount;
    {
        dwg::CDwgDatabase database;
        ASSERT_EQ(database.LoadDxf(path), 0) << database.errorText;
    }
    QtBusyDialogs busy(m_mainWindow.get());
    busy.ShowFileReadBusyDialog();
    QTimer::singleShot(0, &testing::Qt(), [&] {
        ASSERT_NE(busy.Window(), nullptr);
        static_cast<QAbstractButton*>(busy.Window()->CancelButton())->click();
    });
    exchange::ImportRequest request;
    request.progress = {&busy, &m_document};
    request.path = path;
    request.typeId = exchange::FileTypeDxfImport;
    EXPECT_EQ(exchange::ImportExchangeFile(request), exchange::ExchangeCancelled);
    EXPECT_EQ(busy.EndBusyDialog(), 1);
    EXPECT_EQ(List().recordCount, before);
}

} // namespace
} // namespace shell
