// Every reader of the open road, run out of memory at one allocation after another: the open
// ends with the memory message or opens the drawing whole, the program goes on, and the same
// file opens afterwards as it always does.

#include <gtest/gtest.h>

#include <string>

#include "engine/files/drawing_file.h"
#include "engine/settings/dialog_texts.h"
#include "exchange/gerber/nkl_import.h"
#include "tests/shell/failing_allocator.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/support/test_paths.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using documents_testing::ShellDocumentsFixture;

class OpenOutOfMemoryTest : public ShellDocumentsFixture,
                            public testing::WithParamInterface<const char*> {};

TEST_P(OpenOutOfMemoryTest, EachFailedAllocationEndsTheOpenWithTheMemoryMessage) {
    const fs::path path = fs::path(test_support::TestDataFolder()) / GetParam();
    const std::string memoryText(
        settings::DialogText(settings::ErrorCodeTextId(files::NoMemoryError)));
    int failures = 0;
    // Doubling steps reach the allocations of every phase: the plan, the read, the conversion.
    for (int64_t count = 0;; count = count * 2 + 1) {
        SCOPED_TRACE(count);
        test_support::FailAllocationAfter(count);
        OpenResult result = OpenDocument(path, m_fonts, {});
        const bool failed = test_support::EndAllocationFailure();
        if (!failed) {
            EXPECT_NE(result.document, nullptr) << OpenResultMessage(result);
            break;
        }
        ++failures;
        if (result.document == nullptr) {
            EXPECT_EQ(result.messageDetail.rfind(memoryText, 0), 0U) << OpenResultMessage(result);
        }
    }
    EXPECT_GE(failures, 3);
    OpenResult again = OpenDocument(path, m_fonts, {});
    ASSERT_NE(again.document, nullptr) << OpenResultMessage(again);
    model::LoadStateFromDocument(&m_document);
}

INSTANTIATE_TEST_SUITE_P(Readers, OpenOutOfMemoryTest,
                         testing::Values("exchange/dwg/example_2000.dwg",
                                         "exchange/dwg/example_2000.dxf",
                                         "exchange/dxf12/r12_sample.dxf",
                                         "engine/files/sample_drawing.vkt"));

// The plotter import's reader, which has no size bound of its own: a failed allocation at any
// point of its read ends it with its memory code.
TEST(PlotterReadOutOfMemoryTest, EachFailedAllocationEndsTheReadWithTheMemoryCode) {
    const std::string path = test_support::TestDataFolder() + "/exchange/gerber/squares.plt";
    int failures = 0;
    for (int64_t count = 0;; count = count * 2 + 1) {
        SCOPED_TRACE(count);
        std::vector<model::ElementRecord> lines;
        test_support::FailAllocationAfter(count);
        const int16_t result = exchange::ImportNklFile(path, lines);
        if (!test_support::EndAllocationFailure()) {
            EXPECT_EQ(result, exchange::NklImportDone);
            EXPECT_FALSE(lines.empty());
            break;
        }
        ++failures;
        EXPECT_EQ(result, exchange::NklImportNoMemory);
    }
    EXPECT_GE(failures, 3);
}

} // namespace
} // namespace shell
