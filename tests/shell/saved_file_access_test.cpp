// Who may use the files the save commands write: a new file gets what its folder gives any file
// made there, a replaced one keeps its access list, where the file system changes no access (or
// gives every file one owner) every road writes its file all the same, as touch and cp would, for
// its saver to open again, and where a file's access cannot be kept every road says so and leaves
// nothing behind.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/document_lock.h"
#include "engine/files/file_dialog_rules.h"
#include "engine/model/document_context.h"
#include "engine/settings/shell_texts.h"
#include "exchange/bridge/exchange_bridge.h"
#include "shell/document_saving.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/support/access_lists.h"
#include "tests/support/fuse_volumes.h"
#include "tests/support/killed_save.h"
#include "tests/support/long_names.h"
#include "tests/support/other_user.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using documents_testing::FakeQuestions;
using documents_testing::ShellDocumentsFixture;
using test_support::AccessOf;
using test_support::FileAccessRecord;

// A road of the save commands to a file of extension: Save As of the native drawing, with
// backups kept or not, the DXF 2000 and DWG exports with a picture beside them (R13 has none),
// and the export of an NC program; or the DXF R12 export, which the exchange bridge writes for
// callers other than the save commands.
struct AccessRoad {
    const char* name;
    SaveKind kind;
    const char* extension;
    bool backup;
    const char* picture; // the picture written beside the file, or nullptr
    bool r12 = false;
    int dialogType = 0; // the type picked in the export dialog, 0 for none
};
constexpr AccessRoad AccessRoads[] = {
    {"native save", SaveKind::SaveAs, ".vkt", false, nullptr},
    {"native save with backups", SaveKind::SaveAs, ".vkt", true, nullptr},
    {"DXF 2000 export", SaveKind::Export, ".dxf", false, "plan_0001.BMP"},
    {"DWG 2000 export", SaveKind::Export, ".dwg", false, "plan_0001.BMP"},
    {"NC output", SaveKind::Export, ".dat", false, nullptr},
};

// The roads of the table of places: those of the save commands, the DWG exports of the older
// releases and the DXF R12 export.
constexpr AccessRoad PlaceRoads[] = {
    AccessRoads[0],
    AccessRoads[1],
    {"DXF R12 export", SaveKind::Export, ".dxf", false, nullptr, true},
    AccessRoads[2],
    AccessRoads[3],
    {"DWG R14 export", SaveKind::Export, ".dwg", false, "plan_0001.BMP", false,
     files::ExportDwgR14Type},
    {"DWG R13 export", SaveKind::Export, ".dwg", false, nullptr, false, files::ExportDwgR13Type},
    AccessRoads[4],
};

// Whether the road writes a drawing the program opens again.
bool WritesADrawing(const AccessRoad& road) {
    return std::string_view(road.extension) != ".dat";
}

std::vector<uint8_t> BytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The file a name leads to: a save that replaced it gives the name another.
ino_t FileOf(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class SavedFileAccessTest : public ShellDocumentsFixture {
protected:
    // A folder of kind for one case; empty where the file system holds no lists.
    fs::path Folder(const test_support::FolderKind& kind) {
        const test_support::CaseFolder folder(m_folder / ("case" + std::to_string(m_cases++)),
                                              kind);
        return folder.Made() ? folder.Path() : fs::path();
    }

    // Whether a save went through, and the messages it showed.
    struct SaveOutcome {
        bool saved = false;
        std::vector<std::string> messages;
    };

    // Saves a drawing along road to folder/"plan" with the road's extension.
    SaveOutcome SaveTelling(const AccessRoad& road, const fs::path& folder) {
        std::unique_ptr<Document> document =
            road.picture != nullptr ? PicturedDocument(3, 0x5A) : ModifiedDocument(3);
        if (road.r12) {
            const model::DocumentStateScope scope(document.get());
            exchange::ExportRequest request;
            request.path = Target(road, folder).string();
            request.typeId = exchange::FileTypeDxfR12Export;
            return {exchange::ExportDrawingFile(request) == 0, {}};
        }
        SaveSettings settings;
        settings.backup = road.backup;
        FakeQuestions questions;
        questions.m_paths = {Target(road, folder)};
        questions.m_dialogType = road.dialogType;
        const bool saved = SaveDocument(*document, road.kind, questions, settings);
        files::UnlockDocumentFile(document->Context().block.state);
        return {saved, questions.m_messages};
    }

    // SaveTelling; true when the save went through without a message.
    bool Save(const AccessRoad& road, const fs::path& folder) {
        const SaveOutcome outcome = SaveTelling(road, folder);
        return outcome.saved && outcome.messages.empty();
    }

    // After two saves along road to folder: its files hold what was written and show owner, and
    // nothing but they and the backup the second save kept is there.
    static void ExpectSavedTwice(const AccessRoad& road, const fs::path& folder, uid_t owner) {
        std::set<std::string> expected;
        for (const fs::path& file : Written(road, folder)) {
            EXPECT_FALSE(BytesOf(file).empty()) << file.filename();
            EXPECT_EQ(AccessOf(file).owner, owner) << file.filename();
            expected.insert(file.filename().string());
        }
        if (road.backup) {
            expected.insert("plan.vk~");
        }
        EXPECT_EQ(test_support::NameSet(folder), expected);
    }

    // The files the road writes in folder: the target and its picture.
    static std::vector<fs::path> Written(const AccessRoad& road, const fs::path& folder) {
        std::vector<fs::path> files = {Target(road, folder)};
        if (road.picture != nullptr) {
            files.push_back(folder / road.picture);
        }
        return files;
    }

    // Saves along road to folder as member, of the share's group besides his own, under mask
    // (by default the umask of a team, 007): "saved" and the mode, in octal, that a file made there
    // first gets as touch makes it, or where the target is there, as cp makes its copy with the
    // target's mode and as near the target's mode as the file system then lets its maker give it;
    // else what went wrong. Every file written must open for reading and writing as member.
    std::optional<std::string> SavedAsMember(uid_t member, const AccessRoad& road,
                                             const fs::path& folder,
                                             mode_t mask = test_support::TeamUmask) {
        return test_support::TextAsUser(
            member,
            [&] {
                umask(mask);
                struct stat target {};
                const bool replaced = stat(Target(road, folder).c_str(), &target) == 0;
                const mode_t given = test_support::MadeFileAccessIn(
                                         folder, replaced ? target.st_mode & 0777 : 0666, replaced)
                                         .mode &
                                     0777;
                const SaveOutcome outcome = SaveTelling(road, folder);
                if (!outcome.saved || !outcome.messages.empty()) {
                    return "refused " + (outcome.messages.empty() ? "" : outcome.messages[0]);
                }
                for (const fs::path& file : Written(road, folder)) {
                    if (!test_support::OpensForReadingAndWriting(file)) {
                        return "unusable " + file.string();
                    }
                }
                return "saved " + test_support::OctalMode(given);
            },
            {test_support::TeamShareGroup});
    }

    static fs::path Target(const AccessRoad& road, const fs::path& folder) {
        return folder / (std::string("plan") + road.extension);
    }

    int m_cases = 0;
};

// On every road a new file and its picture get exactly what a file made in the same folder with
// open(O_CREAT, 0666) gets there, under either umask, in folders with and without default lists.
TEST_F(SavedFileAccessTest, NewFilesGetWhatTheirFolderGivesAFileMadeThere) {
    for (const mode_t mask : test_support::TableUmasks) {
        for (const test_support::FolderKind& kind : test_support::FolderKinds) {
            for (const AccessRoad& road : AccessRoads) {
                SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask << std::dec << ", "
                                                << kind.name << ", " << road.name);
                const fs::path folder = Folder(kind);
                if (folder.empty()) {
                    GTEST_SKIP() << "the test's file system holds no access lists";
                }
                const test_support::ScopedUmask scope(mask);
                const FileAccessRecord touched = test_support::NewFileAccessIn(folder);
                ASSERT_TRUE(Save(road, folder));
                for (const fs::path& file : Written(road, folder)) {
                    EXPECT_EQ(AccessOf(file), touched) << file.filename();
                }
            }
        }
    }
}

// On every road a file with a list of its own, and its picture, keep the list when saved over:
// the named user still reads them, the group, whose entry gives nothing, still does not.
TEST_F(SavedFileAccessTest, ReplacedFilesKeepTheirOwnList) {
    for (const AccessRoad& road : AccessRoads) {
        SCOPED_TRACE(road.name);
        const fs::path folder = Folder(test_support::FolderKinds[0]);
        ASSERT_TRUE(Save(road, folder));
        for (const fs::path& file : Written(road, folder)) {
            if (!test_support::SetAccessList(file, test_support::OwnList)) {
                GTEST_SKIP() << "the test's file system holds no access lists";
            }
        }
        std::vector<FileAccessRecord> before;
        for (const fs::path& file : Written(road, folder)) {
            before.push_back(AccessOf(file));
        }
        const ino_t old = FileOf(Target(road, folder));
        ASSERT_TRUE(Save(road, folder));
        EXPECT_NE(FileOf(Target(road, folder)), old);
        for (size_t n = 0; n < before.size(); ++n) {
            const fs::path file = Written(road, folder)[n];
            EXPECT_EQ(AccessOf(file), before[n]) << file.filename();
            EXPECT_NE(test_support::ReadsAs(file, test_support::NobodyUid(), 65534), false);
            EXPECT_NE(test_support::ReadsAs(file, test_support::StrangerUid, before[n].group),
                      true);
        }
    }
}

// Where the file system refuses changes of access, every road writes its file, and its picture,
// under a new name and over an existing one. Where it refuses every change (a FAT image through
// FUSE) the files keep what it keeps; where it refuses only access lists, read-only extended
// attributes answering EACCES as a security module does, a file needs no list to get what a file
// made in its folder gets, or to keep the mode of the file it replaces.
TEST_F(SavedFileAccessTest, EveryRoadWritesWhereAccessCannotBeChanged) {
    // Under it no new file gets 0640, the mode the replaced files are given.
    const test_support::ScopedUmask scope(022);
    for (const test_support::AccessRefusal& refusal : test_support::AccessRefusals) {
        for (const AccessRoad& road : AccessRoads) {
            SCOPED_TRACE(testing::Message() << refusal.name << ", " << road.name);
            const fs::path fresh = Folder(test_support::FolderKinds[0]);
            const fs::path existing = Folder(test_support::FolderKinds[0]);
            // A team's folder whose default list names a user, where the file system holds lists:
            // a new file there needs that list.
            const fs::path team = Folder(test_support::FolderKinds[2]);
            const std::vector<fs::path> teamFiles =
                team.empty() ? std::vector<fs::path>{} : Written(road, team);
            ASSERT_TRUE(Save(road, existing));
            std::vector<FileAccessRecord> before;
            for (const fs::path& file : Written(road, existing)) {
                // A replaced file shows that it took the old file's mode, not a new file's.
                ASSERT_EQ(chmod(file.c_str(), 0640), 0);
                before.push_back(AccessOf(file));
            }
            const FileAccessRecord touched = test_support::NewFileAccessIn(fresh);
            const FileAccessRecord touchedInTeam =
                team.empty() ? FileAccessRecord{} : test_support::NewFileAccessIn(team);
            const ino_t old = FileOf(Target(road, existing));
            EXPECT_EQ(test_support::RunWithout(refusal.refuse,
                                               [&] {
                                                   return Save(road, fresh) &&
                                                          Save(road, existing) &&
                                                          (team.empty() || Save(road, team));
                                               }),
                      0);
            EXPECT_FALSE(BytesOf(Target(road, fresh)).empty());
            EXPECT_NE(FileOf(Target(road, existing)), old);
            for (const fs::path& file : Written(road, fresh)) {
                EXPECT_TRUE(fs::exists(file)) << file.filename();
            }
            if (!refusal.modesGiven) {
                continue;
            }
            for (const fs::path& file : Written(road, fresh)) {
                EXPECT_EQ(AccessOf(file), touched) << file.filename();
            }
            for (const fs::path& file : teamFiles) {
                EXPECT_EQ(AccessOf(file), touchedInTeam) << file.filename();
            }
            for (size_t n = 0; n < before.size(); ++n) {
                EXPECT_EQ(AccessOf(Written(road, existing)[n]), before[n]);
            }
        }
    }
}

// The picture an export makes beside a drawing it writes over gets the access the drawing ends
// with, never more, for every class and entry: over a 0640 drawing under umask 022, and over a
// drawing of mode 0640 alone in a folder whose default list names a writer and a reader, whom the
// drawing does not let in. Neither they nor anyone else the drawing keeps out reads the picture.
TEST_F(SavedFileAccessTest, APictureGetsNoMoreAccessThanItsDrawing) {
    const test_support::ScopedUmask scope(022);
    const test_support::FolderKind kinds[] = {
        test_support::FolderKinds[0],
        {"folder whose default list names a writer and a reader",
         "u::rwx,u:nobody:rw-,u:54321:r--,g::rwx,m::rwx,o::r-x"},
    };
    for (const test_support::FolderKind& kind : kinds) {
        for (const AccessRoad& road : {AccessRoads[2], AccessRoads[3]}) {
            SCOPED_TRACE(testing::Message() << kind.name << ", " << road.name);
            const fs::path folder = Folder(kind);
            if (folder.empty()) {
                GTEST_SKIP() << "the test's file system holds no access lists";
            }
            AccessRoad plain = road;
            plain.picture = nullptr;
            ASSERT_TRUE(Save(plain, folder));
            const fs::path target = Target(road, folder);
            ASSERT_TRUE(kind.list == nullptr
                            ? chmod(target.c_str(), 0640) == 0
                            : test_support::SetAccessList(target, "u::rw-,g::r--,o::---"));
            ASSERT_TRUE(Save(road, folder));
            const FileAccessRecord drawing = AccessOf(target);
            const fs::path picture = folder / road.picture;
            EXPECT_EQ(drawing.mode & 0777, 0640u);
            EXPECT_EQ(AccessOf(picture), drawing);
            EXPECT_NE(test_support::ReadsAs(picture, test_support::NobodyUid(), 65534), true);
            EXPECT_NE(test_support::ReadsAs(picture, test_support::StrangerUid,
                                            test_support::StrangerUid),
                      true);
        }
    }
}

// A file with a list of its own that the new file cannot be given (the file system takes modes
// but no lists) is left as it was on every road: the save fails rather than give the list's mask
// to the file's group, and leaves nothing beside the file, on the backup road no drawing under its
// temporary name either.
TEST_F(SavedFileAccessTest, AListThatCannotBeGivenFailsTheSaveRatherThanWidenIt) {
    for (const AccessRoad& road : AccessRoads) {
        SCOPED_TRACE(road.name);
        const fs::path folder = Folder(test_support::FolderKinds[0]);
        ASSERT_TRUE(Save(road, folder));
        const fs::path target = Target(road, folder);
        if (!test_support::SetAccessList(target, test_support::OwnList)) {
            GTEST_SKIP() << "the test's file system holds no access lists";
        }
        const FileAccessRecord before = AccessOf(target);
        const std::vector<uint8_t> old = BytesOf(target);
        const std::set<std::string> names = test_support::NameSet(folder);
        EXPECT_EQ(test_support::RunWithout(test_support::RefuseAccessLists,
                                           [&] { return !Save(road, folder); }),
                  0);
        EXPECT_EQ(BytesOf(target), old);
        EXPECT_EQ(AccessOf(target), before);
        EXPECT_EQ(test_support::NameSet(folder), names);
    }
}

// On a volume that gives every file one owner who is not the saving user (a FAT or exFAT stick
// mounted for every user), which refuses that user every change of access (EPERM), every road
// saves its file and its picture under a new name and over the one it made, with and without
// backups, as cp writes there: the files show the volume's owner, and nothing is left beside them.
TEST_F(SavedFileAccessTest, EveryRoadSavesOnAVolumeWhoseFilesBelongToAnother) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "files of another owner than their maker need the administrator to make";
    }
    const test_support::FolderForUsers users;
    ASSERT_FALSE(users.Path().empty());
    for (const AccessRoad& road : AccessRoads) {
        SCOPED_TRACE(road.name);
        const fs::path folder = users.Path() / ("case" + std::to_string(m_cases++));
        ASSERT_TRUE(fs::create_directory(folder));
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
        EXPECT_EQ(
            test_support::RunWithout(test_support::GiveFilesToVolumeOwner,
                                     [&] { return Save(road, folder) && Save(road, folder); }),
            0);
        ExpectSavedTwice(road, folder, test_support::VolumeOwner);
    }
}

// The same on a real exFAT volume mounted through FUSE for every user, by a user who is not its
// owner, where this machine can mount one.
TEST_F(SavedFileAccessTest, EveryRoadSavesOnAnExfatVolumeAsAnotherUser) {
    const test_support::ExfatVolume volume;
    if (!volume.Refusal().empty()) {
        GTEST_SKIP() << volume.Refusal();
    }
    for (const AccessRoad& road : AccessRoads) {
        SCOPED_TRACE(road.name);
        const fs::path folder = volume.Path() / ("case" + std::to_string(m_cases++));
        ASSERT_TRUE(fs::create_directory(folder));
        EXPECT_EQ(test_support::TextAsUser(test_support::UnprivilegedUser,
                                           [&] {
                                               return Save(road, folder) && Save(road, folder)
                                                          ? "saved"
                                                          : "failed";
                                           }),
                  "saved");
        ExpectSavedTwice(road, folder, 0);
    }
}

// Where a file's access cannot be kept on a file system whose extended attributes are read-only
// (its own list, or its mode beside the user a team folder's default list names, whom the new file
// would carry), every road refuses the save with the one message that says so, under the file's
// name, and no other: the file keeps its bytes and its access.
TEST_F(SavedFileAccessTest, EveryRoadSaysSoWhereAFilesAccessCannotBeKept) {
    const struct {
        const char* name;
        const test_support::FolderKind& folder;
        const char* list; // the saved file's
    } cases[] = {
        {"own list", test_support::FolderKinds[0], test_support::OwnList},
        {"mode in a team folder", test_support::FolderKinds[2], "u::rw-,g::rw-,o::---"},
    };
    for (const auto& c : cases) {
        for (const AccessRoad& road : AccessRoads) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << road.name);
            const fs::path folder = Folder(c.folder);
            if (folder.empty()) {
                GTEST_SKIP() << "the test's file system holds no access lists";
            }
            ASSERT_TRUE(Save(road, folder));
            const fs::path target = Target(road, folder);
            if (!test_support::SetAccessList(target, c.list)) {
                GTEST_SKIP() << "the test's file system holds no access lists";
            }
            const FileAccessRecord before = AccessOf(target);
            const std::vector<uint8_t> old = BytesOf(target);
            const std::vector<std::string> told = {
                target.string() + "\n\n" +
                std::string(settings::ShellText(settings::AccessNotKeptText))};
            EXPECT_EQ(
                test_support::RunWithout(test_support::RefuseAttributeWrites,
                                         [&] {
                                             const SaveOutcome outcome = SaveTelling(road, folder);
                                             return !outcome.saved && outcome.messages == told;
                                         }),
                0);
            EXPECT_EQ(BytesOf(target), old);
            EXPECT_EQ(AccessOf(target), before);
        }
    }
}

// The places a team shares a folder on, for a member who is not the owner the place shows: a share
// that shows every file as one member's and judges access by modes (bindfs with a forced owner and
// group, as a CIFS share with a forced owner), the exFAT volume, the FAT32 volume through the
// FUSE FAT driver and the SFTP share mounted for every user, and a team folder on the test's own
// file system, with and without a default list. On each, every road gives its files under a new
// name what touch gives a file there, and over the files it made (given the team's 0660) what cp
// leaves, as near the team's mode as the place lets the member give it, and the member may read
// and write them again; each drawing opens whole with its picture, as any reader opens it, and
// nothing else is left beside them. Under the umask of a team's members (007).
TEST_F(SavedFileAccessTest, EveryRoadLeavesAMemberFilesHeMayOpenWhereverHisTeamShares) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a member of a team needs the administrator to become";
    }
    const test_support::TeamShare team;
    const test_support::ExfatVolume exfat;
    const test_support::Fat32Volume fat;
    const test_support::SftpShare sftp;
    const test_support::FolderForUsers users;
    ASSERT_FALSE(users.Path().empty());
    const struct {
        const char* name;
        const test_support::MountedVolume* mount; // nullptr: the test's own file system
        uid_t member;
        const char* list; // the folder's default list, nullptr for none
    } places[] = {
        {"team share", &team, test_support::StrangerUid, nullptr},
        {"exFAT volume", &exfat, test_support::UnprivilegedUser, nullptr},
        {"FAT32 volume", &fat, test_support::UnprivilegedUser, nullptr},
        {"SFTP share", &sftp, test_support::UnprivilegedUser, nullptr},
        {"team folder", nullptr, test_support::StrangerUid, nullptr},
        {"team folder with a default list", nullptr, test_support::StrangerUid,
         test_support::FolderKinds[2].list},
    };
    for (const auto& place : places) {
        if (place.mount != nullptr && !place.mount->Refusal().empty()) {
            std::cout << place.name << " skipped: " << place.mount->Refusal() << "\n";
            continue;
        }
        for (const AccessRoad& road : PlaceRoads) {
            SCOPED_TRACE(testing::Message() << place.name << ", " << road.name);
            const fs::path folder = (place.mount != nullptr ? place.mount->Path() : users.Path()) /
                                    ("case" + std::to_string(m_cases++));
            ASSERT_TRUE(fs::create_directory(folder));
            chmod(folder.c_str(), 0777);
            if (place.list != nullptr && !test_support::SetDefaultList(folder, place.list)) {
                continue; // the file system holds no access lists
            }
            const std::vector<fs::path> written = Written(road, folder);
            // The mode touch gives a new file there, then the one cp leaves of the team's file.
            for (const char* made : {"touched", "copied"}) {
                const std::optional<std::string> told = SavedAsMember(place.member, road, folder);
                ASSERT_TRUE(told.has_value());
                EXPECT_EQ(told->substr(0, told->find(' ')), "saved") << made << ": " << *told;
                const mode_t expected = static_cast<mode_t>(std::stoul(
                    told->substr(told->find(' ') == std::string::npos ? 0 : told->find(' ') + 1),
                    nullptr, 8));
                std::set<std::string> names;
                for (const fs::path& file : written) {
                    EXPECT_EQ(AccessOf(file).mode & 0777, expected) << made << " " << file;
                    names.insert(file.filename().string());
                    // The team's file: the owner's, the team's to read and write.
                    [[maybe_unused]] const int given =
                        chown(file.c_str(), test_support::TeamShareOwner,
                              test_support::TeamShareGroup) +
                        chmod(file.c_str(), 0660);
                }
                if (road.backup && std::string(made) == "copied") {
                    names.insert("plan.vk~");
                }
                EXPECT_EQ(test_support::NameSet(folder), names) << made;
                if (WritesADrawing(road)) {
                    EXPECT_EQ(ElementsAt(written.front()), road.picture != nullptr ? 4 : 3) << made;
                }
            }
        }
    }
}

// A member whose umask takes the team's write access from the files he makes (022) cannot save
// over the team's drawing on a share that lets only its owner shown change a mode: the file would
// be one he may no longer write. Every road refuses, the save commands with the message that the
// file's access cannot be kept there, and leaves the drawing as it was and nothing beside it.
TEST_F(SavedFileAccessTest, AMemberWhoseUmaskTakesTheTeamsWriteAccessIsRefusedOnATeamShare) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a member of a team needs the administrator to become";
    }
    const test_support::TeamShare team;
    if (!team.Refusal().empty()) {
        GTEST_SKIP() << team.Refusal();
    }
    for (const AccessRoad& road : PlaceRoads) {
        SCOPED_TRACE(road.name);
        const fs::path folder = team.Path() / ("case" + std::to_string(m_cases++));
        ASSERT_TRUE(fs::create_directory(folder));
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
        const fs::path target = Target(road, folder);
        ASSERT_EQ(SavedAsMember(test_support::StrangerUid, road, folder)->substr(0, 5), "saved");
        for (const fs::path& file : Written(road, folder)) {
            ASSERT_EQ(chmod(file.c_str(), 0660), 0);
        }
        const std::vector<uint8_t> old = BytesOf(target);
        const std::set<std::string> names = test_support::NameSet(folder);
        const std::string told =
            road.r12 ? "refused "
                     : "refused " + target.string() + "\n\n" +
                           std::string(settings::ShellText(settings::AccessNotKeptText));
        EXPECT_EQ(SavedAsMember(test_support::StrangerUid, road, folder, 022), told);
        EXPECT_EQ(BytesOf(target), old);
        EXPECT_EQ(AccessOf(target).mode & 0777, 0660u);
        EXPECT_EQ(test_support::NameSet(folder), names);
    }
}

// On a share that shows every file as one member's and lets only him change a file's access, a
// drawing with a list of its own (a named reader) that another member, or that member, saves over
// keeps its list, and so does its picture; or the save says the file's access cannot be kept and
// writes nothing: the drawing keeps its bytes and its list, and nothing is left beside it.
TEST_F(SavedFileAccessTest, OnAShareOfOneOwnerADrawingsOwnListIsKeptOrTheSaveSaysSo) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a member of a team needs the administrator to become";
    }
    const test_support::TeamShare team;
    if (!team.Refusal().empty()) {
        GTEST_SKIP() << team.Refusal();
    }
    for (const uid_t saver : {test_support::StrangerUid, test_support::TeamShareOwner}) {
        for (const AccessRoad& road : AccessRoads) {
            SCOPED_TRACE(testing::Message() << "saved by " << saver << ", " << road.name);
            const std::string name = "case" + std::to_string(m_cases++);
            const fs::path folder = team.Path() / name;
            ASSERT_TRUE(fs::create_directory(folder));
            ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
            ASSERT_EQ(SavedAsMember(test_support::StrangerUid, road, folder)->substr(0, 5),
                      "saved");
            std::vector<FileAccessRecord> before;
            for (const fs::path& file : Written(road, folder)) {
                if (!test_support::SetAccessList(team.Underneath() / name / file.filename(),
                                                 "u::rw-,u:nobody:r--,g::rw-,m::rw-,o::---")) {
                    GTEST_SKIP() << "the test's file system holds no access lists";
                }
                before.push_back(AccessOf(file));
                ASSERT_FALSE(before.back().list.empty());
            }
            const fs::path target = Target(road, folder);
            const std::vector<uint8_t> old = BytesOf(target);
            const std::set<std::string> names = test_support::NameSet(folder);
            const std::optional<std::string> told = SavedAsMember(saver, road, folder);
            ASSERT_TRUE(told.has_value());
            if (told->starts_with("saved")) {
                for (size_t n = 0; n < before.size(); ++n) {
                    EXPECT_EQ(AccessOf(Written(road, folder)[n]).list, before[n].list);
                }
                continue;
            }
            EXPECT_EQ(*told, "refused " + target.string() + "\n\n" +
                                 std::string(settings::ShellText(settings::AccessNotKeptText)));
            EXPECT_EQ(BytesOf(target), old);
            EXPECT_EQ(AccessOf(target), before.front());
            EXPECT_EQ(test_support::NameSet(folder), names);
        }
    }
}

// Where a drawing's access cannot be kept (its mode beside the user a team folder's default list
// names, on a share with read-only extended attributes), every save with backups is refused with
// the message that says so, and leaves nothing beside the drawing: the next save finds the same
// temporary name free and refuses the same way, never with the message that no backup name is
// left.
TEST_F(SavedFileAccessTest, RefusedSavesLeaveNoTemporaryNamesBehind) {
    const test_support::TeamShare share({"--xattr-ro"}, false);
    if (!share.Refusal().empty()) {
        GTEST_SKIP() << share.Refusal();
    }
    const AccessRoad& road = AccessRoads[1];
    ASSERT_TRUE(road.backup);
    const fs::path folder = share.Path();
    if (!test_support::SetDefaultList(share.Underneath(), test_support::FolderKinds[2].list)) {
        GTEST_SKIP() << "the test's file system holds no access lists";
    }
    const fs::path target = Target(road, folder);
    ASSERT_TRUE(Save(road, folder));
    ASSERT_TRUE(test_support::SetAccessList(share.Underneath() / target.filename(),
                                            "u::rw-,g::r--,o::---"));
    const std::vector<uint8_t> old = BytesOf(target);
    const std::set<std::string> names = test_support::NameSet(folder);
    const std::vector<std::string> told = {
        target.string() + "\n\n" + std::string(settings::ShellText(settings::AccessNotKeptText))};
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        const SaveOutcome outcome = SaveTelling(road, folder);
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.messages, told);
        EXPECT_EQ(test_support::NameSet(folder), names);
        EXPECT_EQ(BytesOf(target), old);
    }
}

} // namespace
} // namespace shell
