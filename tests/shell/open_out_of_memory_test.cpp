// Every reader of the open road, run out of memory at one allocation after another: the open
// ends with the memory message or opens the drawing whole, the program goes on, and the same
// file opens afterwards as it always does.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/files/drawing_file.h"
#include "engine/settings/dialog_texts.h"
#include "exchange/gerber/nkl_import.h"
#include "tests/shell/failing_allocator.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/run_program.h"
#include "tests/support/test_paths.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using documents_testing::ElementsOf;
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
                                         "engine/files/sample_drawing.vkt",
                                         "print/pdf_import/page.pdf"));

class PdfPageOverTheMemoryTest : public ShellDocumentsFixture {
protected:
    void SetUp() override {
        ShellDocumentsFixture::SetUp();
        const test_support::ProgramRun made = test_support::RunProgram(
            {"/usr/bin/python3", PdfFolder() + "/make_dense_pages.py", m_folder.string()});
        ASSERT_EQ(made.status, 0) << made.out;
    }

    static std::string PdfFolder() { return test_support::TestDataFolder() + "/print/pdf_import"; }

    // Opens the page with the failure armed: the open ends with the memory message, not a
    // disk's, and the drawing that was open keeps its elements; without the failure (once disarm
    // has run) a page opens again.
    template <typename Arm, typename Disarm>
    void ExpectTheMemoryMessage(const std::string& page, Arm arm, Disarm disarm) {
        std::unique_ptr<Document> open = ModifiedDocument(3);
        const std::vector<model::ElementRecord> before = ElementsOf(*open);
        const int32_t records = RecordCount(*open);
        model::LoadStateFromDocument(open.get());
        const std::string memoryText(
            settings::DialogText(settings::ErrorCodeTextId(files::NoMemoryError)));

        arm();
        OpenResult result = OpenDocument(m_folder / page, m_fonts, {});
        disarm();
        EXPECT_EQ(result.document, nullptr);
        EXPECT_EQ(result.messageDetail.rfind(memoryText, 0), 0U) << OpenResultMessage(result);
        EXPECT_EQ(RecordCount(*open), records);
        const std::vector<model::ElementRecord> after = ElementsOf(*open);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].line.y2, before[i].line.y2) << i;
        }

        OpenResult again = OpenDocument(PdfFolder() + "/page.pdf", m_fonts, {});
        EXPECT_NE(again.document, nullptr) << OpenResultMessage(again);
        model::LoadStateFromDocument(&m_document);
    }
};

void ExpectAnAllocationFailed() {
    EXPECT_TRUE(test_support::EndAllocationFailure());
}

// A dense page (1,000 round pads, 160,000 lines) read under a limit of memory that it exceeds.
TEST_F(PdfPageOverTheMemoryTest, EndsWithTheMemoryMessageAndTheDrawingAsItWas) {
    ExpectTheMemoryMessage(
        "round_pads.pdf", [] { test_support::LimitAllocations(16 * 1024 * 1024); },
        ExpectAnAllocationFailed);
}

// A page of 400,000 strokes read whole, whose placing into the new drawing needs more element
// pages than the drawings keep at hand and finds no memory for them: the element pages, alone
// taken in blocks aligned to megabytes, fail.
TEST_F(PdfPageOverTheMemoryTest, PlacedPastTheMemoryEndsWithTheMemoryMessage) {
    ExpectTheMemoryMessage(
        "wide_hatch.pdf", [] { test_support::FailAlignedAllocations(std::size_t{1} << 20); },
        ExpectAnAllocationFailed);
}

// The dense page read where the address space may grow by 96 MB, which cannot hold its 160,000
// lines: it is refused before anything is made, with the memory message, not the
// message of a page too dear for its file, and the drawing that was open keeps its elements. In
// a child process, for the limit is the whole process's.
TEST_F(PdfPageOverTheMemoryTest, UnderAnAddressSpaceTooSmallForThePageEndsWithTheMemoryMessage) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::optional<test_support::AddressSpaceLimit> limit;
        ExpectTheMemoryMessage(
            "round_pads.pdf",
            [&] {
                limit.emplace(uint64_t{96} << 20);
                EXPECT_TRUE(limit->Set());
            },
            [&] { limit.reset(); });
        _exit(HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The address space the optimised program held at most opening gerbv's print of the two copper
// layers of its example board ekf2 (955,860 lines), as the page cost benchmark measures it
// (peak_AS_MB). The sanitizers' allocator of this build reserves its heap as it starts, so that
// the address space the kernel counts grows here by less than the page takes there.
constexpr uint64_t TwoLayerPrintPeakAddressSpace = uint64_t{797} << 20;

// The print opens in a process whose address space may grow by a quarter more than the print's
// peak: under the process's own limit the page is counted at what it takes with its margin, with
// no reserve and not at twice that. In a child process, for the limit is the whole process's.
TEST_F(PdfPageOverTheMemoryTest, ARealPrintOpensUnderAQuarterMoreAddressSpaceThanItsPeak) {
    const fs::path examples = "/usr/share/doc/gerbv/examples/ekf2";
    if (!fs::exists("/usr/bin/gerbv") || !fs::exists(examples / "l0.grb") ||
        !fs::exists(examples / "l1.grb")) {
        GTEST_SKIP() << "gerbv or its example board is not installed";
    }
    const fs::path print = m_folder / "ekf2_two_layers.pdf";
    const test_support::ProgramRun printed = test_support::RunProgram(
        {"/usr/bin/gerbv", "-x", "pdf", "-D", "72", "-B", "0", "-o", print.string(),
         (examples / "l0.grb").string(), (examples / "l1.grb").string()});
    ASSERT_EQ(printed.status, 0) << printed.out;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const test_support::AddressSpaceLimit limit(TwoLayerPrintPeakAddressSpace +
                                                    TwoLayerPrintPeakAddressSpace / 4);
        const OpenResult result = OpenDocument(print, m_fonts, {});
        EXPECT_TRUE(limit.Set());
        EXPECT_NE(result.document, nullptr) << OpenResultMessage(result);
        _exit(HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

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
