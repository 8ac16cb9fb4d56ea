#pragma once
// The PDF file written by save-as-PDF. The print job drives it page by page: the page renderer
// writes each page's content operators and resource entries into two work files, and at the end
// the writer assembles pages, images, page tree, catalog, information dictionary,
// cross-reference table and trailer into the output file.
//
// One save, in this order: CreatePdfFile; per page OpenPageResourceFile, OpenPageContentFile,
// the renderer's lines, ClosePageContentFile, ClosePageResourceFile, EndPdfPage and a look at
// Error(); then WritePdfPages, WritePdfImages, WritePdfTrailer; finally CommitPdfFile when all went
// well, or AbortPdfFile after a failure or a cancel. The output is written under a temporary name
// beside the chosen path and only CommitPdfFile puts it in place, so a failed or cancelled save
// leaves the user's file as it was and no partial file or work file behind.
//
// The same object reads a PDF file for the page import: that side is PdfReader.

#include "print/bitmap_pixels.h"
#include "print/pdf_reader.h"
#include "print/work_files.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace print {

class FileWriter;
class OutputFile;

// One finished page and its work files, held until the page has been copied and then removed.
struct PdfPageRecord {
    WorkFile content;
    WorkFile resource; // its path empty when the page has no resources
    int32_t pageNumber = 0;
    int32_t contentsNumber = 0;
    int32_t resourcesNumber = 0; // 0 when the page has no resources
    int64_t contentLength = 0;
    int64_t resourceLength = 0;
};

// One distinct bitmap: its image object, and the object after the stream that holds its length.
struct PdfImageRecord {
    int32_t imageNumber = 0;
    int32_t lengthNumber = 0;
    BitmapHandle bitmap = 0;
};

// One distinct font of the texts written, in registration order. The key is the face as the
// font reported it, the flags, the italic angle, italic and bold.
struct PdfFontRecord {
    std::string faceName;         // without a leading "@"
    std::string originalFaceName; // "@" first for a vertical-writing face
    int32_t flags = 4;            // the descriptor's /Flags
    int32_t italicAngle = 0;
    int32_t italic = 0;
    int32_t bold = 0;
    double widthRatio = 1.0; // average character width over the height of the registering font
    int32_t fontNumber = 0;  // also the resource name's number ("/F" and it)
    int32_t secondNumber = 0;      // TrueType: its descriptor; Shift-JIS: its CID font
    int32_t descriptorNumber = -1; // Shift-JIS: its descriptor; -1 for TrueType
};

struct PdfDate {
    int year = 0;
    int month = 0; // 1-12
    int day = 0;
};

class CPdfDocument : public PdfReader {
public:
    // Operations that can fail return Ok or Failed; every failure also sets the error state.
    static constexpr int16_t Ok = 0;
    static constexpr int16_t Failed = -1;
    // CommitPdfFile: the file cannot keep the access it is to have on its folder's file system.
    static constexpr int16_t AccessNotKept = -2;

    explicit CPdfDocument(FileWriter& writer);
    CPdfDocument();
    ~CPdfDocument() override;
    CPdfDocument(const CPdfDocument&) = delete;
    CPdfDocument& operator=(const CPdfDocument&) = delete;

    // Set by the caller before CreatePdfFile.
    int16_t m_monochrome = 0;  // non-zero: grey samples and black colours
    double m_paperWidth = 0.0; // page size in millimetres
    double m_paperHeight = 0.0;
    std::string m_path;          // the PDF file to write
    std::string m_dataFolder;    // work files; empty means the per-user data folder
    double m_resolution = 360.0; // dots per inch of the page device the print job renders to
    std::optional<PdfDate> m_creationDate; // date of the information dictionary; today when unset
    std::vector<PdfFontRecord> m_fontRecords;

    // 0, or -1 once any writer operation has failed; never reset.
    int16_t Error() const { return m_error; }

    // Makes the temporary of the output beside m_path, with the access the file is to have;
    // AccessNotKept where it cannot be given that access there.
    int16_t CreatePdfFile();
    int16_t OpenPageResourceFile();
    int16_t OpenPageContentFile();
    void ClosePageContentFile();
    void ClosePageResourceFile();
    int16_t WriteContentLine(std::string_view text);
    int16_t WriteResourceLine(std::string_view text);
    int16_t WritePdfLine(std::string_view text);
    // Turns the closed work files into a page; a page without content is dropped.
    int16_t EndPdfPage();

    // Object numbers are handed out from 1 on.
    int32_t NextObjectNumber();
    // Remembers the output position as the offset of the object and returns it; -1 without an
    // output file.
    int64_t RecordObjectOffset(int32_t number);
    // The offset recorded first for the number; 0 when it was never recorded.
    int64_t GetObjectOffset(int32_t number) const;

    // Resources of the page being rendered; each number is listed once, in first-use order.
    void UsePageFont(int32_t number);
    void UsePageImage(int32_t number);
    int GetPageFontCount() const { return static_cast<int>(m_pageFontNumbers.size()); }
    int GetPageImageCount() const { return static_cast<int>(m_pageImageNumbers.size()); }
    // Writes the page's "/Font" and "/XObject" entries as resource lines.
    int16_t WritePageResourceDict();
    void ClearPageResources();

    // The image object number of a bitmap, registered with two new numbers on first use.
    int32_t RegisterPdfImage(BitmapHandle bitmap);

    int16_t WritePdfPages();
    int16_t WritePdfImages(const BitmapPixels& bitmaps);
    int16_t WritePdfTrailer();
    // Puts the finished file in place under m_path; fails unless the trailer is written and no
    // operation failed, and then removes the output as AbortPdfFile does. AccessNotKept where
    // the file could not take the access it is to have (platform::AccessNotKeptError).
    int16_t CommitPdfFile();
    // Closes every file and removes the unfinished output and all work files.
    void AbortPdfFile();

private:
    int16_t Fail();
    std::string WorkFolder() const;
    int16_t OpenWorkFile(std::unique_ptr<OutputFile>& file, WorkFile& work,
                         std::string_view prefix);
    bool CloseWorkFile(std::unique_ptr<OutputFile>& file, WorkFile& work, int64_t& size);
    int16_t WriteLine(OutputFile* file, std::string_view text);
    int16_t WriteLines(std::initializer_list<std::string_view> lines);
    int16_t CopyFileData(const WorkFile& source);
    int16_t WritePage(PdfPageRecord& page);
    int16_t WriteImage(const PdfImageRecord& image, const BitmapPixels& bitmaps);
    int16_t WritePageTree();
    int16_t WriteCatalog();
    int16_t WriteInformation(const PdfDate& date);
    int16_t WriteCrossReference(int64_t& tableOffset);
    std::string MediaBoxLine() const;
    void DiscardFiles();

    int32_t m_catalogNumber = 0;
    int32_t m_pagesNumber = 0;
    int32_t m_infoNumber = 0;
    std::vector<int32_t> m_pageFontNumbers;
    std::vector<int32_t> m_pageImageNumbers;
    std::vector<int32_t> m_kids;
    std::vector<int32_t> m_objectNumbers;
    std::vector<int64_t> m_objectOffsets;
    std::vector<PdfPageRecord> m_pages;
    std::vector<PdfImageRecord> m_imageRecords;
    std::unique_ptr<OutputFile> m_file;
    std::unique_ptr<OutputFile> m_contentFile;
    std::unique_ptr<OutputFile> m_resourceFile;
    int32_t m_lastObjectNumber = 0;
    int16_t m_error = 0;

    FileWriter& m_writer;
    std::string m_outputTempPath; // the output under its temporary name until it is committed
    WorkFile m_content;           // work files of the page being written
    WorkFile m_resource;
    int64_t m_contentSize = 0;
    int64_t m_resourceSize = 0;
    bool m_trailerWritten = false;
};

} // namespace print
