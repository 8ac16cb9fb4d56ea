#pragma once
// The command stream of a CAM output job: the plain concatenation of the command texts, in the
// order the generator emits them, with nothing between them (line ends come from the templates).
// The job writes it into the work file of the data folder, in which every line feed is stored
// as carriage return and line feed; the output file, the preview file, the output tool and the
// spooler take it from there.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace cam {

inline constexpr std::string_view WorkFileName = "CORVEXOUT.TXT";

// Where the command texts of a job go.
class CamCommandStream {
public:
    virtual ~CamCommandStream() = default;
    // False when the text could not be stored.
    virtual bool Append(std::string_view text) = 0;
};

// Keeps the stream in memory, line feeds as they are.
class CamStreamText final : public CamCommandStream {
public:
    bool Append(std::string_view text) override {
        m_text.append(text);
        return true;
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// The work file: "CORVEXOUT.TXT" in the data folder.
std::filesystem::path WorkFilePath(const std::filesystem::path& dataFolder);

// Writes the stream into the work file. The file is opened, emptied, by the first text and
// every line feed is stored as carriage return and line feed.
class CamWorkFile final : public CamCommandStream {
public:
    explicit CamWorkFile(std::filesystem::path path);
    ~CamWorkFile() override;
    CamWorkFile(const CamWorkFile&) = delete;
    CamWorkFile& operator=(const CamWorkFile&) = delete;

    // Creates the file empty and closes it again; false when it cannot be created.
    bool Create();
    // False when the file cannot be opened or written; the text is then lost and the job must
    // not reach a machine.
    bool Append(std::string_view text) override;
    // Writes what is buffered and closes the file; false when any write of the job failed.
    bool Close();

    const std::filesystem::path& Path() const { return m_path; }

private:
    bool Open();
    bool Flush();

    std::filesystem::path m_path;
    int m_fd = -1;
    std::string m_buffer;
    bool m_failed = false;
};

} // namespace cam
