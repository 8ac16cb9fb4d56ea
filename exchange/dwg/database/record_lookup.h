#pragma once
// What the header-variable store needs of the drawing database: the object that a handle names,
// to turn a handle-valued header variable into the name of the table record it points at.

#include <optional>
#include <string>

namespace dwg {

class CDwgHandle;

struct DwgRecordInfo {
    int typeNumber = 0; // the object's DWG type number
    std::string name;   // the record's name; empty for objects without one
};

class DwgRecordLookup {
public:
    virtual ~DwgRecordLookup() = default;
    // The object with that handle (the reference code takes no part), or nullopt.
    virtual std::optional<DwgRecordInfo> FindRecord(const CDwgHandle& handle) const = 0;
};

} // namespace dwg
