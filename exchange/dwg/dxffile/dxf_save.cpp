// Writing the database as a DXF file of R13, R14 or R2000: the sections in file order, each from
// the objects of the store; the groups of one object are its own WriteDxf's.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/dxffile/layer_name_guard.h"
#include "exchange/dwg/objects/table_controls.h"

#include <array>
#include <vector>

namespace dwg {
namespace {

// The proxy flags (90) and the is-an-entity flag (281) of a class by its DXF record name.
struct DxfClassFlags {
    std::string_view dxfName;
    int32_t proxyFlags;
    int32_t isEntity;
};

constexpr std::array<DxfClassFlags, 10> ClassFlagRows = {{
    {"IMAGE", 127, 1},
    {"WIPEOUT", 127, 1},
    {"ARCALIGNEDTEXT", 0, 1},
    {"HATCH", 0, 1},
    {"LWPOLYLINE", 0, 1},
    {"OLE2FRAME", 0, 1},
    {"RTEXT", 0, 1},
    {"IMAGEDEF_REACTOR", 1, 0},
    {"OBJECT_PTR", 1, 0},
    {"LONG_TRANSACTION", 32768, 0},
}};

DxfClassFlags FlagsOfClass(std::string_view dxfName) {
    for (const DxfClassFlags& row : ClassFlagRows) {
        if (row.dxfName == dxfName) {
            return row;
        }
    }
    return {dxfName, 0, 0};
}

// The stream version of an R2000 file.
constexpr int VersionR2000 = 2;

// The sections after the HEADER, with the texts that name their failure.
struct DxfSectionWriter {
    int (CDwgDatabase::*write)(CDxfStream&);
    std::string_view errorText;
};

constexpr std::array<DxfSectionWriter, 5> SectionWriters = {{
    {&CDwgDatabase::WriteDxfClassesSection, "Save DXFClasses ERROR !!"},
    {&CDwgDatabase::WriteDxfTablesSection, "Save DXFTables ERROR !!"},
    {&CDwgDatabase::WriteDxfBlocksSection, "Save DXFBlocks ERROR !!"},
    {&CDwgDatabase::WriteDxfEntitiesSection, "Save DXFEntities ERROR !!"},
    {&CDwgDatabase::WriteDxfObjectsSection, "Save DXFObjects ERROR !!"},
}};

int BeginSection(CDxfStream& stream, std::string_view name) {
    return stream.WriteGroupText(0, "SECTION") != 0 || stream.WriteGroupText(2, name) != 0 ? -1 : 0;
}

} // namespace

int CDwgDatabase::SaveDxf(const std::string& path, int version) {
    return SaveWithPictures(path, [&](int written) { return WriteDxf(written, version); });
}

int CDwgDatabase::WriteDxf(int fd, int version) {
    CDxfStream stream(realDigits);
    errorText.clear();
    if (version < 0 || version > VersionR2000 || stream.Open(fd, outputName, "wt") != 0) {
        return -1;
    }
    stream.SetVersion(version);
    DropDanglingReferences();
    {
        // The layers carry the names of the output version while the file is written and get
        // their own back afterwards.
        const LayerNameGuard guard(*this, version);
        WriteDxfSections(stream);
    }
    // The last bytes reach the file only when it is closed: a disk that is full shows here.
    if (stream.Close() != 0 && errorText.empty()) {
        errorText = "EOF WRITE ERROR !!";
    }
    return errorText.empty() ? 0 : -1;
}

int CDwgDatabase::WriteDxfSections(CDxfStream& stream) {
    if (WriteDxfHeaderSection(stream) != 0) {
        errorText = "Save DXFHeader ERROR !!";
        return -1;
    }
    for (const DxfSectionWriter& writer : SectionWriters) {
        if ((this->*writer.write)(stream) != 0) {
            errorText = writer.errorText;
            return -1;
        }
    }
    // No THUMBNAILIMAGE section is written for any version.
    if (stream.WriteGroupText(0, "EOF") != 0) {
        errorText = "EOF WRITE ERROR !!";
        return -1;
    }
    return 0;
}

int CDwgDatabase::WriteDxfClassesSection(CDxfStream& stream) {
    if (BeginSection(stream, "CLASSES") != 0) {
        return -1;
    }
    const bool quoted = stream.GetVersion() < VersionR2000;
    for (int i = 0; i < classList.GetCount(); ++i) {
        const std::string dxfName = classList.GetDxfName(i);
        const std::string appName = classList.GetAppName(i);
        const DxfClassFlags flags = FlagsOfClass(dxfName);
        if (stream.WriteGroupText(0, "CLASS") != 0 || stream.WriteGroupText(1, dxfName) != 0 ||
            stream.WriteGroupText(2, classList.GetClassName(i)) != 0 ||
            stream.WriteGroupText(3, quoted ? "\"" + appName + "\"" : appName) != 0 ||
            stream.WriteGroupInt(90, flags.proxyFlags) != 0 || stream.WriteGroupInt(280, 0) != 0 ||
            stream.WriteGroupInt(281, flags.isEntity) != 0) {
            return -1;
        }
    }
    return stream.WriteSectionEnd();
}

// The control's head, the records it names first (the linetypes BYBLOCK and BYLAYER, the model
// and paper space), then its entries as far as its count goes.
int CDwgDatabase::WriteDxfTable(CDxfStream& stream, CDwgObject* control) {
    if (control->WriteDxf(stream) != 0) {
        return -1;
    }
    std::vector<CDwgHandle> first;
    if (const auto* linetypes = dynamic_cast<const CDwgLinetypeControl*>(control)) {
        first = {linetypes->byBlockRef, linetypes->byLayerRef};
    } else if (control->typeNumber == DwgTypeBlockControl) {
        first = {control->GetSpaceBlockHandle(false), control->GetSpaceBlockHandle(true)};
    }
    for (const CDwgHandle& handle : first) {
        CDwgObject* record = FindByHandle(handle);
        if (record != nullptr && record->WriteDxf(stream) != 0) {
            return -1;
        }
    }
    const auto* table = dynamic_cast<const CDwgControlObject*>(control);
    if (table != nullptr) {
        const int count = std::min(table->entryCount, table->entries.GetCount());
        for (int i = 0; i < count; ++i) {
            CDwgObject* record = FindByHandle(*table->entries.GetAt(i));
            if (record != nullptr && record->WriteDxf(stream) != 0) {
                return -1;
            }
        }
    }
    return stream.WriteGroupText(0, "ENDTAB");
}

int CDwgDatabase::WriteDxfTablesSection(CDxfStream& stream) {
    if (BeginSection(stream, "TABLES") != 0) {
        return -1;
    }
    // The viewport-entity-header table is never written to DXF.
    static constexpr std::array<int16_t, 9> TableOrder = {
        DwgTypeVPortControl, DwgTypeLinetypeControl, DwgTypeLayerControl,
        DwgTypeStyleControl, DwgTypeViewControl,     DwgTypeUcsControl,
        DwgTypeAppIdControl, DwgTypeDimStyleControl, DwgTypeBlockControl,
    };
    for (const int16_t type : TableOrder) {
        TypeIterator iterator{0, type};
        CDwgObject* control = FirstOfType(iterator);
        if (control != nullptr && WriteDxfTable(stream, control) != 0) {
            return -1;
        }
    }
    return stream.WriteSectionEnd();
}

int CDwgDatabase::WriteDxfBlocksSection(CDxfStream& stream) {
    if (BeginSection(stream, "BLOCKS") != 0) {
        return -1;
    }
    for (const auto& object : m_objects) {
        if (object->typeNumber == DwgTypeBlock && object->WriteDxf(stream) != 0) {
            return -1;
        }
    }
    return stream.WriteSectionEnd();
}

int CDwgDatabase::WriteDxfEntitiesSection(CDxfStream& stream) {
    if (BeginSection(stream, "ENTITIES") != 0) {
        return -1;
    }
    for (const auto& object : m_objects) {
        const bool inSpace = object->entityMode == EntityModePaperSpace ||
                             object->entityMode == EntityModeModelSpace;
        const bool blockFrame =
            object->typeNumber == DwgTypeBlock || object->typeNumber == DwgTypeEndBlk;
        if (inSpace && !blockFrame && object->WriteDxf(stream) != 0) {
            return -1;
        }
    }
    return stream.WriteSectionEnd();
}

int CDwgDatabase::WriteDxfObjectsSection(CDxfStream& stream) {
    if (BeginSection(stream, "OBJECTS") != 0) {
        return -1;
    }
    ClearWrittenMarks();
    // What hangs under an object the file does not hold would name an owner the file lacks.
    const int version = stream.GetVersion();
    MarkOwnedByLeftOut(
        [version](const CDwgObject& owner) { return !owner.IsWrittenToDxf(version); });
    // The dictionary trees first, each from a root that no non-graphical object owns.
    for (size_t slot = 0; slot < m_objects.size(); ++slot) {
        CDwgObject* object = m_objects[slot].get();
        if (object->classObjectFlag != ClassObjectNonGraphical) {
            continue;
        }
        const CDwgObject* owner = FindByHandle(object->GetOwnerHandle());
        if ((owner == nullptr || owner->classObjectFlag != ClassObjectNonGraphical) &&
            WriteDxfObjectTree(stream, object) != 0) {
            return -1;
        }
    }
    // Then what no tree reached, in store order.
    for (const auto& object : m_objects) {
        if (object->classObjectFlag == ClassObjectNonGraphical && object->writtenMark == 0) {
            if (object->WriteDxf(stream) != 0) {
                return -1;
            }
            object->writtenMark = 1;
        }
    }
    return stream.WriteSectionEnd();
}

int CDwgDatabase::WriteDxfObject(CDwgObject& object, CDxfStream& stream) {
    object.m_database = this;
    const int result = object.WriteDxf(stream);
    object.m_database = nullptr;
    return result;
}

// Depth first with a stack of its own: a tree from a file may be deeper than the call stack
// bears, and may list a dictionary below itself; an object already written is not entered again.
int CDwgDatabase::WriteDxfObjectTree(CDxfStream& stream, CDwgObject* object) {
    struct Frame {
        CDwgObject* object;
        int nextEntry;
    };
    if (object == nullptr || object->writtenMark != 0) {
        return 0;
    }
    std::vector<Frame> stack;
    const auto enter = [&](CDwgObject* entered) {
        if (entered->WriteDxf(stream) != 0) {
            return -1;
        }
        entered->writtenMark = 1;
        stack.push_back({entered, 0});
        return 0;
    };
    if (enter(object) != 0) {
        return -1;
    }
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.nextEntry >= top.object->GetEntryCount()) {
            stack.pop_back();
            continue;
        }
        const int entry = top.nextEntry++;
        if (!IsDictionaryEntryWritable(stream, top.object->GetEntryName(entry))) {
            continue;
        }
        // Only non-graphical objects belong here: a table record that shares the entry's handle
        // is written in its table or not at all.
        CDwgObject* found = FindEntryObject(top.object->GetEntryHandle(entry));
        if (found != nullptr && found->classObjectFlag == ClassObjectNonGraphical &&
            found->writtenMark == 0 && enter(found) != 0) {
            return -1;
        }
    }
    return 0;
}

} // namespace dwg
