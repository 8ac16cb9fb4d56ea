// Cross-reference streams and object streams (PDF 1.5 on): the cross-reference of a file written
// as a stream of binary rows, and objects stored together in one compressed stream instead of
// one by one in the file.

#include "print/pdf_file_tokens.h"
#include "print/pdf_input_file.h"
#include "print/pdf_reader.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace print {
namespace {

// A row of a cross-reference stream has three fields (the third, a generation or an index inside
// an object stream, is not needed: the object stream lists its objects itself) of at most eight
// bytes each.
constexpr int MaxFieldWidth = 8;

int64_t NumberOf(const CPdfItem* item, int64_t fallback) {
    return IsPdfType(item, "NUM") || IsPdfType(item, "LINK")
               ? static_cast<int64_t>(item->GetNumber())
               : fallback;
}

uint64_t ReadField(const std::vector<uint8_t>& data, size_t at, int width) {
    uint64_t value = 0;
    for (int k = 0; k < width; ++k) {
        value = (value << 8) | data[at + static_cast<size_t>(k)];
    }
    return value;
}

// The field widths of /W; false when they are missing or outside what a row may hold.
bool ReadWidths(const CPdfObject& object, std::array<int, 3>& widths) {
    const CPdfArray* array = AsPdfArray(object.FindKey("/W"));
    if (array == nullptr || array->GetCount() < widths.size()) {
        return false;
    }
    for (size_t k = 0; k < widths.size(); ++k) {
        const int64_t width = NumberOf(array->GetAt(k), -1);
        if (width < 0 || width > MaxFieldWidth) {
            return false;
        }
        widths[k] = static_cast<int>(width);
    }
    return widths[1] > 0;
}

// The (first object, count) pairs of /Index, by default the whole /Size.
std::vector<std::pair<int64_t, int64_t>> ReadSubsections(const CPdfObject& object) {
    std::vector<std::pair<int64_t, int64_t>> subsections;
    if (const CPdfArray* index = AsPdfArray(object.FindKey("/Index"))) {
        for (size_t k = 0; k + 1 < index->GetCount(); k += 2) {
            subsections.emplace_back(NumberOf(index->GetAt(k), 0),
                                     NumberOf(index->GetAt(k + 1), 0));
        }
        return subsections;
    }
    subsections.emplace_back(0, NumberOf(object.FindKey("/Size"), 0));
    return subsections;
}

// The non-negative integers of text, as many as there are, up to limit.
std::vector<int64_t> ReadIntegers(std::string_view text, size_t limit) {
    std::vector<int64_t> values;
    size_t at = 0;
    while (values.size() < limit) {
        at = text.find_first_of("0123456789", at);
        if (at == std::string_view::npos) {
            break;
        }
        int64_t value = 0;
        const auto [end, error] =
            std::from_chars(text.data() + at, text.data() + text.size(), value);
        if (error != std::errc()) {
            break;
        }
        values.push_back(value);
        at = static_cast<size_t>(end - text.data());
    }
    return values;
}

} // namespace

int16_t PdfReader::DecodeStructureStream(CPdfObject& object, PdfInputFile& file) {
    const CPdfItem* filter = object.FindKey("/Filter");
    std::vector<std::string> names;
    if (const CPdfArray* filters = AsPdfArray(filter)) {
        for (size_t k = 0; k < filters->GetCount(); ++k) {
            names.push_back(filters->GetAt(k)->GetName());
        }
    } else if (filter != nullptr) {
        names.push_back(filter->GetName());
    }
    const bool known = std::all_of(names.begin(), names.end(), [](const std::string& name) {
        return PdfFilterFromName(name) != PdfFilterNone;
    });
    if (!known || DecodePdfStreamObject(object, file) != 0) {
        m_structureUnreadable = true;
        return -1;
    }
    return 0;
}

bool PdfReader::ReadXrefStream(PdfInputFile& file, int64_t offset, std::vector<int32_t>& numbers,
                               std::vector<int64_t>& offsets, XrefTrailer& trailer) {
    std::unique_ptr<CPdfObject> object = ParsePdfObject(file, offset);
    if (object == nullptr || !HasPdfObjectType(*object, "/XRef")) {
        return false;
    }
    trailer.encrypted = object->FindKey("/Encrypt") != nullptr;
    trailer.previous = NumberOf(object->FindKey("/Prev"), 0);
    if (const CPdfItem* root = object->FindKey("/Root"); IsPdfType(root, "LINK")) {
        const auto* reference = static_cast<const CPdfReference*>(root);
        trailer.rootNumber = reference->GetObjectNumber();
        trailer.rootGeneration = reference->GetGeneration();
    }
    std::array<int, 3> widths{};
    if (!ReadWidths(*object, widths) || DecodeStructureStream(*object, file) != 0) {
        return false;
    }
    const std::vector<uint8_t>& data = object->GetStream()->GetData();
    const size_t rowWidth = static_cast<size_t>(widths[0] + widths[1] + widths[2]);
    size_t at = 0;
    for (const auto& [first, count] : ReadSubsections(*object)) {
        for (int64_t k = 0; k < count && at + rowWidth <= data.size(); ++k, at += rowWidth) {
            const uint64_t type = widths[0] == 0 ? 1 : ReadField(data, at, widths[0]);
            const uint64_t second = ReadField(data, at + static_cast<size_t>(widths[0]), widths[1]);
            const int64_t number = first + k;
            if (number < 0 || number > INT32_MAX) {
                continue;
            }
            if (type == 1 && second <= static_cast<uint64_t>(INT64_MAX)) {
                numbers.push_back(static_cast<int32_t>(number));
                offsets.push_back(static_cast<int64_t>(second));
            } else if (type == 2 && second <= INT32_MAX) {
                // The newest section is read first, and its entry stands.
                m_compressedObjects.emplace(static_cast<int32_t>(number),
                                            static_cast<int32_t>(second));
            }
        }
    }
    return true;
}

void PdfReader::ExpandObjectStreams(PdfInputFile& file) {
    std::vector<std::pair<int32_t, int32_t>> streams;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (HasPdfObjectType(m_objects[i], "/ObjStm")) {
            streams.emplace_back(m_objects[i].m_number, m_objects[i].m_generation);
        }
    }
    std::sort(streams.begin(), streams.end());
    streams.erase(std::unique(streams.begin(), streams.end()), streams.end());
    for (const auto& [number, generation] : streams) {
        if (CPdfObject* stream = FindPdfObject(number, generation)) {
            ExpandObjectStream(*stream, file);
        }
    }
}

// Each object of the stream is parsed as if it stood in a file of its own with its "obj" and
// "endobj" around it. An object the cross-reference places elsewhere is left to that place; a
// file without a readable cross-reference takes every object not found at the top level.
void PdfReader::ExpandObjectStream(CPdfObject& stream, PdfInputFile& file) {
    if (DecodeStructureStream(stream, file) != 0) {
        return;
    }
    const std::vector<uint8_t> data = stream.GetStream()->GetData();
    const int64_t count = NumberOf(stream.FindKey("/N"), 0);
    const int64_t first = NumberOf(stream.FindKey("/First"), -1);
    if (count <= 0 || first < 0 || first > static_cast<int64_t>(data.size())) {
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    const std::vector<int64_t> header =
        ReadIntegers(text.substr(0, static_cast<size_t>(first)), static_cast<size_t>(count) * 2);
    const size_t objects = header.size() / 2;
    for (size_t k = 0; k < objects; ++k) {
        const int64_t number = header[2 * k];
        const int64_t start = first + header[2 * k + 1];
        const int64_t end =
            k + 1 < objects ? first + header[2 * k + 3] : static_cast<int64_t>(data.size());
        if (number > INT32_MAX || start > end || end > static_cast<int64_t>(data.size())) {
            continue;
        }
        const auto objectNumber = static_cast<int32_t>(number);
        const auto listed = m_compressedObjects.find(objectNumber);
        const bool wanted = m_compressedObjects.empty() ? FindPdfObject(objectNumber, 0) == nullptr
                                                        : listed != m_compressedObjects.end() &&
                                                              listed->second == stream.m_number;
        if (!wanted) {
            continue;
        }
        const std::string wrapped =
            std::to_string(number) + " 0 obj\n" +
            std::string(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start))) +
            "\nendobj\n";
        PdfInputFile bytes;
        bytes.OpenBytes(std::vector<uint8_t>(wrapped.begin(), wrapped.end()));
        std::unique_ptr<CPdfObject> object = ParsePdfObject(bytes, 0);
        if (object != nullptr && object->GetItemCount() > 0) {
            m_objects.Add(std::move(object));
        }
    }
}

} // namespace print
