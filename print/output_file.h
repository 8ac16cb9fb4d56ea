#pragma once
// Files that the PDF writer produces: the output file and the page work files. Bytes reach the
// descriptor through a FileWriter, so a failing disk can be simulated; each file buffers its
// output because the writer emits it line by line and images byte by byte.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace print {

// Writes bytes to an open descriptor.
class FileWriter {
public:
    virtual ~FileWriter() = default;
    // Writes all of data; false on any error.
    virtual bool Write(int fd, std::span<const uint8_t> data) = 0;
};

// The writer that calls write(2), retrying short writes and interruptions.
FileWriter& SystemFileWriter();

// Where encoded bytes go.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // False once any write has failed.
    virtual bool Put(std::span<const uint8_t> bytes) = 0;
};

// An open file being written. An error is sticky: every later call fails too.
class OutputFile final : public ByteSink {
public:
    OutputFile(int fd, FileWriter& writer);
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Put(std::span<const uint8_t> bytes) override;
    bool PutText(std::string_view text);
    // The text and one line feed.
    bool PutLine(std::string_view text);

    // Bytes accepted so far, which is the file position of the next byte.
    int64_t Position() const { return m_position; }
    bool Failed() const { return m_failed; }

    // Writes the buffer out and asks the system to put the data on disk.
    bool Sync();
    // Writes the buffer out and closes the descriptor; false when anything failed on the way.
    bool Close();
    // Writes the buffer out and hands the descriptor over, still open, for a file that is to be
    // read again; -1 (the descriptor closed) when anything failed on the way.
    int Detach();
    // The descriptor written to, -1 once it is closed or handed over.
    int Descriptor() const { return m_fd; }

private:
    bool Flush();

    int m_fd;
    FileWriter& m_writer;
    std::vector<uint8_t> m_buffer;
    int64_t m_position = 0;
    bool m_failed = false;
};

} // namespace print
