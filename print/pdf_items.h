#pragma once
// The values of a PDF file as the reader parses them: one small class family whose members are told
// apart by their type names ("NUM", "NAME", "STR", "STREAM", "ARRAY", "DIC", "LINK", and "ITEM" for
// keywords and markers), the indirect objects that hold them, and the object list through which
// references are followed. Every look-up that finds nothing answers null, 0.0, false or an empty
// text, so the readers above can walk damaged files without checking each step.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace print {

class CPdfArray;
class CPdfDictionary;
class CPdfObjectList;
class CPdfStream;
class PdfInputFile;

class CPdfItem {
public:
    CPdfItem() = default;
    explicit CPdfItem(std::string text) : m_text(std::move(text)) {}
    virtual ~CPdfItem() = default;
    CPdfItem(const CPdfItem&) = delete;
    CPdfItem& operator=(const CPdfItem&) = delete;

    virtual std::string_view GetTypeName() const { return "ITEM"; }
    void SetText(std::string text) { m_text = std::move(text); }
    const std::string& GetText() const { return m_text; }
    virtual std::string GetName() const { return m_text; }
    virtual bool GetBool() const { return false; }
    virtual double GetNumber() const { return 0.0; }

protected:
    std::string m_text;
};

// True when the item exists and has the type name; null is of no type.
bool IsPdfType(const CPdfItem* item, std::string_view typeName);

class CPdfNumber : public CPdfItem {
public:
    explicit CPdfNumber(double value) : m_value(value) {}
    std::string_view GetTypeName() const override { return "NUM"; }
    double GetNumber() const override { return m_value; }

private:
    double m_value;
};

// The text is the name with its leading slash.
class CPdfName : public CPdfItem {
public:
    using CPdfItem::CPdfItem;
    std::string_view GetTypeName() const override { return "NAME"; }
};

// The text holds the string's bytes, 0 bytes included: strings of two-byte character codes are
// full of them.
class CPdfString : public CPdfItem {
public:
    using CPdfItem::CPdfItem;
    std::string_view GetTypeName() const override { return "STR"; }
};

class CPdfStream : public CPdfItem {
public:
    std::string_view GetTypeName() const override { return "STREAM"; }

    int64_t m_dataOffset = -1; // file offset of the first data byte; -1 until known
    // Frees the previous data and reads length bytes at the data offset; 1, or 0 on a short read.
    int ReadData(PdfInputFile& file, int64_t length);
    void SetData(std::vector<uint8_t> data) { m_data = std::move(data); }
    const std::vector<uint8_t>& GetData() const { return m_data; }
    // The data, leaving the stream without any.
    std::vector<uint8_t> TakeData() { return std::exchange(m_data, {}); }

private:
    std::vector<uint8_t> m_data;
};

class CPdfArray : public CPdfItem {
public:
    std::string_view GetTypeName() const override { return "ARRAY"; }
    size_t GetCount() const { return m_items.size(); }
    const CPdfItem* GetAt(size_t index) const {
        return index < m_items.size() ? m_items[index].get() : nullptr;
    }
    void Add(std::unique_ptr<CPdfItem> item) { m_items.push_back(std::move(item)); }

private:
    std::vector<std::unique_ptr<CPdfItem>> m_items;
};

// Keys keep their slash. Entries iterate in file order.
class CPdfDictionary : public CPdfItem {
public:
    std::string_view GetTypeName() const override { return "DIC"; }
    const CPdfItem* Lookup(std::string_view key) const;
    // Stores the value unless the key is already present: the first occurrence in the file wins.
    void AddIfAbsent(std::string key, std::unique_ptr<CPdfItem> value);
    size_t GetCount() const { return m_entries.size(); }
    // One iteration at a time: the cursor lives in the dictionary.
    const CPdfItem* GetFirst(std::string& key) const;
    const CPdfItem* GetNext(std::string& key) const;

private:
    std::vector<std::pair<std::string, std::unique_ptr<CPdfItem>>> m_entries;
    std::unordered_map<std::string, size_t> m_index;
    mutable size_t m_cursor = 0;
};

// A reference resolves only to an object holding exactly one item; a stream object (two items)
// resolves to nothing and is looked up by number instead.
class CPdfReference : public CPdfItem {
public:
    CPdfReference(int32_t number, int32_t generation, const CPdfObjectList* objects)
        : m_number(number), m_generation(generation), m_objects(objects) {}
    std::string_view GetTypeName() const override { return "LINK"; }
    std::string GetName() const override;
    double GetNumber() const override;
    const CPdfArray* ResolveArray() const;
    const CPdfDictionary* ResolveDictionary() const;
    int32_t GetObjectNumber() const { return m_number; }
    int32_t GetGeneration() const { return m_generation; }

private:
    const CPdfItem* Resolve() const;

    int32_t m_number;
    int32_t m_generation;
    const CPdfObjectList* m_objects;
};

// The value as an array or a dictionary, written in place or through a reference; null otherwise.
const CPdfArray* AsPdfArray(const CPdfItem* item);
const CPdfDictionary* AsPdfDictionary(const CPdfItem* item);
// A double from a file, truncated into 32 bits; 0 for what does not fit.
int32_t PdfNumberToInt(double value);

// One indirect object: a plain object holds its value, a stream object its stream and then its
// dictionary.
class CPdfObject {
public:
    CPdfObject() = default;
    virtual ~CPdfObject() = default;
    CPdfObject(const CPdfObject&) = delete;
    CPdfObject& operator=(const CPdfObject&) = delete;

    int32_t m_number = 0;
    int32_t m_generation = 0;

    // The value under the key in the first dictionary item that has it.
    const CPdfItem* FindKey(std::string_view key) const;
    const CPdfItem* GetItem(size_t index) const {
        return index < m_items.size() ? m_items[index].get() : nullptr;
    }
    size_t GetItemCount() const { return m_items.size(); }
    void AddItem(std::unique_ptr<CPdfItem> item) { m_items.push_back(std::move(item)); }
    const CPdfDictionary* GetFirstDictionary() const;
    CPdfStream* GetStream() const;

    // Reads the data of the stream item with the length its /Length gives, after checking that
    // the file holds that many bytes; null when it does not or there is no stream.
    CPdfStream* LoadStreamData(PdfInputFile& file);
    // 0 without a positive /Length, else the stream's current (possibly decoded) length.
    size_t GetStreamLength() const;
    const uint8_t* GetStreamData() const;

    // Tokenising a decoded stream held in memory: the object borrows the bytes.
    void SetScanBuffer(const uint8_t* data, size_t length);
    void ClearScanBuffer() { SetScanBuffer(nullptr, 0); }
    // The next token after start (a negative start continues), cut to capacity - 1 bytes;
    // its length, or -1 at the end of the buffer.
    int ScanContentToken(int64_t start, std::string& token, size_t capacity, int64_t& next);

private:
    std::vector<std::unique_ptr<CPdfItem>> m_items;
    const uint8_t* m_scanData = nullptr;
    size_t m_scanLength = 0;
    size_t m_scanPosition = 0;
};

// True when the object's /Type is the name (with its slash).
bool HasPdfObjectType(const CPdfObject& object, std::string_view type);

// The document's objects in the order the cross-reference listed them, with an index by number
// and generation in which the first object listed wins.
class CPdfObjectList {
public:
    void Add(std::unique_ptr<CPdfObject> object);
    const CPdfObject* Find(int32_t number, int32_t generation) const;
    CPdfObject* Find(int32_t number, int32_t generation);
    size_t size() const { return m_objects.size(); }
    const CPdfObject& operator[](size_t index) const { return *m_objects[index]; }
    void Clear();
    // Number and generation as one value, for sets of objects.
    static uint64_t Key(int32_t number, int32_t generation);

private:
    std::vector<std::unique_ptr<CPdfObject>> m_objects;
    std::unordered_map<uint64_t, CPdfObject*> m_index;
};

// The work stack of the object parser. Popping an empty stack yields null.
class CPdfParseStack {
public:
    void Push(std::unique_ptr<CPdfItem> item) { m_items.push_back(std::move(item)); }
    std::unique_ptr<CPdfItem> Pop();
    size_t Size() const { return m_items.size(); }

private:
    std::vector<std::unique_ptr<CPdfItem>> m_items;
};

} // namespace print
