/*
 * Implements look-up and storage for parsed PDF values. Casts to a concrete class follow a check
 * of the type name, so each name must belong to one class only. Dictionaries, objects and the
 * object list own their contents and hand out plain pointers, which last no longer than the owner
 * keeps the item. A reference keeps only numbers and a pointer to the list, and searches it anew
 * on every access.
 */
#include "print/pdf_items.h"

#include "print/pdf_input_file.h"

#include <cmath>

namespace print {

bool IsPdfType(const CPdfItem* item, std::string_view typeName) {
    return item != nullptr && item->GetTypeName() == typeName;
}

int32_t PdfNumberToInt(double value) {
    // The cast is undefined for values outside the range. The bounds apply before truncation:
    // -2147483648.9 still passes and gives -2147483648, while 2147483648.0 gives 0.
    if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0) {
        return 0;
    }
    return static_cast<int32_t>(value);
}

int CPdfStream::ReadData(PdfInputFile& file, int64_t length) {
    // The old data goes first, so a failed read leaves the stream empty rather than with stale
    // bytes.
    m_data.clear();
    m_data.shrink_to_fit();
    // Checked before allocating, so a huge /Length in a damaged file costs no memory. An offset
    // beyond the end makes the difference negative and is refused too.
    if (length <= 0 || m_dataOffset < 0 || length > file.Size() - m_dataOffset) {
        return 0;
    }
    std::vector<uint8_t> data(static_cast<size_t>(length));
    if (!file.ReadAt(m_dataOffset, data.data(), data.size())) {
        return 0;
    }
    m_data = std::move(data);
    return 1;
}

const CPdfItem* CPdfDictionary::Lookup(std::string_view key) const {
    // The index holds positions, not pointers, because the entry vector moves its elements as it
    // grows.
    auto found = m_index.find(std::string(key));
    return found == m_index.end() ? nullptr : m_entries[found->second].second.get();
}

void CPdfDictionary::AddIfAbsent(std::string key, std::unique_ptr<CPdfItem> value) {
    if (m_index.contains(key)) {
        return;
    }
    // The key is copied into the index before the next line moves it away, and the current size is
    // the position the new entry will get.
    m_index.emplace(key, m_entries.size());
    m_entries.emplace_back(std::move(key), std::move(value));
}

const CPdfItem* CPdfDictionary::GetFirst(std::string& key) const {
    m_cursor = 0;
    return GetNext(key);
}

const CPdfItem* CPdfDictionary::GetNext(std::string& key) const {
    if (m_cursor >= m_entries.size()) {
        key.clear();
        return nullptr;
    }
    const auto& entry = m_entries[m_cursor++];
    key = entry.first;
    return entry.second.get();
}

// Follows one step only. If the object found holds another reference, the typed getters refuse it,
// so references that point at each other cannot loop.
const CPdfItem* CPdfReference::Resolve() const {
    if (m_objects == nullptr) {
        return nullptr;
    }
    const CPdfObject* object = m_objects->Find(m_number, m_generation);
    return object != nullptr && object->GetItemCount() == 1 ? object->GetItem(0) : nullptr;
}

std::string CPdfReference::GetName() const {
    const CPdfItem* item = Resolve();
    return IsPdfType(item, "NAME") ? item->GetText() : std::string();
}

double CPdfReference::GetNumber() const {
    const CPdfItem* item = Resolve();
    return IsPdfType(item, "NUM") ? item->GetNumber() : 0.0;
}

const CPdfArray* CPdfReference::ResolveArray() const {
    const CPdfItem* item = Resolve();
    return IsPdfType(item, "ARRAY") ? static_cast<const CPdfArray*>(item) : nullptr;
}

const CPdfDictionary* CPdfReference::ResolveDictionary() const {
    const CPdfItem* item = Resolve();
    return IsPdfType(item, "DIC") ? static_cast<const CPdfDictionary*>(item) : nullptr;
}

const CPdfArray* AsPdfArray(const CPdfItem* item) {
    if (IsPdfType(item, "ARRAY")) {
        return static_cast<const CPdfArray*>(item);
    }
    return IsPdfType(item, "LINK") ? static_cast<const CPdfReference*>(item)->ResolveArray()
                                   : nullptr;
}

const CPdfDictionary* AsPdfDictionary(const CPdfItem* item) {
    if (IsPdfType(item, "DIC")) {
        return static_cast<const CPdfDictionary*>(item);
    }
    return IsPdfType(item, "LINK") ? static_cast<const CPdfReference*>(item)->ResolveDictionary()
                                   : nullptr;
}

const CPdfItem* CPdfObject::FindKey(std::string_view key) const {
    for (const auto& item : m_items) {
        if (IsPdfType(item.get(), "DIC")) {
            if (const CPdfItem* value = static_cast<const CPdfDictionary&>(*item).Lookup(key)) {
                return value;
            }
        }
    }
    return nullptr;
}

const CPdfDictionary* CPdfObject::GetFirstDictionary() const {
    for (const auto& item : m_items) {
        if (IsPdfType(item.get(), "DIC")) {
            return static_cast<const CPdfDictionary*>(item.get());
        }
    }
    return nullptr;
}

CPdfStream* CPdfObject::GetStream() const {
    for (const auto& item : m_items) {
        if (IsPdfType(item.get(), "STREAM")) {
            return static_cast<CPdfStream*>(item.get());
        }
    }
    return nullptr;
}

// GetNumber() works for a /Length written in place and for one given by reference, provided the
// object referred to is already in the list.
CPdfStream* CPdfObject::LoadStreamData(PdfInputFile& file) {
    const CPdfItem* lengthItem = FindKey("/Length");
    int64_t length = lengthItem != nullptr ? PdfNumberToInt(lengthItem->GetNumber()) : 0;
    if (length <= 0) {
        return nullptr;
    }
    for (const auto& item : m_items) {
        if (IsPdfType(item.get(), "STREAM")) {
            auto* stream = static_cast<CPdfStream*>(item.get());
            if (stream->ReadData(file, length) != 0) {
                return stream;
            }
        }
    }
    return nullptr;
}

// /Length only decides whether there is a length at all; the result is the size of the data held,
// so it is 0 before loading.
size_t CPdfObject::GetStreamLength() const {
    const CPdfItem* lengthItem = FindKey("/Length");
    if (lengthItem == nullptr || PdfNumberToInt(lengthItem->GetNumber()) <= 0) {
        return 0;
    }
    const CPdfStream* stream = GetStream();
    return stream != nullptr ? stream->GetData().size() : 0;
}

// The pointer is into the stream's own vector and is invalid once the data is replaced or taken.
const uint8_t* CPdfObject::GetStreamData() const {
    const CPdfStream* stream = GetStream();
    return stream != nullptr && !stream->GetData().empty() ? stream->GetData().data() : nullptr;
}

// Rewinds the scan as well. The bytes are not copied, so they must outlive the scanning.
void CPdfObject::SetScanBuffer(const uint8_t* data, size_t length) {
    m_scanData = data;
    m_scanLength = data != nullptr ? length : 0;
    m_scanPosition = 0;
}

// Number 5, generation 2 gives 0x0000000500000002. Going through uint32_t stops a negative
// generation from spreading its sign into the number's half.
uint64_t CPdfObjectList::Key(int32_t number, int32_t generation) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(number)) << 32) |
           static_cast<uint32_t>(generation);
}

bool HasPdfObjectType(const CPdfObject& object, std::string_view type) {
    const CPdfItem* item = object.FindKey("/Type");
    return item != nullptr && item->GetName() == type;
}

void CPdfObjectList::Add(std::unique_ptr<CPdfObject> object) {
    // Runs before the move, while the object can still be read. emplace leaves an existing entry
    // alone, so a later duplicate is stored but reached only by position. The raw pointer stays
    // valid as the vector grows, since only the owning pointers move.
    m_index.emplace(Key(object->m_number, object->m_generation), object.get());
    m_objects.push_back(std::move(object));
}

const CPdfObject* CPdfObjectList::Find(int32_t number, int32_t generation) const {
    auto found = m_index.find(Key(number, generation));
    return found == m_index.end() ? nullptr : found->second;
}

CPdfObject* CPdfObjectList::Find(int32_t number, int32_t generation) {
    auto found = m_index.find(Key(number, generation));
    return found == m_index.end() ? nullptr : found->second;
}

// Pointers obtained from Find() are invalid afterwards.
void CPdfObjectList::Clear() {
    m_index.clear();
    m_objects.clear();
}

std::unique_ptr<CPdfItem> CPdfParseStack::Pop() {
    if (m_items.empty()) {
        return nullptr;
    }
    std::unique_ptr<CPdfItem> item = std::move(m_items.back());
    m_items.pop_back();
    return item;
}

} // namespace print
