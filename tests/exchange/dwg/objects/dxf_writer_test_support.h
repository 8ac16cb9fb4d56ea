#pragma once
// What the tests of the object classes' DXF writers share: the groups an object writes for an
// output version, and look-ups in them.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/dwg_object.h"
#include "tests/exchange/dwg/database/fake_objects.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dwg_test {

constexpr int R13 = 0;
constexpr int R14 = 1;
constexpr int R2000 = 2;

// The groups object.WriteDxf puts into a file of that version.
inline DxfGroups Written(dwg::CDwgObject& object, int version, int expectedResult = 0) {
    return WrittenGroups([&](dwg::CDxfStream& stream) { return object.WriteDxf(stream); }, version,
                         expectedResult);
}

// The values of every group with that code, in order.
inline std::vector<std::string> Values(const DxfGroups& groups, int code) {
    std::vector<std::string> values;
    for (const auto& [c, value] : groups) {
        if (c == code) {
            values.push_back(value);
        }
    }
    return values;
}

inline bool HasCode(const DxfGroups& groups, int code) {
    return std::any_of(groups.begin(), groups.end(),
                       [code](const auto& group) { return group.first == code; });
}

// The value of the first group with that code; "-" when there is none.
inline std::string First(const DxfGroups& groups, int code) {
    for (const auto& [c, value] : groups) {
        if (c == code) {
            return value;
        }
    }
    return "-";
}

// The groups after the first group (100, marker), up to the next 100 or 0 group or extended data.
inline DxfGroups Subclass(const DxfGroups& groups, const std::string& marker) {
    DxfGroups part;
    bool inside = false;
    for (const auto& group : groups) {
        if (inside && (group.first == 100 || group.first == 0 || group.first >= 1000)) {
            break;
        }
        if (inside) {
            part.push_back(group);
        }
        inside = inside || (group.first == 100 && group.second == marker);
    }
    return part;
}

// The groups after the record's group 0, as a reader's parser takes them.
inline DxfGroups WithoutHead(const DxfGroups& groups) {
    return groups.empty() ? groups : DxfGroups(groups.begin() + 1, groups.end());
}

// The group 0 texts in order.
inline std::vector<std::string> RecordTypes(const DxfGroups& groups) {
    return Values(groups, 0);
}

// An object of class T added to the database with that handle.
template <typename T> T* AddWithHandle(dwg::CDwgDatabase& database, uint64_t handle) {
    auto object = std::make_unique<T>();
    object->ownHandle = Handle(handle);
    return static_cast<T*>(database.AddObject(std::move(object)));
}

} // namespace dwg_test
