/*
 * Builds a PDF in a temporary output file that takes the target's name only when CommitPdfFile
 * succeeds. Each page's content and resource lines first go to two work files; EndPdfPage closes
 * them, reserves the page's object numbers and queues the page with its still open descriptors for
 * copying. Errors recorded through Fail stay in m_error and make a later commit discard
 * everything. CreatePdfFile has to come before any output line or object offset, and the trailer
 * must be written before the commit.
 */
#include "print/pdf_document.h"

#include "print/output_file.h"
#include "print/pdf_number.h"
#include "print/work_files.h"

#include "platform/app_folders.h"
#include "platform/file_access.h"
#include "platform/file_replacement.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace print {

CPdfDocument::CPdfDocument(FileWriter& writer) : m_writer(writer) {}

CPdfDocument::CPdfDocument() : CPdfDocument(SystemFileWriter()) {}

// Without a commit this removes the unfinished output; after one, m_outputTempPath is empty and
// the finished file is left alone.
CPdfDocument::~CPdfDocument() {
    DiscardFiles();
}

int16_t CPdfDocument::Fail() {
    m_error = Failed;
    return Failed;
}

// A data folder that was set takes precedence over the program's user folder.
std::string CPdfDocument::WorkFolder() const {
    if (!m_dataFolder.empty()) {
        return m_dataFolder;
    }
    return platform::ResolveAppFolders(platform::CorvexProgram, platform::RunningProgramPath())
        .userFolder.string();
}

// Refuses an empty path and a second call while an output is open. AccessNotKept is only the
// returned reason; m_error holds Failed in that case too.
int16_t CPdfDocument::CreatePdfFile() {
    if (m_file || m_path.empty()) {
        return Fail();
    }
    platform::CreatedFile created =
        platform::CreateReplacementSibling(m_path, platform::FileAccess::Shared);
    if (created.fd < 0) {
        // errno is read at once, before another call can change it.
        const bool accessNotKept = errno == platform::AccessNotKeptError;
        Fail();
        return accessNotKept ? AccessNotKept : Failed;
    }
    RemoveAbandonedWorkFiles(WorkFolder());
    m_outputTempPath = created.path;
    m_file = std::make_unique<OutputFile>(created.fd, m_writer);
    if (!m_file->PutText("%PDF-1.2\n\n")) {
        m_file.reset();
        RemoveWorkFile(m_outputTempPath);
        return Fail();
    }
    return Ok;
}

// Content and resource files share this; only the prefix differs. On failure file is left null, so
// later writes to it fail as well.
int16_t CPdfDocument::OpenWorkFile(std::unique_ptr<OutputFile>& file, WorkFile& work,
                                   std::string_view prefix) {
    // A work file left from an unfinished page is not wanted any more.
    file.reset();
    RemoveWorkFile(work);
    std::string folder = WorkFolder();
    if (!EnsureFolder(folder)) {
        return Fail();
    }
    platform::CreatedFile created =
        platform::CreateUniqueFile(folder, prefix, WorkFileExtension, 0600);
    // Every finished page holds its work files open until they are copied: a long document may
    // need more descriptors than a process gets at first.
    if (created.fd < 0 && errno == EMFILE && platform::RaiseOpenFileLimit()) {
        created = platform::CreateUniqueFile(folder, prefix, WorkFileExtension, 0600);
    }
    if (created.fd < 0) {
        return Fail();
    }
    work.path = created.path;
    file = std::make_unique<OutputFile>(created.fd, m_writer);
    return Ok;
}

int16_t CPdfDocument::OpenPageResourceFile() {
    // Cleared here because CloseWorkFile leaves the size alone when no file is open, and an
    // earlier length would otherwise count for this page.
    m_resourceSize = 0;
    return OpenWorkFile(m_resourceFile, m_resource, ResourceWorkPrefix);
}

int16_t CPdfDocument::OpenPageContentFile() {
    m_contentSize = 0;
    return OpenWorkFile(m_contentFile, m_content, ContentWorkPrefix);
}

// The file is no longer written, but its descriptor stays open (and the file locked) until the
// page has been copied.
bool CPdfDocument::CloseWorkFile(std::unique_ptr<OutputFile>& file, WorkFile& work, int64_t& size) {
    // No open file is a success and leaves size as it was. So EndPdfPage may follow
    // ClosePageContentFile and still find the length which that call stored.
    if (!file) {
        return true;
    }
    // The length has to be read before Detach gives the descriptor away. The descriptor then
    // belongs to work.held, and a negative one counts as a failure.
    size = file->Position();
    work.held = platform::FileDescriptor(file->Detach());
    file.reset();
    if (work.held.Get() < 0) {
        Fail();
        return false;
    }
    return true;
}

void CPdfDocument::ClosePageContentFile() {
    CloseWorkFile(m_contentFile, m_content, m_contentSize);
}

void CPdfDocument::ClosePageResourceFile() {
    CloseWorkFile(m_resourceFile, m_resource, m_resourceSize);
}

// A file that was never opened or is already closed is recorded as an error, not ignored.
int16_t CPdfDocument::WriteLine(OutputFile* file, std::string_view text) {
    if (file == nullptr || !file->PutLine(text)) {
        return Fail();
    }
    return Ok;
}

int16_t CPdfDocument::WriteContentLine(std::string_view text) {
    return WriteLine(m_contentFile.get(), text);
}

int16_t CPdfDocument::WriteResourceLine(std::string_view text) {
    return WriteLine(m_resourceFile.get(), text);
}

int16_t CPdfDocument::WritePdfLine(std::string_view text) {
    return WriteLine(m_file.get(), text);
}

int16_t CPdfDocument::WriteLines(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) {
        if (WritePdfLine(line) != Ok) {
            return Failed;
        }
    }
    return Ok;
}

// Queues the page, or drops it. A page with no content bytes is not an error: its work files are
// removed, it uses no object numbers, and the result is Ok even if resource lines were written.
int16_t CPdfDocument::EndPdfPage() {
    bool contentClosed = CloseWorkFile(m_contentFile, m_content, m_contentSize);
    bool resourceClosed = CloseWorkFile(m_resourceFile, m_resource, m_resourceSize);
    int64_t contentSize = std::exchange(m_contentSize, 0);
    int64_t resourceSize = std::exchange(m_resourceSize, 0);
    if (!contentClosed || !resourceClosed || contentSize == 0) {
        RemoveWorkFile(m_content);
        RemoveWorkFile(m_resource);
        return contentClosed && resourceClosed ? Ok : Failed;
    }
    PdfPageRecord page;
    page.contentLength = contentSize;
    // Numbers are reserved in the order page, contents, resources. After object 7 a page gets 8, 9
    // and 10; without resource lines it gets 8 and 9, and the next page starts at 10.
    page.pageNumber = NextObjectNumber();
    page.contentsNumber = NextObjectNumber();
    page.content = std::move(m_content);
    // The page record now owns the work file. A fresh WorkFile keeps the next OpenWorkFile, which
    // removes what m_content names, away from it.
    m_content = WorkFile();
    if (resourceSize > 0) {
        page.resourceLength = resourceSize;
        page.resourcesNumber = NextObjectNumber();
        page.resource = std::move(m_resource);
        m_resource = WorkFile();
    } else {
        RemoveWorkFile(m_resource);
    }
    m_pages.push_back(std::move(page));
    return Ok;
}

int32_t CPdfDocument::NextObjectNumber() {
    return ++m_lastObjectNumber;
}

// Takes the output's present position, so it must be called just before the object's first line is
// written. Numbers and offsets are parallel lists and must grow together; without an output
// nothing is recorded and -1 is returned.
int64_t CPdfDocument::RecordObjectOffset(int32_t number) {
    if (!m_file) {
        return -1;
    }
    int64_t position = m_file->Position();
    m_objectNumbers.push_back(number);
    m_objectOffsets.push_back(position);
    return position;
}

// Gives 0 for a number that was not recorded, which no object can have because the file header
// stands there. If a number was recorded twice, the first offset counts.
int64_t CPdfDocument::GetObjectOffset(int32_t number) const {
    auto found = std::find(m_objectNumbers.begin(), m_objectNumbers.end(), number);
    if (found == m_objectNumbers.end()) {
        return 0;
    }
    return m_objectOffsets[static_cast<size_t>(found - m_objectNumbers.begin())];
}

// Each number is kept once, in order of first use, so the font dictionary gets no key twice.
void CPdfDocument::UsePageFont(int32_t number) {
    if (std::find(m_pageFontNumbers.begin(), m_pageFontNumbers.end(), number) ==
        m_pageFontNumbers.end()) {
        m_pageFontNumbers.push_back(number);
    }
}

void CPdfDocument::UsePageImage(int32_t number) {
    if (std::find(m_pageImageNumbers.begin(), m_pageImageNumbers.end(), number) ==
        m_pageImageNumbers.end()) {
        m_pageImageNumbers.push_back(number);
    }
}

// Resource names come from object numbers: font 5 is /F5 and image 5 is /Im5, and the page's
// content has to use the same names. An empty list writes no line. The resource file must still be
// open, and the lists stay filled until ClearPageResources, without which they would carry over to
// the next page.
int16_t CPdfDocument::WritePageResourceDict() {
    if (!m_pageFontNumbers.empty()) {
        std::string line = "/Font << ";
        for (int32_t number : m_pageFontNumbers) {
            line += "/F" + PdfInteger(number) + " " + PdfReference(number) + " ";
        }
        if (WriteResourceLine(line + ">>") != Ok) {
            return Failed;
        }
    }
    if (!m_pageImageNumbers.empty()) {
        std::string line = "/XObject << ";
        for (int32_t number : m_pageImageNumbers) {
            line += "/Im" + PdfInteger(number) + " " + PdfReference(number) + " ";
        }
        if (WriteResourceLine(line + ">>") != Ok) {
            return Failed;
        }
    }
    return Ok;
}

void CPdfDocument::ClearPageResources() {
    m_pageFontNumbers.clear();
    m_pageImageNumbers.clear();
}

// Replaces the target only after a complete write; on failure before the rename, the file at
// m_path keeps its contents.
int16_t CPdfDocument::CommitPdfFile() {
    if (m_error != 0 || !m_trailerWritten || !m_file) {
        DiscardFiles();
        return Fail();
    }
    // The output has had its access from its creation; it is given again, in case the file it
    // replaces changed meanwhile.
    const bool accessGiven =
        platform::TakeFinalAccess(m_file->Descriptor(), m_path, platform::FileAccess::Shared);
    const bool accessNotKept = !accessGiven && errno == platform::AccessNotKeptError;
    // The order matters: access, then sync, then close, and only then the rename, so the target's
    // name never passes to data that failed to reach the disk.
    const bool written = accessGiven && m_file->Sync() && m_file->Close();
    m_file.reset();
    if (!written || std::rename(m_outputTempPath.c_str(), m_path.c_str()) != 0) {
        DiscardFiles();
        Fail();
        return accessNotKept ? AccessNotKept : Failed;
    }
    // The temporary name no longer exists after the rename, so later clean-up must not look for
    // it.
    m_outputTempPath.clear();
    return Ok;
}

void CPdfDocument::AbortPdfFile() {
    DiscardFiles();
    m_kids.clear();
    m_objectNumbers.clear();
    m_objectOffsets.clear();
}

// Writers are closed before their files are removed. The loop covers finished pages, whose work
// files were moved out of m_content and m_resource.
void CPdfDocument::DiscardFiles() {
    m_file.reset();
    m_contentFile.reset();
    m_resourceFile.reset();
    RemoveWorkFile(m_outputTempPath);
    RemoveWorkFile(m_content);
    RemoveWorkFile(m_resource);
    for (PdfPageRecord& page : m_pages) {
        RemoveWorkFile(page.content);
        RemoveWorkFile(page.resource);
    }
}

} // namespace print
