#pragma once
// Stand-ins around a CAM output run: the shipped machines, a destination that keeps the stream in
// memory, a busy dialog that can cancel, message boxes that are recorded, and a fresh temporary
// folder.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cam/cam_output_ui.h"
#include "cam/command_generator.h"
#include "cam/command_stream.h"
#include "cam/machine_file.h"
#include "tests/support/test_paths.h"

namespace cam::testing {

inline const std::filesystem::path ShippedMachineFile =
    (test_support::SourceFolder() + "/resources/CORVEX.PCT");

// The shipped machine of a section key ("GCODE", "TLQ220" ...; "PREVIEW" is the built-in entry).
inline MachineCommandSet ShippedMachine(const std::string& key) {
    MachineCommandSet set;
    std::string entry;
    if (key == "PREVIEW") {
        ReadMachineEntry(ShippedMachineFile, MachineListSection, PreviewMachineIndex, entry, 256);
    } else {
        for (int i = 1; ReadMachineEntry(ShippedMachineFile, MachineListSection, i, entry, 256);
             ++i) {
            std::string entryKey;
            if (SplitMachineEntry(&entryKey, nullptr, entry) && entryKey == key) {
                break;
            }
        }
    }
    MachineLoadError error;
    EXPECT_TRUE(LoadMachineCommands(ShippedMachineFile, entry, set, &error))
        << key << ": " << error.Message();
    return set;
}

// Keeps the stream in memory; each step can be made to fail.
class MemoryDestination final : public CamOutputDestination {
public:
    class FailingStream final : public CamCommandStream {
    public:
        explicit FailingStream(MemoryDestination& owner) : m_owner(owner) {}
        bool Append(std::string_view text) override {
            if (m_owner.failAfterTexts >= 0 && m_owner.texts >= m_owner.failAfterTexts) {
                return false;
            }
            ++m_owner.texts;
            return m_owner.text.Append(text);
        }

    private:
        MemoryDestination& m_owner;
    };

    bool Create() override {
        ++created;
        return !failCreate;
    }
    CamCommandStream& Stream() override { return m_stream; }
    bool Finish() override {
        ++finished;
        return !failFinish;
    }
    void Abandon() override { ++abandoned; }

    const std::string& Text() const { return text.Text(); }
    void Reset() {
        failCreate = failFinish = false;
        failAfterTexts = -1;
        texts = created = finished = abandoned = 0;
        text = {};
    }

    bool failCreate = false;
    bool failFinish = false;
    int failAfterTexts = -1;
    int texts = 0;
    int created = 0;
    int finished = 0;
    int abandoned = 0;
    CamStreamText text;

private:
    FailingStream m_stream{*this};
};

// Cancels at the given poll of the busy dialog (never when negative).
class TestProgress final : public CamProgress {
public:
    void Begin(int captionId) override { caption = captionId; }
    void Update(int64_t total, int64_t done) override {
        lastTotal = total;
        lastDone = done;
    }
    void YieldToMessages() override { ++yields; }
    bool BusyNotCancelled() override { return cancelAtPoll < 0 || polls++ < cancelAtPoll; }
    void End() override { ++ends; }

    int cancelAtPoll = -1;
    int polls = 0;
    int yields = 0;
    int caption = 0;
    int ends = 0;
    int64_t lastTotal = 0;
    int64_t lastDone = 0;
};

class RecordingMessages final : public CamMessageSink {
public:
    void ShowErrorCode(int code) override { errors.push_back(code); }
    void ShowMessage(const CamMessage& message) override { messages.push_back(message); }

    std::vector<int> errors;
    std::vector<CamMessage> messages;
};

// A fresh folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = ::testing::TempDir() + "cam_output_XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A stand-in program that writes each argument on a line of its own into the file.
inline void InstallRecorder(const std::filesystem::path& program,
                            const std::filesystem::path& record) {
    WriteBytes(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.string() + "'\n");
    ::chmod(program.c_str(), 0755);
}

// What the stand-in wrote, once it holds the expected text or a few seconds have passed.
inline std::string WaitForRecord(const std::filesystem::path& record,
                                 const std::string& expected) {
    std::string text = ReadBytes(record);
    for (int i = 0; i < 500 && text != expected; ++i) {
        usleep(10000);
        text = ReadBytes(record);
    }
    return text;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

// Compares two streams line by line first, so a failure names the first lines that differ.
inline void ExpectSameStream(const std::string& actual, const std::string& expected,
                             const std::string& what) {
    const std::vector<std::string> a = SplitLines(actual);
    const std::vector<std::string> e = SplitLines(expected);
    int reported = 0;
    for (size_t i = 0; i < std::max(a.size(), e.size()) && reported < 5; ++i) {
        const std::string got = i < a.size() ? a[i] : "(missing)";
        const std::string want = i < e.size() ? e[i] : "(missing)";
        if (got != want) {
            ADD_FAILURE() << what << " line " << i + 1 << ": got \"" << got << "\", want \"" << want
                          << "\"";
            ++reported;
        }
    }
    EXPECT_EQ(actual == expected, true) << what << " differs";
}

} // namespace cam::testing
