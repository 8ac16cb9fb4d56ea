#pragma once
// The reading side of the PDF document: the cross-reference and the objects of a file, the page
// list found through the page tree, the fonts of the opened page and the decoded content of that
// page, ready for the page interpreter. CPdfDocument inherits it, so one document object serves
// a save or an import; this part needs nothing of the writer and builds as a library of its own.
//
// Every walk through the file's structure (/Prev chains, the page tree, /Parent chains, font
// dictionaries) keeps a visited set and a depth bound, and all decoding is capped, so a damaged or
// hostile file ends with an error instead of a crash or a hang.

#include "print/pdf_filters.h"
#include "print/pdf_font.h"
#include "print/pdf_items.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace print {

class PdfInputFile;

// In PDF points.
struct PdfPageBox {
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
    double top = 0.0;
};

// Results of OpenPdf; the last two choose the messages "password-protected PDF files are not
// supported" and "unsupported PDF header".
constexpr int16_t PdfOpenOk = 0;
constexpr int16_t PdfOpenFailed = -1;
constexpr int16_t PdfOpenEncrypted = -23;
constexpr int16_t PdfOpenUnsupportedStructure = -24;
// The page's content streams, each counted as often as the page names it, join to more than
// PdfPageContentAllowance of the file.
constexpr int16_t PdfOpenTooMuchContent = -26;
// The memory ran out while the file was read: the program's memory code, which the open shows
// as the memory message.
constexpr int16_t PdfOpenNoMemory = -11;

// Results of ReadPdfXref.
constexpr int16_t PdfXrefEncrypted = -2;
constexpr int16_t PdfXrefNothingFound = -3;

// All decoding of one open together may not exceed this.
constexpr size_t PdfOpenDecodeLimit = 256u * 1024 * 1024;

// The bytes the joined content of one page of a file of fileBytes may hold: a fixed part that
// the pages of real files fit, and PdfContentBytesPerFileByte more for every byte of the file.
// A small file whose page names one compressed stream thousands of times goes far beyond.
constexpr size_t PdfContentFixedAllowance = 16u * 1024 * 1024;
constexpr size_t PdfContentBytesPerFileByte = 64;
size_t PdfPageContentAllowance(uint64_t fileBytes);

// The ToUnicode ranges the fonts of one page may hold together: four maps of the largest size, and
// PdfCodeRangesPerFileByte more for every byte of the file. Real maps give a range for every few
// bytes of their compressed streams; in a small file of many maps that inflate to the largest
// size, the maps past the allowance are cut.
constexpr size_t PdfCodeRangesFixedAllowance = 4 * PdfCodeMap::MaxCodeRanges;
constexpr size_t PdfCodeRangesPerFileByte = 4;
size_t PdfCodeRangeAllowance(uint64_t fileBytes);

class PdfReader {
public:
    PdfReader() = default;
    virtual ~PdfReader() = default;
    PdfReader(const PdfReader&) = delete;
    PdfReader& operator=(const PdfReader&) = delete;

    // Opens the file and prepares page pageNumber (from 1): its box, rotation, fonts, and its
    // content streams decoded and joined with no separator into content. A PdfOpen result;
    // PdfOpenNoMemory, with the document and content emptied, when an allocation failed.
    int16_t OpenPdf(const std::string& path, std::vector<uint8_t>& content, PdfPageBox& box,
                    int pageNumber);

    // The objects to parse, newest cross-reference section first, and the catalog's number and
    // generation (0 when none was found). 0, PdfXrefEncrypted or PdfXrefNothingFound.
    int16_t ReadPdfXref(PdfInputFile& file, std::vector<int32_t>& numbers,
                        std::vector<int64_t>& offsets, int32_t& rootNumber,
                        int32_t& rootGeneration);
    // The object at the offset; null when the file cannot be positioned there.
    std::unique_ptr<CPdfObject> ParsePdfObject(PdfInputFile& file, int64_t offset);
    const CPdfObject* FindPdfObject(int32_t number, int32_t generation) const;
    CPdfObject* FindPdfObject(int32_t number, int32_t generation);
    // Applies the stream's filters: 0 when the data is ready (also when a filter is unknown),
    // 1 when the data cannot be read, -1 when a filter produced nothing or went over a limit.
    int16_t DecodePdfStreamObject(CPdfObject& object, PdfInputFile& file);

    int16_t CollectPdfPages(const CPdfDictionary& pages);
    void ScanPdfPagesByType();
    // Fills the font record; returns the object to read as the font's CMap, or null.
    CPdfObject* ReadPdfFontDictionary(CPdfFont& font, const CPdfDictionary& dictionary);

    // The first font of the page with exactly that name; null when there is none.
    const CPdfFont* FindPdfFontByName(std::string_view fontName) const;
    // Through the first font of that name; empty when there is none.
    std::string ConvertTextWithFont(std::string_view fontName, std::string_view source,
                                    bool& vertical, PdfTextConverter& converter) const;
    int IsFontVertical(std::string_view fontName) const;

    CPdfObjectList m_objects;
    std::vector<int32_t> m_pageObjectNumbers;
    std::vector<int32_t> m_pageGenerations;
    std::vector<double> m_pageLeft;
    std::vector<double> m_pageBottom;
    std::vector<double> m_pageRight;
    std::vector<double> m_pageTop;
    std::vector<std::unique_ptr<CPdfFont>> m_fonts;
    double m_pageRotation = 0.0;
    double m_pageOriginX = 0.0; // millimetres, set by the page interpreter
    double m_pageOriginY = 0.0;
    PdfLzwState m_lzw;

private:
    struct XrefTrailer {
        int64_t previous = 0;
        int32_t rootNumber = 0;
        int32_t rootGeneration = 0;
        bool encrypted = false;
        bool endOfFile = false;
        int64_t xrefStream = 0; // /XRefStm of a hybrid file's classic trailer
    };

    bool ReadXrefSection(PdfInputFile& file, int64_t offset, std::vector<int32_t>& numbers,
                         std::vector<int64_t>& offsets, int64_t& trailerOffset);
    XrefTrailer ReadXrefTrailer(PdfInputFile& file, int64_t trailerOffset);
    // A cross-reference stream at the offset: its objects at top level into numbers and offsets,
    // those inside object streams into m_compressedObjects, its dictionary into the trailer.
    // False when no cross-reference stream could be read there.
    bool ReadXrefStream(PdfInputFile& file, int64_t offset, std::vector<int32_t>& numbers,
                        std::vector<int64_t>& offsets, XrefTrailer& trailer);
    // Decodes a cross-reference or object stream; -1 (and the structure marked unreadable) when
    // a filter is unknown or fails, for then the file's objects cannot be found.
    int16_t DecodeStructureStream(CPdfObject& object, PdfInputFile& file);
    // Adds the objects of every object stream among the objects read.
    void ExpandObjectStreams(PdfInputFile& file);
    void ExpandObjectStream(CPdfObject& stream, PdfInputFile& file);
    int16_t RepairPdfXref(PdfInputFile& file, std::vector<int32_t>& numbers,
                          std::vector<int64_t>& offsets, int32_t& rootNumber,
                          int32_t& rootGeneration);
    void FindRootByScan(PdfInputFile& file, const std::vector<int64_t>& offsets,
                        int32_t& rootNumber, int32_t& rootGeneration);

    int16_t OpenPage(const std::string& path, std::vector<uint8_t>& content, PdfPageBox& box,
                     int pageNumber);
    void ClearDocument();
    int16_t FailOpen() const;
    void CollectPages(const CPdfDictionary& pages, std::unordered_set<uint64_t>& visited,
                      int depth);
    void AppendPage(int32_t number, int32_t generation);
    CPdfObject* ReadFontDictionary(CPdfFont& font, const CPdfDictionary& dictionary,
                                   std::unordered_set<const CPdfDictionary*>& visited, int depth);
    void ReadPageFonts(const CPdfObject& page, PdfInputFile& file);
    // Fills the font record from its dictionary, its map and its encodings.
    void ReadFont(CPdfFont& font, const CPdfDictionary& dictionary, PdfInputFile& file);
    // What the fonts of the page read from one stream object (a ToUnicode map or a font
    // program): it is decoded and read once however many fonts name it.
    struct FontStream {
        bool decoded = false;
        bool mapRead = false;
        std::shared_ptr<PdfCodeMap> codeMap; // null when it gave no range
        bool encodingRead = false;
        std::vector<std::u16string> builtInEncoding;
    };
    FontStream& DecodeFontStream(CPdfObject& object, PdfInputFile& file);
    // A simple Type 1 font's characters by the encoding built into its embedded program, when
    // it names no base encoding; null or empty otherwise.
    const std::vector<std::u16string>* ReadBuiltInEncoding(const CPdfDictionary& dictionary,
                                                           PdfInputFile& file);
    const CPdfItem* FindInherited(const CPdfObject& page, std::string_view key) const;
    // PdfOpenOk, PdfOpenFailed when a stream is missing or does not decode (content then holds
    // the streams before it), or PdfOpenTooMuchContent.
    int16_t AppendPageContents(const CPdfObject& page, PdfInputFile& file,
                               std::vector<uint8_t>& content);
    bool DecodeStep(CPdfStream& stream, PdfFilterKind kind);
    bool UndoPredictor(const CPdfObject& object, size_t index, PdfFilterKind kind,
                       CPdfStream& stream);

    std::array<double, 4> m_runningBox{}; // left, bottom, right, top of the page-tree walk
    size_t m_decodedTotal = 0;
    // Objects stored in object streams, by number: the number of the stream that holds each.
    std::unordered_map<int32_t, int32_t> m_compressedObjects;
    // A cross-reference or object stream could not be decoded.
    bool m_structureUnreadable = false;
    std::unordered_map<const CPdfObject*, FontStream> m_fontStreams;
    // The ToUnicode ranges the fonts of the page may still take.
    size_t m_codeRangesLeft = 0;
    // The first font of each name (the font's own), for the fonts indexed so far.
    mutable std::unordered_map<std::string_view, const CPdfFont*> m_fontsByName;
    mutable size_t m_fontsIndexed = 0;
};

} // namespace print
