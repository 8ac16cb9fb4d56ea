// Who may read a saved PDF file: what its folder gives a new file, or the list of the file it
// replaces; and saves where the file system changes no access.

#include "print/pdf_document.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/print/pdf_test_support.h"
#include "tests/support/access_lists.h"
#include "tests/support/fuse_volumes.h"
#include "tests/support/killed_save.h"
#include "tests/support/other_user.h"

namespace {

using namespace print_test;
using test_support::AccessOf;
using test_support::FileAccessRecord;

class PdfDocumentAccess : public testing::Test {
protected:
    // A folder of kind for one case; empty where the file system holds no lists.
    std::string Folder(const test_support::FolderKind& kind) {
        const test_support::CaseFolder folder(m_folder.Sub("case" + std::to_string(m_cases++)),
                                              kind);
        return folder.Made() ? folder.Path().string() : std::string();
    }

    // Saves the sample page as folder/drawing.pdf, its work files in data (empty: the test's
    // own); 0 when it was saved.
    int16_t SaveIn(const std::string& folder, const std::string& data = {}) {
        print::CPdfDocument document;
        SetUpSampleDocument(document, folder);
        document.m_dataFolder = data.empty() ? m_folder.Sub("data") : data;
        return SaveDocument(document, {DrawSamplePage}, m_bitmaps);
    }

    ScratchFolder m_folder;
    TestBitmaps m_bitmaps = SampleBitmaps();
    int m_cases = 0;
};

// A new PDF file gets exactly what a file made in its folder with open(O_CREAT, 0666) gets there,
// under either umask, in folders with and without default lists.
TEST_F(PdfDocumentAccess, ANewFileGetsWhatItsFolderGivesAFileMadeThere) {
    for (const mode_t mask : test_support::TableUmasks) {
        for (const test_support::FolderKind& kind : test_support::FolderKinds) {
            SCOPED_TRACE(testing::Message()
                         << "umask " << std::oct << mask << std::dec << ", " << kind.name);
            const std::string folder = Folder(kind);
            if (folder.empty()) {
                GTEST_SKIP() << "the test's file system holds no access lists";
            }
            const test_support::ScopedUmask scope(mask);
            const FileAccessRecord touched = test_support::NewFileAccessIn(folder);
            ASSERT_EQ(SaveIn(folder), 0);
            EXPECT_EQ(AccessOf(folder + "/drawing.pdf"), touched);
        }
    }
}

// A PDF file saved over keeps its own list: the named user still reads it, the group does not.
TEST_F(PdfDocumentAccess, AReplacedFileKeepsItsOwnList) {
    const std::string folder = Folder(test_support::FolderKinds[0]);
    const std::string target = folder + "/drawing.pdf";
    WriteWholeFile(target, "the user's older file");
    if (!test_support::SetAccessList(target, test_support::OwnList)) {
        GTEST_SKIP() << "the test's file system holds no access lists";
    }
    const FileAccessRecord before = AccessOf(target);
    ASSERT_EQ(SaveIn(folder), 0);
    EXPECT_EQ(ReadWholeFile(target).substr(0, 5), "%PDF-");
    EXPECT_EQ(AccessOf(target), before);
    EXPECT_NE(test_support::ReadsAs(target, test_support::NobodyUid(), 65534), false);
    EXPECT_NE(test_support::ReadsAs(target, test_support::StrangerUid, before.group), true);
}

// Where modes, owners and lists cannot be set, or lists alone (read-only extended attributes
// answer EACCES), a PDF file is saved under a new name and over an existing one; where modes are
// set, the new file gets what a file made in its folder gets and the replaced one keeps its mode.
// A file whose own list cannot be given keeps its bytes and list, the save failing.
TEST_F(PdfDocumentAccess, SavesGoOnWhereAccessCannotBeChangedButNeverWidenAList) {
    // Under it no new file gets 0640, the mode of the file replaced.
    const test_support::ScopedUmask scope(022);
    for (const test_support::AccessRefusal& refusal : test_support::AccessRefusals) {
        SCOPED_TRACE(refusal.name);
        const std::string fresh = Folder(test_support::FolderKinds[0]);
        const std::string existing = Folder(test_support::FolderKinds[0]);
        WriteWholeFile(existing + "/drawing.pdf", "the user's older file");
        ASSERT_EQ(chmod((existing + "/drawing.pdf").c_str(), 0640), 0);
        const FileAccessRecord before = AccessOf(existing + "/drawing.pdf");
        const FileAccessRecord touched = test_support::NewFileAccessIn(fresh);
        EXPECT_EQ(test_support::RunWithout(
                      refusal.refuse, [&] { return SaveIn(fresh) == 0 && SaveIn(existing) == 0; }),
                  0);
        EXPECT_EQ(ReadWholeFile(fresh + "/drawing.pdf").substr(0, 5), "%PDF-");
        EXPECT_EQ(ReadWholeFile(existing + "/drawing.pdf").substr(0, 5), "%PDF-");
        if (refusal.modesGiven) {
            EXPECT_EQ(AccessOf(fresh + "/drawing.pdf"), touched);
            EXPECT_EQ(AccessOf(existing + "/drawing.pdf"), before);
        }
    }

    const std::string listed = Folder(test_support::FolderKinds[0]);
    WriteWholeFile(listed + "/drawing.pdf", "the user's older file");
    if (!test_support::SetAccessList(listed + "/drawing.pdf", test_support::OwnList)) {
        GTEST_SKIP() << "the test's file system holds no access lists";
    }
    const FileAccessRecord before = AccessOf(listed + "/drawing.pdf");
    EXPECT_EQ(test_support::RunWithout(test_support::RefuseAccessLists,
                                       [&] { return SaveIn(listed) != 0; }),
              0);
    EXPECT_EQ(ReadWholeFile(listed + "/drawing.pdf"), "the user's older file");
    EXPECT_EQ(AccessOf(listed + "/drawing.pdf"), before);
    EXPECT_EQ(ListFolder(listed), std::vector<std::string>{"drawing.pdf"});
}

// Where a file's own list cannot be kept as extended attributes are read-only, the save says
// that of the file's access, and the file keeps its bytes and list.
TEST_F(PdfDocumentAccess, AFileWhoseListCannotBeKeptIsRefusedAsSuch) {
    const std::string listed = Folder(test_support::FolderKinds[0]);
    WriteWholeFile(listed + "/drawing.pdf", "the user's older file");
    if (!test_support::SetAccessList(listed + "/drawing.pdf", test_support::OwnList)) {
        GTEST_SKIP() << "the test's file system holds no access lists";
    }
    const FileAccessRecord before = AccessOf(listed + "/drawing.pdf");
    EXPECT_EQ(test_support::RunWithout(
                  test_support::RefuseAttributeWrites,
                  [&] { return SaveIn(listed) == print::CPdfDocument::AccessNotKept; }),
              0);
    EXPECT_EQ(ReadWholeFile(listed + "/drawing.pdf"), "the user's older file");
    EXPECT_EQ(AccessOf(listed + "/drawing.pdf"), before);
    EXPECT_EQ(ListFolder(listed), std::vector<std::string>{"drawing.pdf"});
}

// On a volume that gives every file one owner who is not the saving user, and refuses that user
// every change of access, a PDF file is saved under a new name and over the one it made, showing
// the volume's owner.
TEST_F(PdfDocumentAccess, APdfIsSavedOnAVolumeWhoseFilesBelongToAnother) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "files of another owner than their maker need the administrator to make";
    }
    const test_support::FolderForUsers users;
    ASSERT_FALSE(users.Path().empty());
    const std::string folder = users.Path() / "volume";
    const std::string data = users.Path() / "data";
    for (const std::string& made : {folder, data}) {
        ASSERT_EQ(mkdir(made.c_str(), 0777), 0);
        ASSERT_EQ(chmod(made.c_str(), 0777), 0);
    }
    EXPECT_EQ(test_support::RunWithout(
                  test_support::GiveFilesToVolumeOwner,
                  [&] { return SaveIn(folder, data) == 0 && SaveIn(folder, data) == 0; }),
              0);
    EXPECT_EQ(ReadWholeFile(folder + "/drawing.pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(AccessOf(folder + "/drawing.pdf").owner, test_support::VolumeOwner);
    EXPECT_EQ(ListFolder(folder), std::vector<std::string>{"drawing.pdf"});
}

// On a share that shows every file as one member's and lets no other member change a file's
// access, another member saves a PDF file under a new name with what touch gives a file there,
// and over it (given the team's 0660) with what cp leaves, and may read and write it again each
// time; nothing else is left beside it. Under the umask of a team's members.
TEST_F(PdfDocumentAccess, AMemberSavesAPdfOnATeamShareThatHeMayOpenAgain) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a member of a team needs the administrator to become";
    }
    const test_support::TeamShare share;
    if (!share.Refusal().empty()) {
        GTEST_SKIP() << share.Refusal();
    }
    const test_support::FolderForUsers users;
    const std::string data = users.Path() / "data";
    ASSERT_EQ(mkdir(data.c_str(), 0777), 0);
    ASSERT_EQ(chmod(data.c_str(), 0777), 0);
    const std::string folder = share.Path();
    const std::string target = folder + "/drawing.pdf";
    for (const mode_t asked : {0666, 0660}) {
        SCOPED_TRACE(testing::Message() << "made as " << std::oct << asked);
        const std::optional<std::string> told = test_support::TextAsUser(
            test_support::StrangerUid,
            [&] {
                umask(test_support::TeamUmask);
                const mode_t given =
                    test_support::MadeFileAccessIn(folder, asked, asked != 0666).mode;
                if (SaveIn(folder, data) != 0) {
                    return std::string("refused");
                }
                return test_support::OpensForReadingAndWriting(target)
                           ? "saved " + test_support::OctalMode(given)
                           : std::string("unusable");
            },
            {test_support::TeamShareGroup});
        EXPECT_EQ(told, "saved " + test_support::OctalMode(AccessOf(target).mode));
        EXPECT_EQ(ReadWholeFile(target).substr(0, 5), "%PDF-");
        EXPECT_EQ(ListFolder(folder), std::vector<std::string>{"drawing.pdf"});
        ASSERT_EQ(chmod(target.c_str(), 0660), 0);
    }
}

} // namespace
