/*
 * Saves small drawings through CPdfDocument into scratch folders and checks the bytes, return
 * codes and files left on disk. The fixture tests pick objects out of the saved text by number, so
 * they depend on the order in which the writer numbers them. The failure tests cut a save short
 * and check what stays on disk. Those that drive the writer step by step show its order: create
 * the file, open, fill and close both page files, end the page, write pages, images and trailer,
 * then commit or abort. The work file tests cover naming and clean-up.
 */
#include "print/pdf_document.h"

#include "tests/print/pdf_test_support.h"
#include "tests/support/comma_locale.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

using print::CPdfDocument;
using namespace print_test;

namespace {

const std::string GoldenPath = (test_support::TestDataFolder() + "/print/one_page.pdf");

// The text of object n, from its "n 0 obj" line to its "endobj".
std::string ObjectText(const std::string& pdf, int number) {
    // The leading line feed keeps a search for object 1 from matching inside "11 0 obj"; the begin
    // + 1 below drops it from the result again.
    std::string head = "\n" + std::to_string(number) + " 0 obj\n";
    size_t begin = pdf.find(head);
    if (begin == std::string::npos) {
        return {};
    }
    size_t end = pdf.find("endobj", begin);
    return pdf.substr(begin + 1, end - begin - 1);
}

int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    // Moving on by one character rather than by the length of part means overlapping matches count
    // too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Every cross-reference entry points at its object's line, and startxref at the table.
void ExpectConsistentCrossReference(const std::string& pdf) {
    // Searches from the end, because the pointer to the table stands in the file's last lines. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    size_t start = pdf.rfind("startxref\n");
    ASSERT_NE(start, std::string::npos);
    size_t table = std::stoul(pdf.substr(start + 10));
    ASSERT_EQ(pdf.compare(table, 5, "xref\n"), 0);
    // After "xref\n" comes the line "0 14" in a file of 13 objects. Skipping the "0 " reads 14,
    // which counts the free entry 0 as well, and the next line feed leads to that entry.
    size_t at = table + 5;
    int count = std::stoi(pdf.substr(at + 2));
    at = pdf.find('\n', at) + 1;
    ASSERT_EQ(pdf.substr(at, 20), "0000000000 65535 f \n");
    for (int number = 1; number < count; ++number) {
        // Entries are exactly 20 bytes, ten digits of offset and then ten of generation, letter
        // and line end, so object 3 stands 60 bytes after entry 0.
        std::string entry = pdf.substr(at + 20 * static_cast<size_t>(number), 20);
        ASSERT_EQ(entry.substr(10), " 00000 n \n") << "object " << number;
        size_t offset = std::stoul(entry.substr(0, 10));
        std::string head = std::to_string(number) + " 0 obj\n";
        EXPECT_EQ(pdf.compare(offset, head.size(), head), 0) << "object " << number;
    }
    EXPECT_NE(pdf.find(" /Size " + std::to_string(count) + "\n"), std::string::npos);
}

// The stream data of object n, decoded with RunLengthDecode.
std::vector<uint8_t> DecodedImage(const std::string& pdf, int number) {
    std::string object = ObjectText(pdf, number);
    size_t data = object.find("stream\n") + 7;
    std::vector<uint8_t> out;
    while (data < object.size()) {
        uint8_t length = static_cast<uint8_t>(object[data++]);
        // A length byte of 128 ends the data. Below it, length + 1 bytes are copied, so 2 copies
        // three; above it, the next byte is repeated 257 - length times, so 254 gives three
        // copies.
        if (length == 128) {
            break;
        }
        if (length < 128) {
            out.insert(out.end(), object.begin() + static_cast<long>(data),
                       object.begin() + static_cast<long>(data + length + 1));
            data += length + 1u;
        } else {
            out.insert(out.end(), static_cast<size_t>(257 - length),
                       static_cast<uint8_t>(object[data++]));
        }
    }
    return out;
}

void ExpectSameAsGolden(const std::string& actual) {
    // With the variable set, even to an empty value, the golden file is overwritten before it is
    // read back, so the comparison then holds by itself. Look at the changed file before keeping
    // it.
    if (std::getenv("CORVEX_UPDATE_GOLDEN") != nullptr) {
        WriteWholeFile(GoldenPath, actual);
    }
    std::string golden = ReadWholeFile(GoldenPath);
    ASSERT_FALSE(golden.empty()) << "missing golden file " << GoldenPath;
    EXPECT_EQ(DescribeDifference(golden, actual), "");
}

class PdfDocument : public testing::Test {
protected:
    void SetUp() override { SetUpSampleDocument(m_document, m_folder.Path()); }

    // Uses EXPECT throughout, since an ASSERT cannot return from a function that gives back a
    // value. A failed save therefore still reaches the callers as whatever text could be read.
    std::string SaveSample(int pages = 1) {
        std::vector<PageDrawer> drawers(static_cast<size_t>(pages), DrawSamplePage);
        EXPECT_EQ(SaveDocument(m_document, drawers, m_bitmaps), 0);
        ExpectQpdfAccepts(m_document.m_path, m_tools.Path());
        return ReadWholeFile(m_document.m_path);
    }

    // Declared before the document, so it is destroyed after it and the document can still clean
    // up inside an existing folder.
    ScratchFolder m_folder;
    // Kept apart from m_folder so that nothing the qpdf check writes shows up when a test lists
    // the output folder.
    ScratchFolder m_tools;
    CPdfDocument m_document;
    TestBitmaps m_bitmaps = SampleBitmaps();
};

} // namespace

TEST_F(PdfDocument, OnePageMatchesGoldenFile) {
    ExpectSameAsGolden(SaveSample());
}

TEST_F(PdfDocument, WritesTheSameBytesUnderADecimalCommaLocale) {
    test_support::ScopedCommaLocale comma;
    // If the locale could not be set, the comparison below would pass without testing anything, so
    // the test stops here.
    ASSERT_TRUE(comma.Active());
    ExpectSameAsGolden(SaveSample());
}

TEST_F(PdfDocument, NumbersObjectsAsTheyBecomeKnownAndDropsEmptyPages) {
    // The sizes are in millimetres: 210 / 25.4 * 72 is 595.28 and 297 / 25.4 * 72 is 841.89. The
    // MediaBox check below expects 595 and 841, so points are cut off, not rounded.
    m_document.m_paperWidth = 210.0;
    m_document.m_paperHeight = 297.0;
    auto withoutResources = [](CPdfDocument& document) { document.WriteContentLine("0 G"); };
    auto empty = [](CPdfDocument&) {};
    ASSERT_EQ(SaveDocument(m_document, {DrawSamplePage, empty, withoutResources, DrawSamplePage},
                           m_bitmaps),
              0);
    ExpectQpdfAccepts(m_document.m_path, m_tools.Path());
    std::string pdf = ReadWholeFile(m_document.m_path);

    // Image 1 and its length 2; page 3 with contents 4 and resources 5; the empty tile none;
    // page 6 with contents 7 only; page 8, 9, 10; tree 11, catalog 12, information 13.
    EXPECT_NE(ObjectText(pdf, 3).find(" /Resources 5 0 R\n /Contents 4 0 R"), std::string::npos);
    EXPECT_EQ(ObjectText(pdf, 6).find("/Resources"), std::string::npos);
    EXPECT_NE(ObjectText(pdf, 6).find(" /Contents 7 0 R"), std::string::npos);
    EXPECT_NE(ObjectText(pdf, 10).find("/XObject << /Im1 1 0 R >>"), std::string::npos);
    EXPECT_NE(ObjectText(pdf, 11).find(" /Kids [ 3 0 R 6 0 R 8 0 R ]\n /Count 3\n"),
              std::string::npos);
    EXPECT_NE(ObjectText(pdf, 12).find(" /Pages 11 0 R"), std::string::npos);
    // The size is one more than the highest object number, 13, because the table also holds entry
    // 0.
    EXPECT_NE(pdf.find(" /Root 12 0 R\n /Info 13 0 R\n /Size 14\n"), std::string::npos);
    // The first and last pages both draw the bitmap, but share a single image object.
    EXPECT_EQ(CountOf(pdf, "/Subtype /Image"), 1);
    EXPECT_EQ(CountOf(pdf, " /MediaBox [ 0 0 595 841 ]\n"), 4);
    ExpectConsistentCrossReference(pdf);
}

TEST_F(PdfDocument, ContentStreamLengthLeavesOutTheLastLineFeed) {
    std::string pdf = SaveSample();
    std::string contents = ObjectText(pdf, 4);
    size_t data = contents.find("stream\n") + 7;
    size_t end = contents.find("endstream");
    // The data run from after "stream\n" to "endstream", and the line feed before that word is not
    // counted. With data at 100 and the word at 151 the length is 50.
    EXPECT_NE(contents.find(" /Length " + std::to_string(end - data - 1) + "\n"),
              std::string::npos);
    EXPECT_EQ(contents.substr(end - 3, 3), "\nQ\n");
}

TEST_F(PdfDocument, ImageSamplesAreRgbOrTheAverageGrey) {
    std::string colour = SaveSample();
    EXPECT_NE(ObjectText(colour, 1).find(" /ColorSpace /DeviceRGB\n"), std::string::npos);
    // Four pixels of three bytes each: red, cyan, 1E3C5A and white. The grey values below are
    // their channel averages: 255 / 3 = 85, 510 / 3 = 170, (30 + 60 + 90) / 3 = 60 and 765 / 3 =
    // 255.
    EXPECT_EQ(DecodedImage(colour, 1), (std::vector<uint8_t>{0xFF, 0, 0, 0, 0xFF, 0xFF, 0x1E, 0x3C,
                                                             0x5A, 0xFF, 0xFF, 0xFF}));

    CPdfDocument grey;
    ScratchFolder greyFolder;
    SetUpSampleDocument(grey, greyFolder.Path());
    grey.m_monochrome = 1;
    ASSERT_EQ(SaveDocument(grey, {DrawSamplePage}, m_bitmaps), 0);
    ExpectQpdfAccepts(grey.m_path, m_tools.Path());
    std::string pdf = ReadWholeFile(grey.m_path);
    EXPECT_NE(ObjectText(pdf, 1).find(" /ColorSpace /DeviceGray\n"), std::string::npos);
    EXPECT_EQ(DecodedImage(pdf, 1), (std::vector<uint8_t>{85, 170, 60, 255}));
}

TEST_F(PdfDocument, ImageLengthObjectHoldsTheStreamLength) {
    std::string pdf = SaveSample();
    std::string image = ObjectText(pdf, 1);
    size_t data = image.find("stream\n") + 7;
    size_t end = image.find("endstream");
    // The length is a reference to the object after the image, whose text is compared whole.
    // Unlike in the content stream, no line feed is taken off: the count runs right up to
    // "endstream".
    EXPECT_NE(image.find(" /Length 2 0 R\n"), std::string::npos);
    EXPECT_EQ(ObjectText(pdf, 2), "2 0 obj\n " + std::to_string(end - data) + "\n");
}

TEST_F(PdfDocument, PageResourcesNameEachFontAndImageOnce) {
    ASSERT_EQ(m_document.CreatePdfFile(), 0);
    ASSERT_EQ(m_document.OpenPageResourceFile(), 0);
    // Font 3 comes twice but must be listed once, in the place of its first use. The same number
    // serves as the resource name and as the object reference, as in /F3 3 0 R.
    for (int32_t font : {3, 7, 3}) {
        m_document.UsePageFont(font);
    }
    m_document.UsePageImage(5);
    m_document.UsePageImage(5);
    EXPECT_EQ(m_document.GetPageFontCount(), 2);
    EXPECT_EQ(m_document.GetPageImageCount(), 1);
    ASSERT_EQ(m_document.WritePageResourceDict(), 0);
    m_document.ClearPageResources();
    EXPECT_EQ(m_document.GetPageFontCount(), 0);
    // Closed before the file is read back, so that the text written so far is in it.
    m_document.ClosePageResourceFile();

    std::vector<std::string> workFiles = ListFolder(m_document.m_dataFolder);
    // Only the resource file is there: no content file was opened, and the PDF begun by
    // CreatePdfFile does not live in the data folder.
    ASSERT_EQ(workFiles.size(), 1u);
    EXPECT_EQ(ReadWholeFile(m_document.m_dataFolder + "/" + workFiles[0]),
              "/Font << /F3 3 0 R /F7 7 0 R >>\n/XObject << /Im5 5 0 R >>\n");
}

TEST_F(PdfDocument, SuccessfulSaveLeavesOnlyTheOutputFile) {
    // An older file at the output path must give way to the new one; the check of the first ten
    // bytes shows that it did.
    WriteWholeFile(m_document.m_path, "the user's older file");
    SaveSample(3);
    EXPECT_EQ(ListFolder(m_folder.Path()), (std::vector<std::string>{"data", "drawing.pdf"}));
    EXPECT_TRUE(ListFolder(m_document.m_dataFolder).empty());
    EXPECT_EQ(ReadWholeFile(m_document.m_path).substr(0, 10), "%PDF-1.2\n\n");
}

TEST_F(PdfDocument, InformationHoldsOnlyTodaysDate) {
    // Without a set date the writer has to take the current local day. The golden file comparison
    // needs the opposite, a date that stays the same from run to run.
    m_document.m_creationDate.reset();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char expected[64];
    std::strftime(expected, sizeof expected, "<<\n /CreationDate (D:%Y%m%d)\n>>\n", &local);
    std::string pdf = SaveSample();
    // In a one-page sample the information is object 8: image 1, its length 2, page 3, contents 4,
    // resources 5, tree 6, catalog 7.
    EXPECT_NE(ObjectText(pdf, 8).find(expected), std::string::npos) << ObjectText(pdf, 8);
}

TEST_F(PdfDocument, DocumentWithoutPagesHasAnEmptyPageTree) {
    ASSERT_EQ(SaveDocument(m_document, {[](CPdfDocument&) {}}, m_bitmaps), 0);
    ExpectQpdfAccepts(m_document.m_path, m_tools.Path());
    std::string pdf = ReadWholeFile(m_document.m_path);
    // The drawer registers no image and its page is dropped, so the page tree is the first object
    // to take a number.
    EXPECT_NE(ObjectText(pdf, 1).find(" /Kids [ ]\n /Count 0\n"), std::string::npos);
    ExpectConsistentCrossReference(pdf);
}

TEST_F(PdfDocument, ErrorIsStickyAndWritesNeedTheirFile) {
    // No content file is open yet, so the line fails and sets the error, which stays at -1 even
    // though WritePdfLine succeeds afterwards.
    EXPECT_EQ(m_document.WriteContentLine("0 G"), -1);
    EXPECT_EQ(m_document.Error(), -1);
    EXPECT_EQ(m_document.RecordObjectOffset(1), -1);
    ASSERT_EQ(m_document.CreatePdfFile(), 0);
    EXPECT_EQ(m_document.WritePdfLine("%comment"), 0);
    EXPECT_EQ(m_document.Error(), -1);
    EXPECT_EQ(m_document.NextObjectNumber(), 1);
    EXPECT_EQ(m_document.NextObjectNumber(), 2);
    // The header takes 10 bytes and "%comment" with its line feed 9, so the next object starts at
    // 19. Object 1 has a number but no recorded offset and reads as 0.
    EXPECT_EQ(m_document.RecordObjectOffset(2), 19);
    EXPECT_EQ(m_document.GetObjectOffset(2), 19);
    EXPECT_EQ(m_document.GetObjectOffset(1), 0);
}

namespace {

const std::string UsersFile = "the user's older file";
constexpr print::BitmapHandle NoiseBitmap = 8;

// Bitmaps with one image larger than the file buffers, so that writes fail inside streams too.
TestBitmaps BitmapsWithNoise() {
    TestBitmaps bitmaps = SampleBitmaps();
    std::vector<uint32_t> noise(160 * 160);
    // A fixed seed gives the same pixels on each call, so the byte total counted in one save holds
    // for the failing saves too. Neighbouring pixels rarely match, which leaves run-length coding
    // little to shrink in the 76800 bytes of colour.
    uint32_t state = 12345;
    for (uint32_t& pixel : noise) {
        state = state * 1103515245u + 12345u;
        pixel = state >> 8;
    }
    bitmaps.Add(NoiseBitmap, 160, 160, std::move(noise));
    return bitmaps;
}

void DrawPageWithNoise(CPdfDocument& document) {
    int32_t image = document.RegisterPdfImage(NoiseBitmap);
    // Puts the image into the page's resources. Without this the /Im name in the content line
    // below would refer to nothing.
    document.UsePageImage(image);
    document.WriteContentLine("q 50 0 0 50 10 10 cm /Im" + std::to_string(image) + " Do Q");
    DrawSamplePage(document);
}

// The folder after a failed save: the user's file untouched, nothing else, no work files.
void ExpectNothingLeftBehind(const ScratchFolder& folder, const CPdfDocument& document,
                             const std::string& situation) {
    EXPECT_EQ(document.Error(), -1) << situation;
    EXPECT_EQ(ReadWholeFile(document.m_path), UsersFile) << situation;
    // Looks for names outside the known ones, so an unfinished output file under a temporary name
    // would be reported.
    for (const std::string& name : ListFolder(folder.Path())) {
        EXPECT_TRUE(name == "drawing.pdf" || name == "data" || name == "blocker")
            << situation << ": left " << name;
    }
    EXPECT_TRUE(ListFolder(folder.Sub("data")).empty()) << situation;
}

} // namespace

TEST(PdfDocumentFailure, UnwritableFoldersLeaveNothingBehind) {
    struct Case {
        const char* situation;
        bool blockOutput;
    };
    for (const Case& c :
         {Case{"data folder under a file", false}, Case{"output folder under a file", true}}) {
        ScratchFolder folder;
        // A path below a plain file cannot be created whatever rights the user has, so this fails
        // for root too, which a read-only folder would not.
        WriteWholeFile(folder.Sub("blocker"), "a file, not a folder");
        CPdfDocument document;
        SetUpSampleDocument(document, folder.Path());
        if (c.blockOutput) {
            document.m_path = folder.Sub("blocker/drawing.pdf");
        } else {
            document.m_dataFolder = folder.Sub("blocker/data");
        }
        EXPECT_EQ(SaveDocument(document, {DrawSamplePage}, SampleBitmaps()), -1) << c.situation;
        EXPECT_EQ(document.Error(), -1) << c.situation;
        // In the case of the blocked output the data folder is a usable path, yet it must not have
        // been left behind either.
        EXPECT_EQ(ListFolder(folder.Path()), std::vector<std::string>{"blocker"}) << c.situation;
    }
}

TEST(PdfDocumentFailure, WriteErrorAnywhereLeavesTheUsersFileAndNoWorkFiles) {
    int64_t total = 0;
    {
        ScratchFolder folder;
        CountingWriter counter;
        CPdfDocument document(counter);
        SetUpSampleDocument(document, folder.Path());
        ASSERT_EQ(SaveDocument(document, {DrawPageWithNoise, DrawSamplePage}, BitmapsWithNoise()),
                  0);
        ScratchFolder tools;
        ExpectQpdfAccepts(document.m_path, tools.Path());
        total = counter.Total();
    }
    ASSERT_GT(total, 0);
    // Steps through about a hundred budgets: a total of 97000 gives 0, 1000, 2000 up to 96000. The
    // lower bound of 1 keeps the loop moving when the total is below 97. Each budget is less than
    // the total, so each save must run out of bytes.
    for (int64_t budget = 0; budget < total; budget += std::max<int64_t>(1, total / 97)) {
        ScratchFolder folder;
        FailingWriter writer(budget);
        CPdfDocument document(writer);
        SetUpSampleDocument(document, folder.Path());
        // Written past the failing writer, so it costs nothing of the budget.
        WriteWholeFile(document.m_path, UsersFile);
        EXPECT_EQ(SaveDocument(document, {DrawPageWithNoise, DrawSamplePage}, BitmapsWithNoise()),
                  -1)
            << "failing after " << budget << " bytes";
        ExpectNothingLeftBehind(folder, document, "failing after " + std::to_string(budget));
    }
}

TEST(PdfDocumentFailure, VanishedPageFileFailsThePages) {
    ScratchFolder folder;
    CPdfDocument document;
    SetUpSampleDocument(document, folder.Path());
    WriteWholeFile(document.m_path, UsersFile);
    ASSERT_EQ(document.CreatePdfFile(), 0);
    ASSERT_EQ(document.OpenPageResourceFile(), 0);
    ASSERT_EQ(document.OpenPageContentFile(), 0);
    DrawSamplePage(document);
    document.ClosePageContentFile();
    document.ClosePageResourceFile();
    ASSERT_EQ(document.EndPdfPage(), 0);
    // The page's content lives only in the work files until WritePdfPages copies it, so removing
    // them here must make that call fail.
    for (const std::string& name : ListFolder(document.m_dataFolder)) {
        std::filesystem::remove(document.m_dataFolder + "/" + name);
    }
    EXPECT_EQ(document.WritePdfPages(), -1);
    document.AbortPdfFile();
    ExpectNothingLeftBehind(folder, document, "vanished page file");
}

TEST(PdfDocumentFailure, CancelAfterTheLastPageRemovesTheFinishedOutput) {
    ScratchFolder folder;
    CPdfDocument document;
    SetUpSampleDocument(document, folder.Path());
    WriteWholeFile(document.m_path, UsersFile);
    ASSERT_EQ(document.CreatePdfFile(), 0);
    ASSERT_EQ(document.OpenPageResourceFile(), 0);
    ASSERT_EQ(document.OpenPageContentFile(), 0);
    DrawSamplePage(document);
    document.ClosePageContentFile();
    document.ClosePageResourceFile();
    ASSERT_EQ(document.EndPdfPage(), 0);
    ASSERT_EQ(document.WritePdfPages(), 0);
    ASSERT_EQ(document.WritePdfImages(SampleBitmaps()), 0);
    ASSERT_EQ(document.WritePdfTrailer(), 0);
    // The trailer is written, but the output has not yet taken the user's path; that is left to
    // CommitPdfFile. ExpectNothingLeftBehind does not fit here, since it also asks for Error() to
    // be -1.
    document.AbortPdfFile();
    EXPECT_EQ(ReadWholeFile(document.m_path), UsersFile);
    EXPECT_EQ(ListFolder(folder.Path()), (std::vector<std::string>{"data", "drawing.pdf"}));
    EXPECT_TRUE(ListFolder(document.m_dataFolder).empty());
}

TEST(PdfDocumentFailure, CommitRefusesAnUnfinishedFile) {
    ScratchFolder folder;
    CPdfDocument document;
    SetUpSampleDocument(document, folder.Path());
    WriteWholeFile(document.m_path, UsersFile);
    ASSERT_EQ(document.CreatePdfFile(), 0);
    ASSERT_EQ(document.WritePdfPages(), 0);
    // The commit itself has to clean up after refusing: no AbortPdfFile follows before the folder
    // is checked.
    EXPECT_EQ(document.CommitPdfFile(), -1);
    ExpectNothingLeftBehind(folder, document, "commit before the trailer");
}

TEST(PdfDocumentFailure, DroppingAnUnfinishedDocumentRemovesItsFiles) {
    ScratchFolder folder;
    {
        CPdfDocument document;
        SetUpSampleDocument(document, folder.Path());
        ASSERT_EQ(document.CreatePdfFile(), 0);
        ASSERT_EQ(document.OpenPageResourceFile(), 0);
        ASSERT_EQ(document.OpenPageContentFile(), 0);
        DrawSamplePage(document);
        document.ClosePageContentFile();
        document.ClosePageResourceFile();
        ASSERT_EQ(document.EndPdfPage(), 0);
        ASSERT_EQ(document.OpenPageResourceFile(), 0);
        ASSERT_EQ(document.OpenPageContentFile(), 0);
        // Two files for the ended page, not yet copied, and two for the page still open. The end
        // of this block destroys the document, which must remove all four and the uncommitted
        // output.
        EXPECT_EQ(ListFolder(document.m_dataFolder).size(), 4u);
    }
    EXPECT_EQ(ListFolder(folder.Path()), std::vector<std::string>{"data"});
    EXPECT_TRUE(ListFolder(folder.Sub("data")).empty());
}

TEST(PdfDocumentWorkFiles, GoToThePerUserDataFolderByDefault) {
    ScratchFolder folder;
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    std::string kept = previous != nullptr ? previous : "";
    setenv("XDG_DATA_HOME", folder.Sub("share").c_str(), 1);
    CPdfDocument document;
    SetUpSampleDocument(document, folder.Path());
    // An empty data folder makes the writer fall back to the "corvex" folder under XDG_DATA_HOME.
    document.m_dataFolder.clear();
    ASSERT_EQ(document.CreatePdfFile(), 0);
    ASSERT_EQ(document.OpenPageContentFile(), 0);
    std::vector<std::string> names = ListFolder(folder.Sub("share/corvex"));
    // The variable is put back before the checks on the names, because a failing ASSERT there
    // would leave the test at once.
    if (previous != nullptr) {
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].substr(0, 8), "CONTENT-");
    EXPECT_EQ(names[0].substr(names[0].size() - 4), ".DAT");
}

TEST(PdfDocumentWorkFiles, ReopeningReplacesTheWorkFileUnderANewName) {
    ScratchFolder folder;
    CPdfDocument document;
    SetUpSampleDocument(document, folder.Path());
    ASSERT_EQ(document.CreatePdfFile(), 0);
    ASSERT_EQ(document.OpenPageContentFile(), 0);
    ASSERT_EQ(document.OpenPageResourceFile(), 0);
    std::vector<std::string> first = ListFolder(document.m_dataFolder);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(document.OpenPageContentFile(), 0);
    ASSERT_EQ(document.OpenPageResourceFile(), 0);
    std::vector<std::string> second = ListFolder(document.m_dataFolder);
    // Still two files and not four, so each reopening removed the file it replaced. The comparison
    // below holds as soon as one of the names has changed.
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(first, second);
}

namespace {

// Sets the files of folder an hour back, as those of a program that started before the running
// one.
void AgeFiles(const std::string& folder) {
    const timespec hourAgo = {std::time(nullptr) - 3600, 0};
    // One value is for the access time and one for the modification time; utimensat takes them in
    // that order.
    const timespec times[2] = {hourAgo, hourAgo};
    for (const std::string& name : ListFolder(folder)) {
        utimensat(AT_FDCWD, (folder + "/" + name).c_str(), times, 0);
    }
}

} // namespace

// A save of three pages stands still after its first page while a second save of the same user
// runs in the same data folder, as a program started after the first page was written: the second
// save's clean-up leaves the first one's page files, which stay held until they are copied, and
// both PDFs pass qpdf's check. Of the files a killed save left, the clean-up takes only names of
// the exact form the writer makes.
TEST(PdfDocumentWorkFiles, ASecondSaveLeavesThePageFilesOfASaveUnderWay) {
    ScratchFolder folder;
    const TestBitmaps bitmaps = BitmapsWithNoise();
    CPdfDocument first;
    SetUpSampleDocument(first, folder.Path());
    first.m_path = folder.Sub("first.pdf");
    const std::string data = first.m_dataFolder;
    // Each name misses the form in one way: three characters instead of six, seven of them, a dash
    // among them, an ending after .DAT, and no middle part at all.
    const std::vector<std::string> notTheWriters = {"CONTENT-old.DAT", "CONTENT-Ab3dE9x.DAT",
                                                    "CONTENT-Ab-dE9.DAT", "RESOUCE-Ab3dE9.DAT.keep",
                                                    "CONTENT.DAT"};
    // Starts as a failure, so the test cannot pass if the nested save never runs.
    int16_t second = -1;
    // Passed as the drawer of the first document's second page, so it runs when page one is ended
    // but not yet copied and page two's files are open.
    const auto secondSave = [&](CPdfDocument& document) {
        WriteWholeFile(data + "/CONTENT-Ab3dE9.DAT", "left by a killed save");
        WriteWholeFile(data + "/RESOUCE-zZ09aB.DAT", "left by a killed save");
        for (const std::string& name : notTheWriters) {
            WriteWholeFile(data + "/" + name, "not the writer's");
        }
        // This also ages the first save's live page files, so their age alone no longer tells them
        // from the leftovers.
        AgeFiles(data);
        CPdfDocument other;
        SetUpSampleDocument(other, folder.Path());
        other.m_path = folder.Sub("second.pdf");
        second = SaveDocument(other, {DrawSamplePage, DrawPageWithNoise}, bitmaps);
        DrawSamplePage(document);
    };
    ASSERT_EQ(SaveDocument(first, {DrawPageWithNoise, secondSave, DrawSamplePage}, bitmaps), 0);
    EXPECT_EQ(second, 0);
    ExpectQpdfAccepts(first.m_path, folder.Path());
    ExpectQpdfAccepts(folder.Sub("second.pdf"), folder.Path());
    std::vector<std::string> left = ListFolder(data);
    std::vector<std::string> expected = notTheWriters;
    // Sorted to match the order of ListFolder. The equality also shows that the two leftovers and
    // both saves' own work files are gone.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}
