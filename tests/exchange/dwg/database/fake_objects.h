/*
 * Gives tests one configurable database object: its overrides hand back what the test stored in
 * the public fields, so a test shapes an object by assigning to it. Add builds the object, passes
 * its ownership to the database and returns a borrowed pointer for that later filling in. Handle
 * turns plain numbers into the handles that these fields and lists hold.
 */
#pragma once
// Small stand-ins for the object classes, each answering only what the database and the object
// base ask of its kind.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dwg_test {

inline dwg::CDwgHandle Handle(uint64_t value, int code = dwg::HandleCodePlain) {
    dwg::CDwgHandle handle = dwg::CDwgDatabase::MakeHandle(value);
    handle.SetCode(code);
    return handle;
}

// Any object: a type, a handle, and for table records a name.
class FakeObject : public dwg::CDwgObject {
public:
    FakeObject(int type, uint64_t handle, std::string name = {}) : m_name(std::move(name)) {
        typeNumber = static_cast<int16_t>(type);
        // Zero leaves ownHandle as the base class set it up, so a test can add an object that was
        // given no handle.
        if (handle != 0) {
            ownHandle = Handle(handle);
        }
    }
    std::string GetRecordName() const override { return m_name; }
    std::string GetDxfRecordName() const override { return dxfName; }
    const dwg::CDwgHandleList* GetHandleList() const override { return &handles; }
    dwg::CDwgHandle GetOwnerHandle() const override { return owner; }
    dwg::CDwgHandle GetRecordLinetypeHandle() const override { return linetype; }
    int GetLineTypeCode() const override { return lineTypeCode; }
    double GetScaledPatternLength() const override { return patternLength; }
    dwg::CDwgHandle GetSpaceBlockHandle(bool paperSpace) const override {
        return paperSpace ? paperSpaceBlock : modelSpaceBlock;
    }
    // Matches against the first handle of the list alone: a handle stored second or later gives
    // null, and so does a list without a first entry.
    const dwg::CDwgHandle* FindChild(const dwg::CDwgHandle& handle) const override {
        const dwg::CDwgHandle* first = handles.GetAt(0);
        return first != nullptr && first->Compare(handle) == 0 ? first : nullptr;
    }

    // Dictionary entries.
    int GetEntryCount() const override { return static_cast<int>(entries.size()); }
    std::string GetEntryName(int index) const override {
        // A bad index throws std::out_of_range; a negative one turns into a huge size_t and throws
        // as well.
        return entries.at(static_cast<size_t>(index)).first;
    }
    dwg::CDwgHandle GetEntryHandle(int index) const override {
        return Handle(entries.at(static_cast<size_t>(index)).second);
    }

    void AddHandle(uint64_t value, int code = dwg::HandleCodePlain) {
        handles.AppendCopy(Handle(value, code));
    }

    std::string dxfName;
    dwg::CDwgHandleList handles;
    dwg::CDwgHandle owner;
    dwg::CDwgHandle linetype;
    dwg::CDwgHandle modelSpaceBlock;
    dwg::CDwgHandle paperSpaceBlock;
    std::vector<std::pair<std::string, uint64_t>> entries;
    int lineTypeCode = 0;
    double patternLength = 0.0;

private:
    std::string m_name;
};

inline FakeObject* Add(dwg::CDwgDatabase& database, int type, uint64_t handle,
                       std::string name = {}) {
    // The cast is unchecked, so it holds only while AddObject returns the very object it was
    // given.
    return static_cast<FakeObject*>(
        database.AddObject(std::make_unique<FakeObject>(type, handle, std::move(name))));
}

} // namespace dwg_test
