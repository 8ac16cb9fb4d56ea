// The objects of a DXF file by their names, and the linking pass after the last section (also
// run by the export build): owners, entity chains and the post-load hooks.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dxf_object_factory.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/images.h"
#include "exchange/dwg/objects/table_controls.h"

#include <algorithm>

namespace dwg {
namespace {

bool HoldsEntityChain(int type) {
    return type == DwgTypeBlockHeader || type == DwgTypeInsert || type == DwgTypeMInsert;
}

// Each child names the one before and after it; a block record of four entries names its first
// and last child where it names none yet.
void ChainChildren(CDwgObject& owner) {
    const auto& children = owner.GetChildren();
    if (children.empty()) {
        return;
    }
    CDwgObject* previous = nullptr;
    for (CDwgObject* child : children) {
        if (previous != nullptr) {
            child->prevEntityRef = WithCode(previous->ownHandle, HandleCodeSoftPointer);
            previous->nextEntityRef = WithCode(child->ownHandle, HandleCodeSoftPointer);
        }
        child->noLinks = 0;
        previous = child;
    }
    auto* record = dynamic_cast<CDwgBlockHeader*>(&owner);
    if (record == nullptr || record->handles.GetCount() != 4) {
        return;
    }
    CDwgHandle* first = record->handles.GetAt(1);
    CDwgHandle* last = record->handles.GetAt(2);
    if (first->GetByteCount() == 0) {
        *first = WithCode(children.front()->ownHandle, HandleCodeSoftPointer);
    }
    if (last->GetByteCount() == 0) {
        *last = WithCode(children.back()->ownHandle, HandleCodeSoftPointer);
    }
}

bool HasExtensionDictionary(const CDwgObject& object) {
    return object.xdictionaryRef.GetByteCount() > 0 && !object.xdictionaryRef.IsNull();
}

} // namespace

// A non-graphical object that the file gave no owner takes the holder; not a holder that the
// object itself owns, so no ownership runs in a circle.
void CDwgDatabase::GiveOwner(CDwgObject* object, const CDwgObject& holder) {
    if (object == nullptr || object == &holder ||
        object->classObjectFlag != ClassObjectNonGraphical) {
        return;
    }
    CDwgHandle* owner = object->OwnerReference();
    if (owner != nullptr && owner->Resolve(object->ownHandle).GetByteCount() == 0 &&
        !IsOwnedByLeftOut(holder, [&](const CDwgObject& above) { return &above == object; })) {
        *owner = WithCode(holder.ownHandle, owner->GetCode());
    }
}

// The files of R13 name no owner of their non-graphical objects, yet the database can tell it:
// a dictionary owns the objects its entries list, an object its extension dictionary. The root
// dictionary, taken as the last dictionary read without an owner, becomes the first one still
// without an owner once it has one, as other programs find the root.
void CDwgDatabase::GiveOwnersToHeldObjects() {
    for (const auto& holder : m_objects) {
        GiveOwner(FindByHandle(holder->ResolveXDictionaryHandle()), *holder);
        for (int i = 0; i < holder->GetEntryCount(); ++i) {
            GiveOwner(FindByHandle(holder->GetEntryHandle(i)), *holder);
        }
    }
    if (m_rootDictionary != nullptr && m_rootDictionary->GetOwnerHandle().GetByteCount() != 0) {
        const auto root = std::find_if(m_objects.begin(), m_objects.end(), [](const auto& object) {
            return object->typeNumber == DwgTypeDictionary &&
                   object->GetOwnerHandle().GetByteCount() == 0;
        });
        m_rootDictionary = root != m_objects.end() ? root->get() : nullptr;
    }
}

// Image definitions that no dictionary lists (a file without an image dictionary) are filed
// under their file's name as the program files those of its own pictures: other readers drop an
// object without owner, and its images with it.
void CDwgDatabase::FileUnlistedImageDefinitions() {
    std::vector<CDwgImageDef*> unlisted;
    for (const auto& object : m_objects) {
        auto* definition = dynamic_cast<CDwgImageDef*>(object.get());
        if (definition != nullptr && definition->GetOwnerHandle().GetByteCount() == 0) {
            unlisted.push_back(definition);
        }
    }
    for (CDwgImageDef* definition : unlisted) {
        const std::string& path = definition->filePath;
        const size_t folder = path.find_last_of("/\\");
        const std::string file = folder == std::string::npos ? path : path.substr(folder + 1);
        const std::string stem = file.substr(0, file.rfind('.'));
        FileImageDefinition(*definition, stem.empty() ? definition->ownHandle.ToDxfText() : stem);
    }
}

std::unique_ptr<CDwgObject> CDwgDatabase::CreateDxfObject(CDxfStream& stream) const {
    return dwg::CreateDxfObject(stream);
}

int CDwgDatabase::LinkObjects() {
    if (auto* control = dynamic_cast<CDwgVpEntHdrControl*>(GetVpEntHdrControl())) {
        control->LinkRecords();
    }
    RebuildHandleIndex();
    for (const auto& object : m_objects) {
        const CDwgHandle owner = object->GetOwnerHandle();
        if (owner.GetByteCount() == 0) {
            continue;
        }
        if (CDwgObject* found = FindByHandle(owner)) {
            found->AddOwnedObject(object.get());
        }
    }
    for (const auto& object : m_objects) {
        if (HoldsEntityChain(object->typeNumber)) {
            ChainChildren(*object);
        }
    }
    RunPostLoadHooks();
    return 0;
}

// A hook that added (or dropped) objects changes the store under the scan, which then starts
// again. Each hook that reports a change has made its layouts and will not do so again; the
// bound only keeps a hook that always reports one from holding the load for ever.
void CDwgDatabase::RunPostLoadHooks() {
    int restartsLeft = GetObjectCount() + 1;
    bool restart = true;
    while (restart && restartsLeft-- > 0) {
        restart = false;
        for (int slot = 0; slot < GetObjectCount() && !restart; ++slot) {
            CDwgObject* object = GetObjectAt(slot);
            restart = HasExtensionDictionary(*object) && object->PostLoad() == 1;
        }
    }
}

} // namespace dwg
