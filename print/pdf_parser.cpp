// The cross-reference reader with its repair scan, and the object parser.

#include "print/pdf_file_tokens.h"
#include "print/pdf_hex.h"
#include "print/pdf_input_file.h"
#include "print/pdf_reader.h"

#include <charconv>
#include <unordered_set>

namespace print {
namespace {

// Containers may nest this deep inside one object; deeper input is broken or hostile, and the
// nesting is also the depth of the recursion that frees the items.
constexpr int MaxOpenContainers = 256;

// substr cuts at the end of the text, so a text shorter than the prefix compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

// A leading decimal integer as atoi takes it; false when there is none.
bool ReadInteger(std::string_view& text, int64_t& value) {
    // The text is advanced past blanks and a plus sign even when no number follows; from_chars
    // takes a minus itself but no plus. A number too large for int64_t also counts as a failure.
    text = SkipBlanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) {
        return false;
    }
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

// Zero stands for a missing, unreadable or overflowing number, which ReadPdfXref takes as "no
// previous section" and "no hybrid stream".
int64_t LeadingInteger(std::string_view text) {
    int64_t value = 0;
    return ReadInteger(text, value) ? value : 0;
}

// Characters after the number are ignored, and a token such as a lone "-" leaves the 0.0 set here.
double LeadingNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A value out of range becomes 0, not the nearest bound.
int32_t ClampToInt32(int64_t value) {
    return value < INT32_MIN || value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

// Markers are the plain items that PushValue makes for "<<" and "["; CloseDictionary and
// CloseArray pop back to them.
bool IsMarker(const CPdfItem* item, std::string_view text) {
    return IsPdfType(item, "ITEM") && item->GetText() == text;
}

// The bytes of a hexadecimal string token with its brackets.
std::string DecodeHexString(std::string_view token) {
    token.remove_prefix(1);
    if (!token.empty() && token.back() == '>') {
        token.remove_suffix(1);
    }
    return DecodePdfHex(token, true);
}

// Reads to just past the next "endstream".
void SkipStreamData(PdfInputFile& file) {
    static constexpr std::string_view Keyword = "endstream";
    size_t matched = 0;
    for (int c = file.Get(); c != PdfInputFile::EndOfFile; c = file.Get()) {
        // After "e", a second "e" is a mismatch that still starts a new match, so "eendstream" is
        // found. At the end of the file the loop just stops, and the next token read ends the
        // parse.
        if (c == Keyword[matched]) {
            if (++matched == Keyword.size()) {
                return;
            }
        } else {
            // "endstream" repeats no prefix of itself but its first letter.
            matched = c == Keyword[0] ? 1 : 0;
        }
    }
}

// Parses one object as a postfix language: values and opening brackets go onto the stack, and a
// keyword or closing bracket takes what it needs from the top. For "7 0 obj" the numbers 7 and 0
// are already stacked when "obj" arrives.
class ObjectParser {
public:
    ObjectParser(PdfInputFile& file, CPdfObject& object, const CPdfObjectList& objects)
        : m_file(file), m_object(object), m_objects(objects) {}

    // Only "endobj" hands the stacked items to the object. At the end of the input, or when
    // containers nest too deeply, they are dropped, while a stream already added by StartStream
    // stays.
    void Run() {
        std::string token;
        while (ReadPdfFileToken(m_file, token, PdfFileBufferSize) > 0) {
            if (token == "endobj") {
                while (auto item = m_stack.Pop()) {
                    m_object.AddItem(std::move(item));
                }
                return;
            }
            if (!Handle(token)) {
                return;
            }
        }
    }

private:
    // False ends the parse; it comes only from PushValue, for too many open containers.
    bool Handle(const std::string& token) {
        if (token == "obj") {
            // The generation was written last and so is popped first.
            m_object.m_generation = PopInt();
            m_object.m_number = PopInt();
        } else if (token == "R") {
            int32_t generation = PopInt();
            int32_t number = PopInt();
            m_stack.Push(std::make_unique<CPdfReference>(number, generation, &m_objects));
        } else if (token == ">>") {
            CloseDictionary();
        } else if (token == "]") {
            CloseArray();
        } else if (token == "stream") {
            StartStream();
        } else {
            return PushValue(token);
        }
        return true;
    }

    // An empty stack gives 0, so a keyword without its numbers does not stop the parse.
    int32_t PopInt() {
        std::unique_ptr<CPdfItem> item = m_stack.Pop();
        return item != nullptr ? PdfNumberToInt(item->GetNumber()) : 0;
    }

    bool PushValue(const std::string& token) {
        char first = token[0];
        // Only the outer parentheses come off: "(a(b))" is stored as "a(b)". A token without its
        // closing parenthesis fails this test and ends up as a plain item.
        if (first == '(' && token.back() == ')' && token.size() >= 2) {
            m_stack.Push(std::make_unique<CPdfString>(token.substr(1, token.size() - 2)));
        } else if (first == '<' && token != "<<" && token.back() == '>') {
            m_stack.Push(std::make_unique<CPdfString>(DecodeHexString(token)));
        } else if (first == '/') {
            m_stack.Push(std::make_unique<CPdfName>(token));
        } else if (first == '+' || first == '-' || first == '.' || (first >= '0' && first <= '9')) {
            m_stack.Push(std::make_unique<CPdfNumber>(LeadingNumber(token)));
        } else {
            if (token == "<<" || token == "[") {
                // The 256th open container is still accepted, the 257th ends the parse. The
                // closing methods count down again, so siblings do not add up.
                if (++m_openContainers > MaxOpenContainers) {
                    return false;
                }
            }
            // The opening markers are stacked here along with other words, such as "true" or
            // "null".
            m_stack.Push(std::make_unique<CPdfItem>(token));
        }
        return true;
    }

    // Inner containers are already closed into single items, so the first marker met is this
    // dictionary's own. For "<< /A 1 /B 2 >>" the pops give 2, /B, 1, /A and then the marker. With
    // an odd number of items, the one left next to the marker is dropped.
    void CloseDictionary() {
        auto dictionary = std::make_unique<CPdfDictionary>();
        std::vector<std::pair<std::unique_ptr<CPdfItem>, std::unique_ptr<CPdfItem>>> entries;
        for (;;) {
            std::unique_ptr<CPdfItem> value = m_stack.Pop();
            if (value == nullptr || IsMarker(value.get(), "<<")) {
                break;
            }
            std::unique_ptr<CPdfItem> key = m_stack.Pop();
            if (key == nullptr || IsMarker(key.get(), "<<")) {
                break;
            }
            entries.emplace_back(std::move(key), std::move(value));
        }
        --m_openContainers;
        // Popped last to first; in file order the first occurrence of a repeated key wins.
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            // A pair whose key is not a name is left out; the other pairs stay.
            if (IsPdfType(entry->first.get(), "NAME")) {
                dictionary->AddIfAbsent(entry->first->GetText(), std::move(entry->second));
            }
        }
        m_stack.Push(std::move(dictionary));
    }

    // Pops back to the "[" or to an empty stack. The items come off last first, so they are added
    // in reverse to restore the order of the file.
    void CloseArray() {
        std::vector<std::unique_ptr<CPdfItem>> items;
        for (;;) {
            std::unique_ptr<CPdfItem> item = m_stack.Pop();
            if (item == nullptr || IsMarker(item.get(), "[")) {
                break;
            }
            items.push_back(std::move(item));
        }
        --m_openContainers;
        auto array = std::make_unique<CPdfArray>();
        for (auto item = items.rbegin(); item != items.rend(); ++item) {
            array->Add(std::move(*item));
        }
        m_stack.Push(std::move(array));
    }

    // Only the position of the data is recorded here, not its bytes. It must be taken after the
    // line end is skipped and before SkipStreamData moves on. The stream's dictionary is still on
    // the stack and reaches the object at "endobj".
    void StartStream() {
        auto stream = std::make_unique<CPdfStream>();
        SkipEndOfKeywordLine();
        stream->m_dataOffset = m_file.Tell();
        m_object.AddItem(std::move(stream));
        SkipStreamData(m_file);
    }

    // One end of line follows the keyword "stream"; the line breaks after it are data, as the
    // whole of a content stream that holds a single line break. The keyword's reader took the
    // byte after it: a line feed ends the line, a carriage return may have its line feed still
    // to come, and a blank (which some writers put before the end of line) the whole of it.
    void SkipEndOfKeywordLine() {
        m_file.Unget();
        int last = m_file.Get();
        if (last == ' ') {
            last = m_file.Get();
            // A blank followed by anything but a line end was the whole separator, so the byte
            // after it goes back as the first byte of data.
            if (last != '\r' && last != '\n' && last != PdfInputFile::EndOfFile) {
                m_file.Unget();
            }
        }
        if (last == '\r') {
            const int next = m_file.Get();
            // For "\r\nAB" the data starts at A; for "\rAB" the A is read in looking for the line
            // feed and has to be put back.
            if (next != '\n' && next != PdfInputFile::EndOfFile) {
                m_file.Unget();
            }
        }
    }

    PdfInputFile& m_file;
    CPdfObject& m_object;
    const CPdfObjectList& m_objects;
    CPdfParseStack m_stack;
    int m_openContainers = 0;
};

} // namespace

// Null means only that the offset could not be reached. Broken input still gives an object,
// possibly without items and with number 0, so callers have to check what they got. The file
// position moves.
std::unique_ptr<CPdfObject> PdfReader::ParsePdfObject(PdfInputFile& file, int64_t offset) {
    if (!file.Seek(offset)) {
        return nullptr;
    }
    auto object = std::make_unique<CPdfObject>();
    ObjectParser(file, *object, m_objects).Run();
    return object;
}

// Reads a classic section up to its "trailer" line. On false, the entries read so far stay in both
// lists, and RepairPdfXref builds on those offsets.
bool PdfReader::ReadXrefSection(PdfInputFile& file, int64_t offset, std::vector<int32_t>& numbers,
                                std::vector<int64_t>& offsets, int64_t& trailerOffset) {
    std::string line;
    // The line at the offset is read past without a check; the lines after it decide whether this
    // is a classic section.
    if (!file.Seek(offset) || ReadPdfLine(file, line, PdfFileBufferSize) < 0) {
        return false;
    }
    int64_t number = 0;
    int64_t entriesLeft = 0;
    for (;;) {
        int64_t lineStart = file.Tell();
        if (ReadPdfLine(file, line, PdfFileBufferSize) < 0) {
            return false;
        }
        std::string_view text = line;
        if (StartsWith(text, "trailer")) {
            // The trailer dictionary may follow on the same line; its tokens are read from the
            // keyword on.
            trailerOffset = lineStart;
            return true;
        }
        int64_t first = 0;
        int64_t second = 0;
        if (!ReadInteger(text, first) || !ReadInteger(text, second)) {
            return false;
        }
        // With no entries left, the two numbers are a subsection header. After "5 2" the next two
        // lines describe objects 5 and 6, and the line after them is a header again or the
        // trailer. A count of 0 leads straight to another header.
        if (entriesLeft == 0) {
            number = first;
            entriesLeft = second;
            continue;
        }
        text = SkipBlanks(text);
        char kind = text.empty() ? '\0' : text.front();
        // In an entry the first number is the offset, and the generation is not kept. Free entries
        // are not stored but still advance the object number below, or the later entries would
        // shift.
        if (kind == 'n') {
            numbers.push_back(ClampToInt32(number));
            offsets.push_back(first);
        } else if (kind != 'f') {
            return false;
        }
        ++number;
        --entriesLeft;
    }
}

// Looks for its keys token by token up to "startxref", without building a dictionary. Running out
// of tokens sets endOfFile, which makes ReadPdfXref stop following the chain.
PdfReader::XrefTrailer PdfReader::ReadXrefTrailer(PdfInputFile& file, int64_t trailerOffset) {
    XrefTrailer trailer;
    std::string token;
    file.Seek(trailerOffset);
    for (;;) {
        if (ReadPdfFileToken(file, token, PdfFileBufferSize) <= 0) {
            trailer.endOfFile = true;
            return trailer;
        }
        if (token == "startxref") {
            return trailer;
        }
        if (token == "/Encrypt") {
            trailer.encrypted = true;
        } else if (token == "/Prev") {
            ReadPdfFileToken(file, token, PdfFileBufferSize);
            trailer.previous = LeadingInteger(token);
        } else if (token == "/XRefStm") {
            ReadPdfFileToken(file, token, PdfFileBufferSize);
            trailer.xrefStream = LeadingInteger(token);
        } else if (token == "/Root") {
            // A reference such as "12 0 R" is three tokens: 12 and 0 are read here, and the R
            // passes through the loop unnoticed.
            ReadPdfFileToken(file, token, PdfFileBufferSize);
            trailer.rootNumber = ClampToInt32(LeadingInteger(token));
            ReadPdfFileToken(file, token, PdfFileBufferSize);
            trailer.rootGeneration = ClampToInt32(LeadingInteger(token));
        }
    }
}

int16_t PdfReader::ReadPdfXref(PdfInputFile& file, std::vector<int32_t>& numbers,
                               std::vector<int64_t>& offsets, int32_t& rootNumber,
                               int32_t& rootGeneration) {
    numbers.clear();
    offsets.clear();
    // ReadXrefStream keeps the first entry it sees for an object, so entries left from an earlier
    // read would win over those of this file.
    m_compressedObjects.clear();
    rootNumber = 0;
    rootGeneration = 0;
    std::string line;
    // "startxref" holds a single "s", so the last "s" of the file should begin it and the rest of
    // that line be "tartxref". Otherwise the result is 0 with both lists empty.
    int64_t lastS = file.FindLast('s');
    if (lastS < 0 || !file.Seek(lastS + 1) || ReadPdfLine(file, line, PdfFileBufferSize) < 0 ||
        std::string_view(line).substr(0, line.find_last_not_of(" \t") + 1) != "tartxref") {
        return 0;
    }
    if (ReadPdfLine(file, line, PdfFileBufferSize) < 0) {
        return RepairPdfXref(file, numbers, offsets, rootNumber, rootGeneration);
    }
    int64_t section = LeadingInteger(line);
    std::unordered_set<int64_t> visited;
    bool encrypted = false;
    // Sections are followed from newest to oldest through /Prev; an offset met a second time ends
    // the loop, so a circular chain terminates.
    while (visited.insert(section).second) {
        int64_t trailerOffset = 0;
        XrefTrailer trailer;
        if (ReadXrefSection(file, section, numbers, offsets, trailerOffset)) {
            trailer = ReadXrefTrailer(file, trailerOffset);
            // A hybrid file lists its compressed objects in a stream besides the classic section.
            XrefTrailer hybrid;
            // The hybrid stream adds only entries: its trailer values are ignored, and failing to
            // read it does not start a repair.
            if (trailer.xrefStream > 0 && visited.insert(trailer.xrefStream).second) {
                ReadXrefStream(file, trailer.xrefStream, numbers, offsets, hybrid);
            }
        } else if (!ReadXrefStream(file, section, numbers, offsets, trailer)) {
            return RepairPdfXref(file, numbers, offsets, rootNumber, rootGeneration);
        }
        // One encrypted section anywhere in the chain marks the whole file.
        encrypted = encrypted || trailer.encrypted;
        // The newest trailer names the catalog; older ones describe earlier states of the file.
        if (rootNumber == 0) {
            rootNumber = trailer.rootNumber;
            rootGeneration = trailer.rootGeneration;
        }
        if (trailer.endOfFile || trailer.previous == 0) {
            break;
        }
        section = trailer.previous;
    }
    return encrypted ? PdfXrefEncrypted : 0;
}

// Adds to the offsets already gathered each line of the file that ends in " obj". It fails only if
// the file cannot be rewound or no offset is known at all.
int16_t PdfReader::RepairPdfXref(PdfInputFile& file, std::vector<int32_t>& numbers,
                                 std::vector<int64_t>& offsets, int32_t& rootNumber,
                                 int32_t& rootGeneration) {
    if (!file.Seek(0)) {
        return PdfXrefNothingFound;
    }
    std::unordered_set<int64_t> listed(offsets.begin(), offsets.end());
    std::string line;
    for (;;) {
        int64_t start = file.Tell();
        int length = ReadPdfLine(file, line, PdfFileBufferSize);
        if (length < 0) {
            break;
        }
        // The set starts with the offsets already listed, so an object known from the
        // cross-reference is not added twice.
        if (length > 3 && std::string_view(line).ends_with(" obj") && listed.insert(start).second) {
            offsets.push_back(start);
        }
    }
    if (offsets.empty()) {
        return PdfXrefNothingFound;
    }
    if (rootNumber == 0) {
        FindRootByScan(file, offsets, rootNumber, rootGeneration);
    }
    // The numbers become mere positions in the list: three offsets get 0, 1 and 2, whatever
    // objects stand there. The true number is the one ParsePdfObject reads in front of "obj".
    numbers.resize(offsets.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        numbers[i] = static_cast<int32_t>(i);
    }
    return 0;
}

// The /Root of the last object that has one (a cross-reference stream); a file with classic
// trailers has none among its objects, so then the last catalog found stands in.
void PdfReader::FindRootByScan(PdfInputFile& file, const std::vector<int64_t>& offsets,
                               int32_t& rootNumber, int32_t& rootGeneration) {
    int32_t catalogNumber = 0;
    int32_t catalogGeneration = 0;
    // Later objects overwrite earlier finds, which makes the last one in list order win. The
    // catalog is kept apart so that it cannot displace a /Root.
    for (int64_t offset : offsets) {
        std::unique_ptr<CPdfObject> object = ParsePdfObject(file, offset);
        if (object == nullptr) {
            continue;
        }
        const CPdfItem* root = object->FindKey("/Root");
        if (IsPdfType(root, "LINK")) {
            const auto* reference = static_cast<const CPdfReference*>(root);
            rootNumber = reference->GetObjectNumber();
            rootGeneration = reference->GetGeneration();
        }
        const CPdfItem* type = object->FindKey("/Type");
        if (type != nullptr && type->GetName() == "/Catalog") {
            catalogNumber = object->m_number;
            catalogGeneration = object->m_generation;
        }
    }
    // With neither a /Root nor a catalog, the root number stays 0.
    if (rootNumber == 0) {
        rootNumber = catalogNumber;
        rootGeneration = catalogGeneration;
    }
}

} // namespace print
