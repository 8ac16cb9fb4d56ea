// The table records and dictionaries that the export build makes: each one added to the
// database and entered in its control, which owns it.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/dim_style.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/images.h"
#include "exchange/dwg/objects/table_groups.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/view_records.h"

#include <memory>

namespace dwg {
namespace {

// Handle and name are set before AddObject, since ownership passes to the database there. The
// returned pointer does not own the record and serves the callers for filling in the remaining
// fields and linking the control.
template <typename Record>
Record* AddNamedRecord(CDwgDatabase& database, std::string_view name, int64_t handleValue) {
    auto made = std::make_unique<Record>();
    made->ownHandle = database.BuildHandle(handleValue);
    made->head.name = name;
    return static_cast<Record*>(database.AddObject(std::move(made)));
}

// Names and handles are parallel lists, so both grow together and the count follows the names.
// There is no search for an existing name: a repeated one becomes a second entry.
void AddSoftOwnerEntry(DwgDictionaryEntries& entries, std::string_view name,
                       const CDwgHandle& handle) {
    entries.names.emplace_back(name);
    entries.handles.AppendCopyWithCode(handle, HandleCodeSoftOwner);
    entries.count = static_cast<int32_t>(entries.names.size());
}

// The named-object dictionary's image dictionary: it owns every image definition, which a reader
// would otherwise drop as an object without owner.
CDwgDictionary& ImageDictionary(CDwgDatabase& database) {
    constexpr std::string_view Name = "ACAD_IMAGE_DICT";
    // A dictionary made without a parent becomes the database's named-object dictionary, which the
    // dereference below relies on.
    if (database.GetRootDictionary() == nullptr) {
        database.AddDictionary(nullptr, -1);
    }
    auto& root = static_cast<CDwgDictionary&>(*database.GetRootDictionary());
    for (int i = 0; i < root.entries.count; ++i) {
        if (root.entries.Name(i) == Name) {
            // A matching name is not enough: if its handle does not lead to a dictionary, the
            // search goes on and a new dictionary may be made.
            if (auto* found =
                    dynamic_cast<CDwgDictionary*>(database.FindByHandle(root.entries.Handle(i)))) {
                return *found;
            }
        }
    }
    CDwgDictionary* made = database.AddDictionary(&root, -1);
    made->reactorCount = made->reactors.AppendCopyWithCode(root.ownHandle, HandleCodeSoftPointer);
    // This entry lets the next call find the dictionary in the loop above instead of making
    // another.
    AddSoftOwnerEntry(root.entries, Name, made->ownHandle);
    return *made;
}

} // namespace

// Links both ways: the dictionary's entry owns the definition, and the definition's parent
// reference points back. The definition must already have its own handle, as both the entry and
// later lookups depend on it.
void CDwgDatabase::FileImageDefinition(CDwgImageDef& definition, std::string_view name) {
    CDwgDictionary& images = ImageDictionary(*this);
    AddSoftOwnerEntry(images.entries, name, definition.ownHandle);
    definition.parentRef = WithCode(images.ownHandle, HandleCodeSoftPointer);
}

// A negative value asks for a new handle; zero and above are used as given, so 0 does not mean
// "choose one". Callers without a handle to keep pass -1.
CDwgHandle CDwgDatabase::BuildHandle(int64_t handleValue) {
    return handleValue >= 0 ? MakeHandle(static_cast<uint64_t>(handleValue)) : NewHandle();
}

CDwgLinetypeTableRecord* CDwgDatabase::AddLinetype(std::string_view name,
                                                   std::string_view description,
                                                   int64_t handleValue) {
    auto* record = AddNamedRecord<CDwgLinetypeTableRecord>(*this, name, handleValue);
    record->description = description;
    auto* control = dynamic_cast<CDwgLinetypeControl*>(GetLinetypeControl());
    // Without a linetype control the record still exists in the database, but no table lists it
    // and its control reference stays unset.
    if (control == nullptr) {
        return record;
    }
    record->linetypeControlRef = WithCode(control->ownHandle, HandleCodeSoftPointer);
    // Upper case serves the comparison only: "ByLayer" is recognised, and the record keeps its
    // name as passed in.
    const std::string upperName = CDxfStream::ToUpper(name);
    // These two names go into the references that GetLinetypeByIndex reads for its special
    // indexes. Entering them in the list as well would give them an ordinary index too, which is
    // why LinkToControl is not used here as for the other records.
    if (upperName == "BYLAYER") {
        control->byLayerRef = WithCode(record->ownHandle, HandleCodeHardOwner);
    } else if (upperName == "BYBLOCK") {
        control->byBlockRef = WithCode(record->ownHandle, HandleCodeHardOwner);
    } else {
        control->AddEntry(record->ownHandle);
    }
    return record;
}

CDwgVPortTableRecord* CDwgDatabase::AddVPort(std::string_view name) {
    auto* record = AddNamedRecord<CDwgVPortTableRecord>(*this, name, -1);
    LinkToControl(*record, GetVPortControl(), record->vportControlRef);
    return record;
}

CDwgTextStyleTableRecord* CDwgDatabase::AddTextStyle(std::string_view name, int64_t handleValue) {
    auto* record = AddNamedRecord<CDwgTextStyleTableRecord>(*this, name, handleValue);
    // Both font names are read from the database at this moment, so they have to be set before the
    // style is added.
    record->fontFile = shxFontName;
    record->bigFontFile = bigFontName;
    LinkToControl(*record, GetStyleControl(), record->styleControlRef);
    return record;
}

CDwgAppIdTableRecord* CDwgDatabase::AddAppId(std::string_view name, int64_t handleValue) {
    auto* record = AddNamedRecord<CDwgAppIdTableRecord>(*this, name, handleValue);
    LinkToControl(*record, GetAppIdControl(), record->appControlRef);
    return record;
}

CDwgDimStyleTableRecord* CDwgDatabase::AddDimStyle(std::string_view name, int64_t handleValue) {
    auto* record = AddNamedRecord<CDwgDimStyleTableRecord>(*this, name, handleValue);
    // The text style reference is also fixed at this call, from whatever handle
    // GetStandardStyleHandle gives then.
    record->dimTxstyRef = WithCode(GetStandardStyleHandle(), HandleCodeHardPointer);
    LinkToControl(*record, GetDimStyleControl(), record->dimStyleControlRef);
    return record;
}

// The owner is set before the dictionary is added: the database takes a dictionary without one
// for its named-object dictionary.
CDwgDictionary* CDwgDatabase::AddDictionary(CDwgDictionary* parent, int64_t handleValue) {
    auto made = std::make_unique<CDwgDictionary>();
    made->ownHandle = BuildHandle(handleValue);
    // Only the upward link is made here. The parent gets no entry for the new dictionary; the
    // caller adds it, as ImageDictionary does.
    if (parent != nullptr) {
        made->parentRef = WithCode(parent->ownHandle, HandleCodeSoftPointer);
    }
    return static_cast<CDwgDictionary*>(AddObject(std::move(made)));
}

} // namespace dwg
