/*
 * Keeps the class records in the order they were added and looks them up by index, by class number
 * or by DXF name. Names and numbers may repeat, and the two searches settle this together: the
 * name search takes the last record, and the number search refuses a number whose name a later
 * record gives to another.
 */
#include "exchange/dwg/database/class_list.h"

namespace dwg {

int CDwgClassList::AddClass(int classNumber, int classVersion, std::string_view appName,
                            std::string_view className, std::string_view dxfName, int wasZombie,
                            int itemClassId) {
    CDwgClassRecord record;
    record.classNumber = static_cast<uint16_t>(classNumber);
    record.classVersion = static_cast<uint16_t>(classVersion);
    record.appName = appName;
    record.className = className;
    record.dxfName = dxfName;
    record.wasZombie = static_cast<uint16_t>(wasZombie);
    record.itemClassId = static_cast<uint16_t>(itemClassId);
    m_records.push_back(std::move(record));
    return GetCount() - 1;
}

// The pointer goes into the vector, so a later AddClass or Clear can leave it dangling.
const CDwgClassRecord* CDwgClassList::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? &m_records[static_cast<size_t>(index)] : nullptr;
}

std::string CDwgClassList::GetAppName(int index) const {
    const CDwgClassRecord* record = GetAt(index);
    return record != nullptr ? record->appName : std::string();
}

std::string CDwgClassList::GetClassName(int index) const {
    const CDwgClassRecord* record = GetAt(index);
    return record != nullptr ? record->className : std::string();
}

std::string CDwgClassList::GetDxfName(int index) const {
    const CDwgClassRecord* record = GetAt(index);
    return record != nullptr ? record->dxfName : std::string();
}

int CDwgClassList::IndexOfClassNumber(int classNumber) const {
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i].classNumber != classNumber) {
            continue;
        }
        // With 500 and then 501 both named "A", 500 gives -1 and 501 gives index 1, which agrees
        // with FindClassNumber("A") = 501. A repeat under the same number does no harm.
        for (size_t later = i + 1; later < m_records.size(); ++later) {
            if (m_records[later].dxfName == m_records[i].dxfName &&
                m_records[later].classNumber != classNumber) {
                return -1;
            }
        }
        return static_cast<int>(i);
    }
    return -1;
}

int CDwgClassList::FindClassNumber(std::string_view dxfName) const {
    for (auto record = m_records.rbegin(); record != m_records.rend(); ++record) {
        if (record->dxfName == dxfName) {
            return record->classNumber;
        }
    }
    return -1;
}

} // namespace dwg
