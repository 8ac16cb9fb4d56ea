/*
 * Loads, changes and saves INI files on disk through IniFile, then looks at the result from
 * outside the object. The fixture gives a path inside a new folder, and a test either writes a
 * file there first or lets Set create it. Load comes before the first Set or RemoveSection. The
 * outcome is then read from the raw text, the stat data or a second IniFile on the same path,
 * while WriteCount tells a skipped write from one that stored the same text.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "tests/support/run_python.h"

using namespace platform;
using test_support::RunPython;
namespace fs = std::filesystem;

namespace {

class IniFileTest : public testing::Test {
protected:
    void SetUp() override {
        std::string folder = testing::TempDir() + "ini_file_XXXXXX";
        // mkdtemp puts the final name into the string's own buffer, so the path can be taken from
        // it only after this call. A failed assertion in SetUp keeps the test body from running.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_path = m_folder / "corvex.ini";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string FileText() const {
        // The status is dropped here, so a failed read shows up only as text that does not match.
        FileReadResult file = ReadSmallFile(m_path, MaxIniFileBytes);
        return file.bytes;
    }

    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        // The iterator's order is unspecified, so a comparison with more than one expected name
        // would need the names sorted first.
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    fs::path m_folder;
    fs::path m_path;
};

// The return type needs the word struct because the function stat hides the type's name. EXPECT is
// used since ASSERT cannot return from a function with a result; on failure the caller gets a
// zeroed structure.
struct stat StatOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info;
}

} // namespace

TEST_F(IniFileTest, WritesOnlyWhenAValueChanges) {
    IniFile file(m_path);
    EXPECT_EQ(file.Load(), FileReadStatus::Missing);
    ASSERT_TRUE(file.Set("Condition", "ItemHelp", "On"));
    EXPECT_EQ(file.WriteCount(), 1u);
    struct stat before = StatOf(m_path);

    // The names differ from the stored ones only in case and the value is equal, so this counts as
    // no change.
    EXPECT_TRUE(file.Set("CONDITION", "itemhelp", "On"));
    EXPECT_EQ(file.WriteCount(), 1u);
    struct stat after = StatOf(m_path);
    // Replacing the file would normally give another inode, and rewriting it in place another
    // modification time, so both are compared.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    EXPECT_TRUE(file.Set("Condition", "ItemHelp", "Off"));
    EXPECT_EQ(file.WriteCount(), 2u);
    EXPECT_EQ(FileText(), "[Condition]\nItemHelp=Off\n");
}

// The serial ports' settings are stored under the port names with their colons.
TEST_F(IniFileTest, PortKeysWithAColonLoadAndSaveUnchanged) {
    const std::string ports = "[Ports]\nCOM1:=9600,8,n,1,p\nCOM2:=19200,7,e,2,x\n";
    { std::ofstream(m_path) << ports; }
    IniFile file(m_path);
    ASSERT_EQ(file.Load(), FileReadStatus::Ok);
    EXPECT_EQ(file.Find("Ports", "COM1:"), "9600,8,n,1,p");
    EXPECT_EQ(file.Find("Ports", "COM1"), std::nullopt) << "the colon is part of the key";
    ASSERT_TRUE(file.Set("Condition", "ItemHelp", "On"));
    // The new section goes to the end after one blank line, and the text before it stays byte for
    // byte.
    EXPECT_EQ(FileText(), ports + "\n[Condition]\nItemHelp=On\n");
    ASSERT_TRUE(file.Set("Ports", "COM9:", "4800,8,n,1,n"));
    IniFile reread(m_path);
    reread.Load();
    EXPECT_EQ(reread.Find("Ports", "COM2:"), "19200,7,e,2,x");
    EXPECT_EQ(reread.Find("Ports", "COM9:"), "4800,8,n,1,n");
}

TEST_F(IniFileTest, ReplacesTheFileThroughATemporarySibling) {
    IniFile file(m_path);
    file.Load();
    ASSERT_TRUE(file.Set("A", "k", "1"));
    // A file that Set creates is open to its owner only; one that already exists hands its mode on
    // to its replacement, as the 0640 below shows.
    EXPECT_EQ(StatOf(m_path).st_mode & 0777, 0600u);
    ASSERT_EQ(chmod(m_path.c_str(), 0640), 0);
    ASSERT_TRUE(file.Set("A", "k", "2"));
    EXPECT_EQ(StatOf(m_path).st_mode & 0777, 0640u);
    // The temporary file must be gone once the write is done.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"corvex.ini"});
}

TEST_F(IniFileTest, HeldWritesReachTheDiskOnce) {
    IniFile file(m_path);
    file.Load();
    file.HoldWrites();
    // While writes are held, Set still returns true but changes only memory; the three changes
    // then reach the disk as one write in ReleaseWrites.
    EXPECT_TRUE(file.Set("A", "x", "1"));
    EXPECT_TRUE(file.Set("A", "y", "2"));
    EXPECT_TRUE(file.Set("B", "x", "3"));
    EXPECT_FALSE(fs::exists(m_path));
    EXPECT_TRUE(file.ReleaseWrites());
    EXPECT_EQ(file.WriteCount(), 1u);
    EXPECT_EQ(FileText(), "[A]\nx=1\ny=2\n\n[B]\nx=3\n");
}

TEST_F(IniFileTest, KeepsChangesOfAnotherProgramSharingTheFile) {
    IniFile first(m_path);
    IniFile second(m_path);
    first.Load();
    // Both objects load before the file exists, so the second knows nothing of DispMode. Its Set
    // has to merge with the file on disk, or it would write that key away.
    second.Load();
    ASSERT_TRUE(first.Set("Condition", "DispMode", "On"));
    ASSERT_TRUE(second.Set("Color", "Custom1", "1,2,3"));
    EXPECT_EQ(second.Find("Condition", "DispMode"), "On");

    IniFile reread(m_path);
    ASSERT_EQ(reread.Load(), FileReadStatus::Ok);
    EXPECT_EQ(reread.Find("Condition", "DispMode"), "On");
    EXPECT_EQ(reread.Find("Color", "Custom1"), "1,2,3");
}

TEST_F(IniFileTest, RefusesNamesAndValuesThatWouldBreakTheFile) {
    IniFile file(m_path);
    file.Load();
    // Written out, this would be the line key=x=1, which reads back as key with the value x=1. The
    // line break in the next value, or in the section name after it, would likewise start a line
    // of its own.
    EXPECT_FALSE(file.Set("A", "key=x", "1"));
    EXPECT_FALSE(file.Set("A", "key", "two\nlines"));
    EXPECT_FALSE(file.Set("A\n[B]", "key", "1"));
    EXPECT_FALSE(fs::exists(m_path));
}

TEST_F(IniFileTest, NeverReplacesAFileItCannotRead) {
    {
        std::ofstream out(m_path, std::ios::binary);
        out << "[Keep]\nme=1\n";
    }
    // Growing the file by resizing keeps its first lines intact, so its size, one byte over the
    // limit, is the only reason for Load to fail.
    fs::resize_file(m_path, MaxIniFileBytes + 1);
    IniFile file(m_path);
    EXPECT_EQ(file.Load(), FileReadStatus::Failed);
    EXPECT_FALSE(file.Set("A", "k", "v"));
    EXPECT_EQ(fs::file_size(m_path), MaxIniFileBytes + 1);
    EXPECT_EQ(file.WriteCount(), 0u);
}

TEST_F(IniFileTest, WritesThroughALinkToTheLinkedFile) {
    fs::path target = m_folder / "real.ini";
    // The link's target does not exist yet, so Set has to create real.ini. Renaming a new file
    // onto m_path would replace the link itself.
    fs::create_symlink(target, m_path);
    IniFile file(m_path);
    file.Load();
    ASSERT_TRUE(file.Set("A", "k", "v"));
    EXPECT_TRUE(fs::is_symlink(m_path));
    EXPECT_EQ(FileText(), "[A]\nk=v\n");
}

TEST_F(IniFileTest, WrittenFileReadsTheSameInConfigparser) {
    struct Entry {
        const char* section;
        const char* key;
        const char* value;
    };
    const Entry entries[] = {
        {"CopyOut", "Width", "0.1,0.2,0.3,,5"},
        {"CopyOut", "Monochrome", "Off"},
        {"LeyaName", "LeyaNo1", "\x95\x5C\x8E\xA6\x82\xA0"}, // Shift-JIS, a 0x5C trail byte
        {"CustomModelCAM.\x83\x82\x83\x66\x83\x8B", "Port", "USB :"},
        {"Attribute", "Template", "%d,%.3lf ; # = [x]"},
        {"Condition", "Empty", ""},
    };
    IniFile file(m_path);
    file.Load();
    std::string expected;
    for (const Entry& entry : entries) {
        ASSERT_TRUE(file.Set(entry.section, entry.key, entry.value));
    }
    // These names must follow the order of the first Set for each section, because
    // parser.sections() lists them in file order. A section left out here would be missing from
    // the expected text.
    for (const std::string section :
         {"CopyOut", "LeyaName", "CustomModelCAM.\x83\x82\x83\x66\x83\x8B", "Attribute",
          "Condition"}) {
        for (const Entry& entry : entries) {
            if (section == entry.section) {
                expected += section + "\t" + entry.key + "\t" + entry.value + "\n";
            }
        }
    }
    // Interpolation is off so that percent signs stay as they are, and optionxform keeps the case
    // of keys, which configparser otherwise lowers. With strict on, a repeated section or key
    // raises an error and the exit status is not 0.
    const std::string script = R"(
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=True)
parser.optionxform = str
with open(sys.argv[1], encoding="cp932") as f:
    parser.read_file(f)
lines = []
for section in parser.sections():
    for key, value in parser.items(section, raw=True):
        lines.append(section + "\t" + key + "\t" + value + "\n")
sys.stdout.buffer.write("".join(lines).encode("cp932"))
)";
    int exitStatus = 0;
    std::string output = RunPython(script, m_path.string(), exitStatus);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(output, expected);
}

// A removed section goes from the disk too, while another program's keys of other sections,
// written meanwhile, stay.
TEST_F(IniFileTest, RemovingASectionMergesWithTheFileOnDisk) {
    IniFile file(m_path);
    file.Load();
    ASSERT_TRUE(file.Set("PrintExt", "L0", "00ff"));
    ASSERT_TRUE(file.Set("PrintExt", "L1", "01"));
    IniFile other(m_path);
    other.Load();
    // The first object has not seen this section when it removes its own, so its next write must
    // take it over from the disk.
    ASSERT_TRUE(other.Set("Print", "Device", "Office"));
    ASSERT_TRUE(file.RemoveSection("printext"));
    IniFile reread(m_path);
    reread.Load();
    EXPECT_FALSE(reread.Find("PrintExt", "L0").has_value());
    EXPECT_FALSE(reread.Find("PrintExt", "L1").has_value());
    EXPECT_EQ(reread.Find("Print", "Device"), "Office");
    EXPECT_EQ(FileText().find("PrintExt"), std::string::npos);
    const size_t writes = file.WriteCount();
    EXPECT_TRUE(file.RemoveSection("PrintExt")); // nothing left to remove: nothing written
    EXPECT_EQ(file.WriteCount(), writes);
}
