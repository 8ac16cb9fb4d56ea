// Opening one page: the page list, the page's box, rotation and fonts, and its decoded content.

#include "print/pdf_reader.h"

#include "print/pdf_input_file.h"
#include "print/pdf_simple_encodings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

namespace print {
namespace {

// Deeper page trees, /Parent chains and font dictionary chains are broken or hostile.
constexpr int MaxTreeDepth = 64;
// A real font reads four or five dictionaries (itself, its descendant and their descriptors); a
// font that leads to more is hostile, and reading each of its names would cost their product.
constexpr size_t MaxFontDictionaries = 64;
// In the order AppendPage stores it: left, bottom, right, top. OpenPage puts it into m_runningBox
// before a walk over the pages, so a page with no /MediaBox of its own or above it still gets a
// size.
constexpr std::array<double, 4> DefaultRunningBox = {0.0, 0.0, 297.0, 210.0};

// The cast rests on the type tag alone, so the tag is tested first. Callers pass lookup results
// straight in and treat null as "not a reference".
const CPdfReference* AsReference(const CPdfItem* item) {
    return IsPdfType(item, "LINK") ? static_cast<const CPdfReference*>(item) : nullptr;
}

// Only the entries the array has are overwritten, and those past the fourth are ignored. With a
// box of {0, 0, 297, 210}, the array [10 20] gives {10, 20, 297, 210}, so a short /MediaBox keeps
// the rest of the inherited one.
void ApplyBox(std::array<double, 4>& box, const CPdfArray& values) {
    for (size_t i = 0; i < box.size() && i < values.GetCount(); ++i) {
        box[i] = values.GetAt(i)->GetNumber();
    }
}

// The codes /Differences renames: a number sets the next code, each name after it takes one code.
void ApplyDifferences(const CPdfArray& differences, std::vector<std::u16string>& characters) {
    // Names that come before the first number have no code to take and are skipped. For [65 /A /B
    // 200 /C] the names go to codes 65, 66 and 200.
    int32_t code = -1;
    for (size_t i = 0; i < differences.GetCount(); ++i) {
        const CPdfItem* item = differences.GetAt(i);
        if (IsPdfType(item, "NUM")) {
            // A negative number switches renaming off until the next number that is zero or more.
            code = PdfNumberToInt(item->GetNumber());
        } else if (IsPdfType(item, "NAME") && code >= 0) {
            // A code past the end of the table is not stored, yet it still advances the count, so
            // the names after it keep their positions.
            if (code < static_cast<int32_t>(characters.size())) {
                characters[static_cast<size_t>(code)] = GlyphNameToText(item->GetText());
            }
            ++code;
        }
    }
}

bool IsCompositeFont(const CPdfDictionary& dictionary) {
    const CPdfItem* subtype = dictionary.Lookup("/Subtype");
    return IsPdfType(subtype, "NAME") && subtype->GetText() == "/Type0";
}

// The base encoding a simple font names, directly or in its encoding dictionary; null when it
// names none the reader knows.
const std::array<uint16_t, 256>* NamedBaseEncoding(const CPdfDictionary& dictionary) {
    const CPdfItem* encoding = dictionary.Lookup("/Encoding");
    if (IsPdfType(encoding, "NAME")) {
        return BaseEncodingCharacters(encoding->GetText());
    }
    const CPdfDictionary* encodingDictionary = AsPdfDictionary(encoding);
    const CPdfItem* base =
        encodingDictionary != nullptr ? encodingDictionary->Lookup("/BaseEncoding") : nullptr;
    return IsPdfType(base, "NAME") ? BaseEncodingCharacters(base->GetText()) : nullptr;
}

// A simple font's characters by code: the base encoding it names, else the encoding built into
// its embedded Type 1 program (builtIn, null or empty when there is none), else the standard one
// under /Differences alone; then the codes /Differences renames. Composite fonts, and fonts that
// tell nothing of their codes, keep their bytes.
void ReadSimpleFontEncoding(const CPdfDictionary& dictionary, CPdfFont& font,
                            const std::vector<std::u16string>* builtIn) {
    // A composite font's codes go through its CMap and descendants and may take several bytes, so
    // a table with one entry per byte does not fit it.
    if (IsCompositeFont(dictionary)) {
        return;
    }
    const CPdfDictionary* encodingDictionary = AsPdfDictionary(dictionary.Lookup("/Encoding"));
    const CPdfArray* differences = encodingDictionary != nullptr
                                       ? AsPdfArray(encodingDictionary->Lookup("/Differences"))
                                       : nullptr;
    std::vector<std::u16string> characters;
    if (const std::array<uint16_t, 256>* base = NamedBaseEncoding(dictionary)) {
        characters = EncodingCharacters(*base);
    } else if (builtIn != nullptr && !builtIn->empty()) {
        // A copy, because the table belongs to the font program's cache entry and other fonts may
        // use it; /Differences below must change this font's characters only.
        characters = *builtIn;
    } else if (differences != nullptr) {
        characters = EncodingCharacters(StandardCharacters);
    } else {
        return;
    }
    if (differences != nullptr) {
        ApplyDifferences(*differences, characters);
    }
    // The finished table is immutable and shared, so copying a CPdfFont for a second name in
    // ReadPageFonts does not copy the characters.
    font.m_simpleCharacters =
        std::make_shared<const std::vector<std::u16string>>(std::move(characters));
}

// A stream object whose /Length says it holds nothing: a page's content stream of that kind adds
// nothing and the streams after it still count.
bool IsEmptyStream(const CPdfObject& object) {
    // A stream without /Length is not taken as empty; it goes on to be decoded, and the outcome of
    // that decides.
    const CPdfItem* length = object.FindKey("/Length");
    return object.GetStream() != nullptr && length != nullptr && length->GetNumber() == 0.0;
}

// The embedded program of a Type 1 font (/FontFile of its descriptor); null for other fonts.
CPdfObject* Type1FontProgram(const CPdfDictionary& dictionary, PdfReader& reader) {
    // The result is not const because decoding replaces the stream's data inside the object. Null
    // also covers a descriptor without /FontFile and a reference that leads to no object.
    const CPdfItem* subtype = dictionary.Lookup("/Subtype");
    if (!IsPdfType(subtype, "NAME") ||
        (subtype->GetText() != "/Type1" && subtype->GetText() != "/MMType1")) {
        return nullptr;
    }
    const CPdfDictionary* descriptor = AsPdfDictionary(dictionary.Lookup("/FontDescriptor"));
    const CPdfReference* program =
        descriptor != nullptr ? AsReference(descriptor->Lookup("/FontFile")) : nullptr;
    return program != nullptr
               ? reader.FindPdfObject(program->GetObjectNumber(), program->GetGeneration())
               : nullptr;
}

} // namespace

// The const overload serves the page and parent lookups; the other one serves callers that go on
// to decode the stream they find.
const CPdfObject* PdfReader::FindPdfObject(int32_t number, int32_t generation) const {
    return m_objects.Find(number, generation);
}

CPdfObject* PdfReader::FindPdfObject(int32_t number, int32_t generation) {
    return m_objects.Find(number, generation);
}

// The lists, caches and counters go together because they refer to each other: m_fontStreams is
// keyed by object address and m_fontsByName points into m_fonts. An entry that outlived its object
// could be matched to a new object at the same address.
void PdfReader::ClearDocument() {
    m_objects.Clear();
    m_fonts.clear();
    m_fontsByName.clear();
    m_fontsIndexed = 0;
    m_fontStreams.clear();
    for (auto* list : {&m_pageLeft, &m_pageBottom, &m_pageRight, &m_pageTop}) {
        list->clear();
    }
    m_pageObjectNumbers.clear();
    m_pageGenerations.clear();
    m_pageRotation = 0.0;
    m_decodedTotal = 0;
    m_compressedObjects.clear();
    m_structureUnreadable = false;
}

// A file whose cross-reference or object streams could not be decoded hides its objects; when
// its pages cannot be found the user is told so.
int16_t PdfReader::FailOpen() const {
    return m_structureUnreadable ? PdfOpenUnsupportedStructure : PdfOpenFailed;
}

int16_t PdfReader::OpenPdf(const std::string& path, std::vector<uint8_t>& content, PdfPageBox& box,
                           int pageNumber) {
    try {
        return OpenPage(path, content, box, pageNumber);
    } catch (const std::bad_alloc&) {
        // clear() alone keeps the vector's capacity, so shrink_to_fit() follows to ask for the
        // memory back. The half-built document is dropped as well, which leaves no partial page
        // list or fonts after PdfOpenNoMemory.
        content.clear();
        content.shrink_to_fit();
        ClearDocument();
        return PdfOpenNoMemory;
    }
}

int16_t PdfReader::OpenPage(const std::string& path, std::vector<uint8_t>& content, PdfPageBox& box,
                            int pageNumber) {
    // Emptied before anything can fail, so an early return leaves neither the previous page's
    // content nor its objects behind.
    content.clear();
    ClearDocument();
    PdfInputFile file;
    if (!file.Open(path)) {
        return PdfOpenFailed;
    }
    std::vector<int32_t> numbers;
    std::vector<int64_t> offsets;
    int32_t rootNumber = 0;
    int32_t rootGeneration = 0;
    // Only encryption stops the opening here. After any other result the offsets that were found
    // are still tried, and a file that is really unusable fails later, when its catalog or pages
    // cannot be found.
    if (ReadPdfXref(file, numbers, offsets, rootNumber, rootGeneration) == PdfXrefEncrypted) {
        return PdfOpenEncrypted;
    }
    for (int64_t offset : offsets) {
        // An offset where nothing could be parsed adds no object: a damaged table that lists
        // millions of such offsets costs no memory.
        std::unique_ptr<CPdfObject> object = ParsePdfObject(file, offset);
        if (object != nullptr && object->GetItemCount() > 0) {
            m_objects.Add(std::move(object));
        }
    }
    // Must come before the catalog is looked up: the catalog and page nodes may themselves be
    // stored inside object streams.
    ExpandObjectStreams(file);
    const CPdfObject* catalog = FindPdfObject(rootNumber, rootGeneration);
    if (catalog == nullptr) {
        return FailOpen();
    }
    if (const CPdfDictionary* pages = AsPdfDictionary(catalog->FindKey("/Pages"))) {
        m_runningBox = DefaultRunningBox;
        CollectPdfPages(*pages);
    }
    // The fallback when the tree is missing or leads to no page. The running box is set again
    // because the branch above may not have run. Pages found this way are numbered in the order of
    // the object list.
    if (m_pageObjectNumbers.empty()) {
        m_runningBox = DefaultRunningBox;
        ScanPdfPagesByType();
    }
    if (m_pageObjectNumbers.empty()) {
        return FailOpen();
    }
    // Page numbers start at 1. Testing for less than 1 first keeps a negative number from turning
    // into a huge size_t; with three pages, 1 to 3 are accepted and become indexes 0 to 2.
    if (pageNumber < 1 || static_cast<size_t>(pageNumber) > m_pageObjectNumbers.size()) {
        return PdfOpenFailed;
    }
    size_t index = static_cast<size_t>(pageNumber - 1);
    const CPdfObject* page = FindPdfObject(m_pageObjectNumbers[index], m_pageGenerations[index]);
    if (page == nullptr) {
        return PdfOpenFailed;
    }
    // Starts from the box collected for this index and lays the page's own /MediaBox over it,
    // since the tree walk records only what the nodes above the page gave.
    std::array<double, 4> pageBox = {m_pageLeft[index], m_pageBottom[index], m_pageRight[index],
                                     m_pageTop[index]};
    if (const CPdfArray* mediaBox = AsPdfArray(page->FindKey("/MediaBox"))) {
        ApplyBox(pageBox, *mediaBox);
    }
    box = {pageBox[0], pageBox[1], pageBox[2], pageBox[3]};
    // The value is kept as written, without being brought into a range. When neither the page nor
    // a parent has one, the 0.0 set by ClearDocument stays.
    if (const CPdfItem* rotate = FindInherited(*page, "/Rotate")) {
        m_pageRotation = rotate->GetNumber();
    }
    ReadPageFonts(*page, file);
    // Only the content limit discards what was gathered. If a later stream fails, the content of
    // the streams before it is kept and the page still opens; the emptiness test below reports a
    // failure only when nothing was gathered.
    if (AppendPageContents(*page, file, content) == PdfOpenTooMuchContent) {
        content.clear();
        return PdfOpenTooMuchContent;
    }
    return content.empty() ? PdfOpenFailed : PdfOpenOk;
}

// The pages are delivered through the parallel page lists, and the return value is 0 whatever was
// found, so the caller checks whether the lists are empty. The visited set lasts for one walk and
// is shared by all its levels.
int16_t PdfReader::CollectPdfPages(const CPdfDictionary& pages) {
    std::unordered_set<uint64_t> visited;
    CollectPages(pages, visited, 0);
    return 0;
}

// A /MediaBox of a /Pages node holds for the pages below it; leaving the node restores the box
// its parent gave.
void PdfReader::CollectPages(const CPdfDictionary& pages, std::unordered_set<uint64_t>& visited,
                             int depth) {
    // The root is depth 0, so nodes down to depth 64 are read and anything deeper is ignored
    // without failing the open.
    if (depth > MaxTreeDepth) {
        return;
    }
    const std::array<double, 4> inherited = m_runningBox;
    if (const CPdfArray* mediaBox = AsPdfArray(pages.Lookup("/MediaBox"))) {
        ApplyBox(m_runningBox, *mediaBox);
    }
    if (const CPdfArray* kids = AsPdfArray(pages.Lookup("/Kids"))) {
        for (size_t i = 0; i < kids->GetCount(); ++i) {
            const CPdfReference* kid = AsReference(kids->GetAt(i));
            const CPdfObject* object =
                kid != nullptr ? FindPdfObject(kid->GetObjectNumber(), kid->GetGeneration())
                               : nullptr;
            // Kids that are not references or lead to no object are passed over, and the rest of
            // the array still counts. Recording each object by number and generation ends loops in
            // the tree, and it also means a page listed twice gets one page number.
            if (object == nullptr ||
                !visited.insert(CPdfObjectList::Key(object->m_number, object->m_generation))
                     .second) {
                continue;
            }
            if (HasPdfObjectType(*object, "/Page")) {
                AppendPage(object->m_number, object->m_generation);
            } else if (HasPdfObjectType(*object, "/Pages") &&
                       object->GetFirstDictionary() != nullptr) {
                // The recursion runs while m_runningBox holds this node's box, which is how that
                // box reaches the pages below.
                CollectPages(*object->GetFirstDictionary(), visited, depth + 1);
            }
        }
    }
    // Without this, a box set by one /Pages node would leak to the siblings that follow it.
    m_runningBox = inherited;
}

// There is no tree to inherit from here, so the running box carries over from page to page: one
// without a /MediaBox takes the box of the last page before it that had one, or the default if
// none had.
void PdfReader::ScanPdfPagesByType() {
    for (size_t i = 0; i < m_objects.size(); ++i) {
        const CPdfObject& object = m_objects[i];
        if (!HasPdfObjectType(object, "/Page")) {
            continue;
        }
        if (const CPdfArray* mediaBox = AsPdfArray(object.FindKey("/MediaBox"))) {
            ApplyBox(m_runningBox, *mediaBox);
        }
        AppendPage(object.m_number, object.m_generation);
    }
}

// These six lists are parallel: OpenPage reads all of them at one index, so each page must add
// exactly one entry to every list.
void PdfReader::AppendPage(int32_t number, int32_t generation) {
    m_pageObjectNumbers.push_back(number);
    m_pageGenerations.push_back(generation);
    m_pageLeft.push_back(m_runningBox[0]);
    m_pageBottom.push_back(m_runningBox[1]);
    m_pageRight.push_back(m_runningBox[2]);
    m_pageTop.push_back(m_runningBox[3]);
}

// The page's own value, else that of the nearest /Pages node above it: PDF lets /Resources and
// /Rotate sit on a parent, and pages written that way would lose their fonts.
const CPdfItem* PdfReader::FindInherited(const CPdfObject& page, std::string_view key) const {
    if (const CPdfItem* value = page.FindKey(key)) {
        return value;
    }
    // Seeded with the page itself, so a /Parent chain that leads back to it ends the search with
    // null, as does one that returns to any node already passed.
    std::unordered_set<uint64_t> visited = {CPdfObjectList::Key(page.m_number, page.m_generation)};
    const CPdfReference* parent = AsReference(page.FindKey("/Parent"));
    for (int depth = 0; parent != nullptr && depth < MaxTreeDepth; ++depth) {
        const CPdfObject* node = FindPdfObject(parent->GetObjectNumber(), parent->GetGeneration());
        if (node == nullptr ||
            !visited.insert(CPdfObjectList::Key(node->m_number, node->m_generation)).second) {
            return nullptr;
        }
        if (const CPdfItem* value = node->FindKey(key)) {
            return value;
        }
        parent = AsReference(node->FindKey("/Parent"));
    }
    return nullptr;
}

// Fills the font from its dictionary and those below it, and returns the first stream object they
// name: a /ToUnicode map or an embedded font program. Null means none was found; the fields read
// on the way are kept.
CPdfObject* PdfReader::ReadPdfFontDictionary(CPdfFont& font, const CPdfDictionary& dictionary) {
    std::unordered_set<const CPdfDictionary*> visited;
    return ReadFontDictionary(font, dictionary, visited, 0);
}

CPdfObject* PdfReader::ReadFontDictionary(CPdfFont& font, const CPdfDictionary& dictionary,
                                          std::unordered_set<const CPdfDictionary*>& visited,
                                          int depth) {
    // The set holds addresses because a dictionary written inline has no object number. Entries
    // are not removed when the recursion returns, so its size counts the dictionaries of the whole
    // walk, and the limit holds for many descendants side by side as well as for a deep chain.
    if (depth > MaxTreeDepth || visited.size() >= MaxFontDictionaries ||
        !visited.insert(&dictionary).second) {
        return nullptr;
    }
    const CPdfItem* encoding = dictionary.Lookup("/Encoding");
    // The first name found wins, and a dictionary is read before those below it. A composite font
    // with /Identity-V therefore keeps that value, which IsFontVertical depends on, whatever its
    // descendants say. The subtype follows the same rule.
    if (IsPdfType(encoding, "NAME") && font.m_encoding.empty()) {
        font.m_encoding = encoding->GetText();
    } else if (const CPdfReference* reference = AsReference(encoding)) {
        if (const CPdfDictionary* encodingDictionary = reference->ResolveDictionary()) {
            for (const char* key : {"/Encoding", "/BaseEncoding"}) {
                const CPdfItem* name = encodingDictionary->Lookup(key);
                if (IsPdfType(name, "NAME") && font.m_encoding.empty()) {
                    font.m_encoding = name->GetText();
                }
            }
        }
    }
    const CPdfItem* subtype = dictionary.Lookup("/Subtype");
    if (IsPdfType(subtype, "NAME") && font.m_subtype.empty()) {
        font.m_subtype = subtype->GetText();
    }
    const CPdfArray* fontBox = AsPdfArray(dictionary.Lookup("/FontBBox"));
    // Unlike the encoding, a box found further down replaces an earlier one. An array without
    // exactly four entries is ignored.
    if (fontBox != nullptr && fontBox->GetCount() == 4) {
        for (size_t i = 0; i < 4; ++i) {
            font.m_fontBox[i] = fontBox->GetAt(i)->GetNumber();
        }
        // Puts the lower corner first whichever corners the file names: [500 -200 0 800] becomes
        // [0 -200 500 800].
        for (size_t i = 0; i < 2; ++i) {
            if (font.m_fontBox[i] > font.m_fontBox[i + 2]) {
                std::swap(font.m_fontBox[i], font.m_fontBox[i + 2]);
            }
        }
    }
    const CPdfArray* matrix = AsPdfArray(dictionary.Lookup("/FontMatrix"));
    if (matrix != nullptr && matrix->GetCount() == 6) {
        font.m_fontMatrix.Set(matrix->GetAt(0)->GetNumber(), matrix->GetAt(1)->GetNumber(),
                              matrix->GetAt(2)->GetNumber(), matrix->GetAt(3)->GetNumber(),
                              matrix->GetAt(4)->GetNumber(), matrix->GetAt(5)->GetNumber());
    }
    // The order is a preference: a /ToUnicode map is taken before a font program. A reference that
    // leads to no object falls through to the next key. The first object found ends the whole
    // walk, so the descriptor and descendants are read only when this dictionary leads to none.
    for (const char* key : {"/ToUnicode", "/FontFile", "/FontFile2", "/FontFile3"}) {
        if (const CPdfReference* reference = AsReference(dictionary.Lookup(key))) {
            if (CPdfObject* object =
                    FindPdfObject(reference->GetObjectNumber(), reference->GetGeneration())) {
                return object;
            }
        }
    }
    if (const CPdfDictionary* descriptor = AsPdfDictionary(dictionary.Lookup("/FontDescriptor"))) {
        if (CPdfObject* found = ReadFontDictionary(font, *descriptor, visited, depth + 1)) {
            return found;
        }
    }
    if (const CPdfArray* descendants = AsPdfArray(dictionary.Lookup("/DescendantFonts"))) {
        for (size_t i = 0; i < descendants->GetCount(); ++i) {
            if (const CPdfDictionary* descendant = AsPdfDictionary(descendants->GetAt(i))) {
                if (CPdfObject* found = ReadFontDictionary(font, *descendant, visited, depth + 1)) {
                    return found;
                }
            }
        }
    }
    return nullptr;
}

// Names of one font object share what was read of it, and font objects that name one map or one
// program share what was read of that: each is read once however many names lead to it.
void PdfReader::ReadPageFonts(const CPdfObject& page, PdfInputFile& file) {
    const CPdfDictionary* resources = AsPdfDictionary(FindInherited(page, "/Resources"));
    const CPdfDictionary* fonts =
        resources != nullptr ? AsPdfDictionary(resources->Lookup("/Font")) : nullptr;
    if (fonts == nullptr) {
        return;
    }
    // Renewed for each page opened and then shared by all its fonts; ReadFont takes off what each
    // map uses.
    m_codeRangesLeft = PdfCodeRangeAllowance(static_cast<uint64_t>(file.Size()));
    // The pointers stay valid while m_fonts grows, because the vector moves the unique_ptrs and
    // not the fonts they own.
    std::unordered_map<uint64_t, const CPdfFont*> fontsOfObjects;
    std::string key;
    for (const CPdfItem* entry = fonts->GetFirst(key); entry != nullptr;
         entry = fonts->GetNext(key)) {
        auto font = std::make_unique<CPdfFont>();
        const CPdfReference* reference = AsReference(entry);
        // A font written inline has no object to share, so its 0 is neither looked up nor stored;
        // both places test the reference first.
        const uint64_t object =
            reference != nullptr
                ? CPdfObjectList::Key(reference->GetObjectNumber(), reference->GetGeneration())
                : 0;
        const auto read = reference != nullptr ? fontsOfObjects.find(object) : fontsOfObjects.end();
        if (read != fontsOfObjects.end()) {
            *font = *read->second;
        } else {
            // An entry that is not a dictionary still adds a font with only its name, so a lookup
            // by that name succeeds.
            if (const CPdfDictionary* dictionary = AsPdfDictionary(entry)) {
                ReadFont(*font, *dictionary, file);
            }
            if (reference != nullptr) {
                fontsOfObjects.emplace(object, font.get());
            }
        }
        // Set after the copy above, which also brought over the other font's name.
        font->m_name = key;
        m_fonts.push_back(std::move(font));
    }
}

void PdfReader::ReadFont(CPdfFont& font, const CPdfDictionary& dictionary, PdfInputFile& file) {
    if (CPdfObject* cmap = ReadPdfFontDictionary(font, dictionary)) {
        FontStream& stream = DecodeFontStream(*cmap, file);
        // The flag is set before the map is read, so a stream that yields no map is not parsed
        // again for the next font that names it.
        if (stream.decoded && !stream.mapRead) {
            stream.mapRead = true;
            ReadToUnicodeCMap(*cmap, font, m_codeRangesLeft);
            m_codeRangesLeft -= font.CodeRangeCount();
            stream.codeMap = font.m_codeMap;
        }
        // Outside the condition, so that a later font naming the same stream gets the stored map
        // without using up any of the allowance.
        font.m_codeMap = stream.codeMap;
    }
    // The program's built-in encoding is asked for only when no code map was found. Its program
    // may be the very stream handled above; DecodeFontStream then returns the cached entry and
    // does not run the filters twice.
    ReadSimpleFontEncoding(dictionary, font,
                           font.m_codeMap == nullptr ? ReadBuiltInEncoding(dictionary, file)
                                                     : nullptr);
}

PdfReader::FontStream& PdfReader::DecodeFontStream(CPdfObject& object, PdfInputFile& file) {
    const auto [stream, fresh] = m_fontStreams.try_emplace(&object);
    // Only a new entry is decoded. A failure is remembered just like a success, so a broken stream
    // shared by many fonts costs one attempt.
    if (fresh) {
        stream->second.decoded = DecodePdfStreamObject(object, file) == 0;
    }
    return stream->second;
}

// Read only where the font names no base encoding, as TeX's fonts leave their codes to their
// programs; null when there is none to read.
const std::vector<std::u16string>* PdfReader::ReadBuiltInEncoding(const CPdfDictionary& dictionary,
                                                                  PdfInputFile& file) {
    // ReadSimpleFontEncoding would ignore the result in both cases, so the program is not decoded
    // for it.
    if (IsCompositeFont(dictionary) || NamedBaseEncoding(dictionary) != nullptr) {
        return nullptr;
    }
    CPdfObject* program = Type1FontProgram(dictionary, *this);
    FontStream* stream = program != nullptr ? &DecodeFontStream(*program, file) : nullptr;
    if (stream == nullptr || !stream->decoded) {
        return nullptr;
    }
    const uint8_t* data = program->GetStreamData();
    const size_t length = program->GetStreamLength();
    if (!stream->encodingRead && data != nullptr && length > 0) {
        // /Length1 gives the length of the program's clear text part. A missing, zero or negative
        // value is passed on as 0.
        const CPdfItem* clearText = program->FindKey("/Length1");
        const int64_t clearTextLength =
            clearText != nullptr ? PdfNumberToInt(clearText->GetNumber()) : 0;
        stream->builtInEncoding =
            Type1BuiltInCharacters(std::string_view(reinterpret_cast<const char*>(data), length),
                                   clearTextLength > 0 ? static_cast<size_t>(clearTextLength) : 0);
    }
    // Set even when there was no data. The caller then gets an empty table, which it treats like
    // no built-in encoding.
    stream->encodingRead = true;
    return &stream->builtInEncoding;
}

// The file size is capped before the multiplication so that the product stays within half of
// SIZE_MAX and cannot wrap to a small allowance; the other half leaves room for the fixed part.
size_t PdfCodeRangeAllowance(uint64_t fileBytes) {
    const uint64_t fromFile =
        std::min<uint64_t>(fileBytes, SIZE_MAX / 2 / PdfCodeRangesPerFileByte);
    return PdfCodeRangesFixedAllowance + static_cast<size_t>(fromFile) * PdfCodeRangesPerFileByte;
}

// Grows with the file, so that a large file may carry more page content while a small one cannot
// expand without bound. The cap works as in PdfCodeRangeAllowance.
size_t PdfPageContentAllowance(uint64_t fileBytes) {
    const uint64_t fromFile =
        std::min<uint64_t>(fileBytes, SIZE_MAX / 2 / PdfContentBytesPerFileByte);
    return PdfContentFixedAllowance + static_cast<size_t>(fromFile) * PdfContentBytesPerFileByte;
}

// Each stream is decoded once however often the page names it; every naming adds its data again
// and counts against the page's content allowance.
int16_t PdfReader::AppendPageContents(const CPdfObject& page, PdfInputFile& file,
                                      std::vector<uint8_t>& content) {
    const CPdfItem* contents = page.FindKey("/Contents");
    std::vector<const CPdfReference*> streams;
    const CPdfArray* list = AsPdfArray(contents);
    if (list != nullptr) {
        for (size_t i = 0; i < list->GetCount(); ++i) {
            // Entries that are not references are kept as null, so the loop below stops at them as
            // it does at a missing object.
            streams.push_back(AsReference(list->GetAt(i)));
        }
    } else {
        // A page without /Contents ends up here with one null entry, which makes the loop fail and
        // leaves the content empty.
        streams.push_back(AsReference(contents));
    }
    const size_t allowance = PdfPageContentAllowance(static_cast<uint64_t>(file.Size()));
    std::unordered_set<const CPdfObject*> decoded;
    for (const CPdfReference* reference : streams) {
        CPdfObject* stream = reference != nullptr ? FindPdfObject(reference->GetObjectNumber(),
                                                                  reference->GetGeneration())
                                                  : nullptr;
        // Must come before decoding, because DecodeStep counts a result of no bytes as a failure
        // and one empty stream would cut off those after it.
        if (stream != nullptr && IsEmptyStream(*stream)) {
            continue;
        }
        if (stream == nullptr ||
            (!decoded.contains(stream) && DecodePdfStreamObject(*stream, file) != 0)) {
            return PdfOpenFailed;
        }
        decoded.insert(stream);
        // Read after decoding, which replaces the data and changes its length.
        size_t length = stream->GetStreamLength();
        const uint8_t* data = stream->GetStreamData();
        // Written as a subtraction so that the sum cannot overflow. The content never exceeds the
        // allowance, so the difference cannot wrap either: with 1000 allowed and 900 gathered, a
        // stream of 100 bytes fits and one of 101 does not.
        if (length > allowance - content.size()) {
            return PdfOpenTooMuchContent;
        }
        // The only stream of a page is its content as it stands: nothing reads it after this.
        if (streams.size() == 1 && content.empty() && length > 0 && data != nullptr) {
            // Takes the buffer over without a copy, which leaves the stream empty. An array that
            // names one stream twice has two entries and goes to the copying branch, since the
            // data is needed again.
            content = stream->GetStream()->TakeData();
        } else if (length > 0 && data != nullptr) {
            content.insert(content.end(), data, data + length);
        }
    }
    return PdfOpenOk;
}

// Returns 0 when all filters were undone, 1 when the data could not be loaded and -1 when a filter
// or predictor failed; the callers here only compare with 0. The decoded data replaces the
// stream's own, step by step.
int16_t PdfReader::DecodePdfStreamObject(CPdfObject& object, PdfInputFile& file) {
    CPdfStream* stream = object.LoadStreamData(file);
    if (stream == nullptr) {
        return 1;
    }
    const CPdfItem* filter = object.FindKey("/Filter");
    const CPdfArray* filters = AsPdfArray(filter);
    std::string name;
    if (filters != nullptr) {
        name = filters->GetCount() > 0 ? filters->GetAt(0)->GetName() : std::string();
    } else if (IsPdfType(filter, "NAME") || IsPdfType(filter, "LINK")) {
        name = filter->GetName();
    }
    // next is the filter to fetch after this one, so next - 1 is the current filter's index. For
    // [/ASCII85Decode /FlateDecode], the first round undoes entry 0 and the second entry 1, each
    // with the parameters at its own index; the name is then empty and the loop ends.
    for (size_t next = 1;; ++next) {
        PdfFilterKind kind = PdfFilterFromName(name);
        if (kind == PdfFilterNone) {
            return 0;
        }
        // A predictor belongs to one filter's output, so it is undone before the next filter reads
        // that data.
        if (!DecodeStep(*stream, kind) || !UndoPredictor(object, next - 1, kind, *stream)) {
            return -1;
        }
        name = filters != nullptr && next < filters->GetCount() ? filters->GetAt(next)->GetName()
                                                                : std::string();
    }
}

// The decode parameters of filter index: a dictionary, or one of an array parallel to the
// filters. Only Flate and LZW data carry a predictor.
bool PdfReader::UndoPredictor(const CPdfObject& object, size_t index, PdfFilterKind kind,
                              CPdfStream& stream) {
    if (kind != PdfFilterFlate && kind != PdfFilterLzw) {
        return true;
    }
    const CPdfItem* parameters = object.FindKey("/DecodeParms");
    const CPdfArray* list = AsPdfArray(parameters);
    // A parameter array shorter than the filter list gives null for the remaining filters, meaning
    // no predictor. A single dictionary is used whatever the index is.
    const CPdfDictionary* dictionary = AsPdfDictionary(
        list != nullptr ? (index < list->GetCount() ? list->GetAt(index) : nullptr) : parameters);
    if (dictionary == nullptr) {
        return true;
    }
    const auto value = [&](std::string_view key, int fallback) {
        const CPdfItem* item = dictionary->Lookup(key);
        return item != nullptr ? PdfNumberToInt(item->GetNumber()) : fallback;
    };
    // The fallbacks are the defaults PDF defines for these keys, and predictor 1 stands for no
    // prediction, so a dictionary without /Predictor leaves the data as it is.
    const PdfPredictor predictor{value("/Predictor", 1), value("/Colors", 1),
                                 value("/BitsPerComponent", 8), value("/Columns", 1)};
    if (predictor.predictor == 1) {
        return true;
    }
    // Worked on as a copy, so the stream keeps its data when the predictor cannot be undone.
    std::vector<uint8_t> data = stream.GetData();
    if (!UndoPdfPredictor(predictor, data)) {
        return false;
    }
    stream.SetData(std::move(data));
    return true;
}

// Decodes twice: the first pass has no buffer and only counts, the second writes into one of
// exactly that size. The limits are therefore checked before any output memory is taken, at the
// price of double the decoding time.
bool PdfReader::DecodeStep(CPdfStream& stream, PdfFilterKind kind) {
    const std::vector<uint8_t>& input = stream.GetData();
    PdfDecodeSink counter(nullptr, PdfStreamDecodeLimit);
    size_t count = DecodePdfStream(kind, m_lzw, input, counter);
    // The total runs over every filter step of the document, fonts and page content alike, so a
    // chain of filters is charged for each intermediate result. Comparing with what is left avoids
    // overflowing the sum.
    if (count == 0 || counter.Full() || count > PdfOpenDecodeLimit - m_decodedTotal) {
        return false;
    }
    std::vector<uint8_t> output(count);
    PdfDecodeSink writer(output.data(), count);
    if (DecodePdfStream(kind, m_lzw, input, writer) == 0) {
        return false;
    }
    // Drops the unused tail if the second pass wrote fewer bytes than the first counted.
    output.resize(writer.Count());
    m_decodedTotal += count;
    // Must follow both passes, since input refers to the data that this call replaces.
    stream.SetData(std::move(output));
    return true;
}

// The interpreter asks for the font of every string it shows: the names are indexed as fonts are
// added, so that a page of many fonts and strings costs no search through every font.
const CPdfFont* PdfReader::FindPdfFontByName(std::string_view fontName) const {
    // Fewer fonts than were indexed means the list was replaced, so the index is rebuilt from the
    // start.
    if (m_fontsIndexed > m_fonts.size()) {
        m_fontsByName.clear();
        m_fontsIndexed = 0;
    }
    for (; m_fontsIndexed < m_fonts.size(); ++m_fontsIndexed) {
        const CPdfFont* font = m_fonts[m_fontsIndexed].get();
        // try_emplace keeps an existing entry, so of two fonts with the same name the first one
        // added is found.
        m_fontsByName.try_emplace(font->m_name, font);
    }
    const auto found = m_fontsByName.find(fontName);
    return found != m_fontsByName.end() ? found->second : nullptr;
}

std::string PdfReader::ConvertTextWithFont(std::string_view fontName, std::string_view source,
                                           bool& vertical, PdfTextConverter& converter) const {
    // Set before the lookup so that an unknown font, which gives an empty string, does not leave
    // the caller's old value in place.
    vertical = false;
    const CPdfFont* font = FindPdfFontByName(fontName);
    return font != nullptr ? font->ConvertText(source, vertical, converter) : std::string();
}

int PdfReader::IsFontVertical(std::string_view fontName) const {
    const CPdfFont* font = FindPdfFontByName(fontName);
    // Goes by the writing mode suffix of CMap names: /Identity-V gives 1 and /Identity-H gives 0.
    // An unknown font counts as horizontal.
    return font != nullptr && font->m_encoding.find("-V") != std::string::npos ? 1 : 0;
}

} // namespace print
