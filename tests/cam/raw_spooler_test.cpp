// The spooler: the line transform, the queue look-up, the error boxes, and whole jobs through a
// CUPS scheduler started by the test.

#include "cam/raw_spooler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/profile.h"
#include "tests/cam/cam_output_test_support.h"
#include "tests/cam/scoped_profile.h"
#include "tests/support/private_cups_server.h"

namespace cam {
namespace {

using test_support::PrivateCupsServer;
using testing::ReadBytes;
using testing::RecordingMessages;
using testing::TempFolder;
using testing::WriteBytes;

// Expected bytes follow three rules: every carriage return and every 0x03 byte is dropped wherever
// it stands, and each line feed goes out as carriage return plus line feed. So
// "\x03PD1,\r2;\x03\n" shrinks to "PD1,2;" and then gains its line end. A file of dropped bytes
// only, like "\r\r\x03", gives nothing at all, since no unfinished line is left to be ended.
TEST(SpoolLineTransform, EveryLineReachesThePrinterEndedByCarriageReturnAndLineFeed) {
    struct Case {
        std::string file;
        std::string printer;
    };
    // The case with a zero byte gives its lengths, 4 and 5, because a std::string built from a
    // plain literal would stop at the zero and test only "A".
    const Case cases[] = {
        {"IN;\r\nPU0,0;\r\n", "IN;\r\nPU0,0;\r\n"},
        {"IN;\nPU0,0;\n", "IN;\r\nPU0,0;\r\n"},
        // Bytes after the last line feed are sent as a line of their own.
        {"IN;\r\nPU0,0;", "IN;\r\nPU0,0;\r\n"},
        {"\x03PD1,\r2;\x03\n", "PD1,2;\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"\r\r\x03", ""},
        {"", ""},
        {std::string("A\0B\n", 4), std::string("A\0B\r\n", 5)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransformForSpooler(c.file), c.printer);
    }
}

// Splits the same 18 bytes at every piece size, so state that has to survive between two Feed
// calls is exercised. With size 4 the first piece is "G90\r" and the second starts with the "\n"
// that belongs to it. Each size needs a new transform and an empty output, because Feed appends to
// the output and the object remembers an unfinished line.
TEST(SpoolLineTransform, PiecesOfAnySizeGiveTheSameBytes) {
    const std::string file = "G90\r\nG00X1Y2\r\n\x03M30";
    const std::string whole = TransformForSpooler(file);
    for (size_t size = 1; size <= file.size(); ++size) {
        SpoolLineTransform transform;
        std::string out;
        for (size_t at = 0; at < file.size(); at += size) {
            transform.Feed(std::string_view(file).substr(at, size), out);
        }
        // The file ends in "M30" without a line feed, so its line end is only written here, after
        // the last piece.
        transform.Finish(out);
        EXPECT_EQ(out, whole) << size;
    }
}

// The first text of a queue is its name, the second its description. "Office" comes first and its
// description fits "Varnel TLQ-220", yet the second queue is chosen: a fitting name beats a
// fitting description whatever the list order. That name also differs in case and has an
// underscore for the space. Part of a name, here "Varnel", is no match, and neither is an empty
// driver name.
TEST(MatchPrinterQueue, DriverNameFindsTheQueueByNameWithUnderscoresOrByDescription) {
    const std::vector<PrinterQueue> queues = {
        {"Office", "Varnel TLQ-220"},
        {"varnel_tlq-220", "engraver"},
        {"Mill", "Varnel VKT-710"},
    };
    EXPECT_EQ(MatchPrinterQueue("Varnel TLQ-220", queues), "varnel_tlq-220");
    EXPECT_EQ(MatchPrinterQueue("Varnel VKT-710", queues), "Mill");
    EXPECT_EQ(MatchPrinterQueue("Varnel", queues), std::nullopt);
    EXPECT_EQ(MatchPrinterQueue("", queues), std::nullopt);
    EXPECT_EQ(MatchPrinterQueue("Varnel TLQ-220", {}), std::nullopt);
}

// Code 3 has no message of its own and must stay silent, which is why three calls leave two
// recorded messages.
TEST(ShowCommError, PlainCodesShowTheirMessagesUnderTheCommunicationCaption) {
    RecordingMessages messages;
    ShowCommError(CommErrorCheckCam, messages);
    ShowCommError(CommErrorQueueFull, messages);
    ShowCommError(3, messages);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].stringId, CheckConnectedCamId);
    EXPECT_EQ(messages.messages[0].text, "接続CAMを確認してください。");
    EXPECT_EQ(messages.messages[1].stringId, SendQueueFullId);
    EXPECT_EQ(messages.messages[1].text, "送信キューがいっぱいです。");
    for (const CamMessage& message : messages.messages) {
        EXPECT_EQ(message.captionId, CommErrorCaptionId);
        EXPECT_EQ(message.icon, CamMessageIcon::Information);
    }
}

// The second driver is filled in on purpose: it is not tried when the first is empty, only when
// the first is named but has no queue, as SecondDriverTakesTheJobWhenTheFirstIsMissing shows. The
// work file is never written, so the missing driver is what decides the result.
TEST(PrintTextFile, WithoutFirstDriverNothingIsSpooledAndTheConnectionIsQuestioned) {
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    ASSERT_TRUE(platform::ProfilePutText("CustomModelsCAM", "PrintDirverName", ""));
    ASSERT_TRUE(platform::ProfilePutText("CustomModelsCAM", "PrintDirverName2", "Varnel TLQ-220"));
    TempFolder folder;
    RecordingMessages messages;
    EXPECT_EQ(PrintTextFile(folder.Path() / "CORVEXOUT.TXT", messages), SpoolPrinterMissing);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].stringId, CheckConnectedCamId);
}

// Queues of a scheduler of the suite's own: two found by their names, one by its description.
class RawSpoolerCupsTest : public ::testing::Test {
protected:
    // One scheduler serves the whole suite. The tests that compare received bytes each print to a
    // different queue, so none of them sees the job of another.
    static void SetUpTestSuite() {
        s_server = std::make_unique<PrivateCupsServer>(std::vector<PrivateCupsServer::Queue>{
            {"Varnel_TLQ-220", "Varnel TLQ-220", ""},
            {"mill", "Varnel VKT-710", ""},
            {"other", "Another printer", ""},
        });
    }
    static void TearDownTestSuite() { s_server.reset(); }

    // A fatal failure in SetUp makes GoogleTest skip the test body, so no job is sent when the
    // scheduler did not start.
    void SetUp() override { ASSERT_TRUE(s_server->Running()) << s_server->Error(); }

    // What the queue received, once the scheduler has finished every job.
    std::string Received(const std::string& queue) {
        // The scheduler works on a job after it has been handed over, so reading at once could
        // find the output incomplete. EXPECT is used because a fatal assertion cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(s_server->WaitUntilIdle(std::chrono::seconds(30)));
        return ReadBytes(s_server->OutputOf(queue));
    }

    static std::unique_ptr<PrivateCupsServer> s_server;
    // GoogleTest builds a new fixture object for each test, so the folder is fresh every time
    // while the static server stays.
    TempFolder m_folder;
};

std::unique_ptr<PrivateCupsServer> RawSpoolerCupsTest::s_server;

// Every line has its own number, so a lost, doubled or swapped piece of this 68,344-byte file
// would show. One 0x03 is dropped and the last "IN;" gains two bytes, which makes 68,345 at the
// queue.
TEST_F(RawSpoolerCupsTest, WorkFileReachesTheQueueLineByLine) {
    const std::filesystem::path work = m_folder.Path() / "CORVEXOUT.TXT";
    std::string lines;
    for (int i = 0; i < 5000; ++i) {
        lines += "PD" + std::to_string(i) + "," + std::to_string(2 * i) + ";\r\n";
    }
    WriteBytes(work, "IN;\r\n\x03" + lines + "IN;");
    EXPECT_EQ(SpoolFileRaw("Varnel TLQ-220", work), SpoolDone);
    EXPECT_EQ(Received("Varnel_TLQ-220"), "IN;\r\n" + lines + "IN;\r\n");
}

// No queue is named "Varnel_VKT-710", so only the description of "mill" can lead there.
TEST_F(RawSpoolerCupsTest, DriverNameFindsTheQueueByItsDescription) {
    const std::filesystem::path work = m_folder.Path() / "CORVEXOUT.TXT";
    WriteBytes(work, "G90\nM30\n");
    EXPECT_EQ(SpoolFileRaw("Varnel VKT-710", work), SpoolDone);
    EXPECT_EQ(Received("mill"), "G90\r\nM30\r\n");
}

// Each call has a single cause of failure: first an existing file with an unknown driver, then a
// known queue with a file that does not exist. The two must give different results.
TEST_F(RawSpoolerCupsTest, MissingQueueOrFileIsReported) {
    const std::filesystem::path work = m_folder.Path() / "CORVEXOUT.TXT";
    WriteBytes(work, "IN;\n");
    EXPECT_EQ(SpoolFileRaw("Varnel PNZ-630", work), SpoolPrinterMissing);
    EXPECT_EQ(SpoolFileRaw("Varnel TLQ-220", m_folder.Path() / "missing.txt"), SpoolWriteFailed);
}

// The fallback is itself found by its description, on the queue "other". A job that the second
// driver takes counts as done, and the user is told nothing about the first.
TEST_F(RawSpoolerCupsTest, SecondDriverTakesTheJobWhenTheFirstIsMissing) {
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    ASSERT_TRUE(platform::ProfilePutText("CustomModelsCAM", "PrintDirverName", "Varnel PNZ-630"));
    ASSERT_TRUE(platform::ProfilePutText("CustomModelsCAM", "PrintDirverName2", "Another printer"));
    const std::filesystem::path work = m_folder.Path() / "CORVEXOUT.TXT";
    WriteBytes(work, "M30");
    RecordingMessages messages;
    EXPECT_EQ(PrintTextFile(work, messages), SpoolDone);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(Received("other"), "M30\r\n");

    // With the second driver emptied as well, nothing is left to try. The recorder is the same one
    // as before, so a count of one also relies on the first run having shown no message.
    ASSERT_TRUE(platform::ProfilePutText("CustomModelsCAM", "PrintDirverName2", ""));
    EXPECT_EQ(PrintTextFile(work, messages), SpoolPrinterMissing);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].stringId, CheckConnectedCamId);
}

} // namespace
} // namespace cam
