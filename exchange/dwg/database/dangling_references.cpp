// What a loaded drawing names but does not hold. Other readers delete an object whose owner is
// missing and repair the references to missing objects: a load leaves the first out, a save the
// second.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/index_objects.h"

#include <memory>
#include <unordered_set>
#include <vector>

namespace dwg {
namespace {

// Drops the entries of the lists, in parallel, whose handle in `handles` names nothing of the
// database; count follows what is kept. Null handles name nothing on purpose and stay.
template <typename... Parallel>
void KeepHeld(const CDwgDatabase& database, const CDwgObject& object, CDwgHandleList& handles,
              int32_t& count, Parallel&... parallel) {
    // Runs from the last entry to the first, so that a removal shifts only places already looked
    // at.
    for (int i = handles.GetCount() - 1; i >= 0; --i) {
        // A reference may be stored as an offset from the handle of the object that holds it, so
        // it is resolved against that handle before the look-up.
        const CDwgHandle target = handles.GetAt(i)->Resolve(object.ownHandle);
        if (target.IsNull() || database.FindByHandle(target) != nullptr) {
            continue;
        }
        handles.RemoveAt(i);
        (
            [&] {
                // A parallel list may be shorter than the handles, and erasing past its end would
                // be undefined.
                if (static_cast<size_t>(i) < parallel.size()) {
                    parallel.erase(parallel.begin() + i);
                }
            }(),
            ...);
        // The count can be smaller than the list. With 5 handles and a count of 3, dropping place
        // 4 leaves the count at 3, while dropping place 1 makes it 2.
        if (i < count) {
            --count;
        }
    }
}

// The sort handles pair with the entities by place.
void DropDanglingSortEntries(const CDwgDatabase& database, CDwgSortEntsTable& table) {
    for (int i = table.entityHandles.GetCount() - 1; i >= 0; --i) {
        const CDwgHandle target = table.entityHandles.GetAt(i)->Resolve(table.ownHandle);
        if (target.IsNull() || database.FindByHandle(target) != nullptr) {
            continue;
        }
        table.entityHandles.RemoveAt(i);
        table.sortHandles.RemoveAt(i);
        if (i < table.entryCount) {
            --table.entryCount;
        }
    }
}

void DropDanglingEntries(const CDwgDatabase& database, CDwgObject& object) {
    if (auto* dictionary = dynamic_cast<CDwgDictionary*>(&object)) {
        KeepHeld(database, object, dictionary->entries.handles, dictionary->entries.count,
                 dictionary->entries.names);
    } else if (auto* withDefault = dynamic_cast<CDwgDictionaryWithDefault*>(&object)) {
        KeepHeld(database, object, withDefault->entries.handles, withDefault->entries.count,
                 withDefault->entries.names);
    } else if (auto* buffer = dynamic_cast<CDwgIdBuffer*>(&object)) {
        // With no parallel list the fold in KeepHeld expands to nothing, and just the handles and
        // their count change.
        KeepHeld(database, object, buffer->objectIds, buffer->idCount);
    } else if (auto* index = dynamic_cast<CDwgLayerIndex*>(&object)) {
        KeepHeld(database, object, index->entryHandles, index->entryCount, index->indexValues,
                 index->names);
    } else if (auto* group = dynamic_cast<CDwgGroup*>(&object)) {
        KeepHeld(database, object, group->entityHandles, group->entityCount);
    } else if (auto* table = dynamic_cast<CDwgSortEntsTable*>(&object)) {
        DropDanglingSortEntries(database, *table);
    }
}

} // namespace

// Gathers the orphans first, then everything they own at any depth, and takes them out of the
// store in one go. The caller receives ownership of the released objects.
std::vector<std::unique_ptr<CDwgObject>> CDwgDatabase::DropOrphanedObjects() {
    EnsureHandleIndex();
    std::vector<const CDwgObject*> leaving;
    // Queues an object once even if several owners list it, which also ends the walk when objects
    // own each other in a ring.
    std::unordered_set<const CDwgObject*> seen;
    const auto leave = [&](const CDwgObject* object) {
        if (seen.insert(object).second) {
            leaving.push_back(object);
        }
    };
    for (const auto& object : m_objects) {
        const CDwgHandle owner = object->GetOwnerHandle();
        // A null owner is no orphan: the root dictionary has none. Objects of another class flag
        // leave only along with an owner, through the loop below.
        if (object->classObjectFlag == ClassObjectNonGraphical && !owner.IsNull() &&
            FindByHandle(owner) == nullptr) {
            leave(object.get());
        }
    }
    // The list grows while it is walked, so it goes by index: a push may reallocate and invalidate
    // iterators. If orphan A owns B and B owns C, it grows from A to A, B and then A, B, C.
    for (size_t i = 0; i < leaving.size(); ++i) {
        for (const CDwgObject* owned : leaving[i]->GetOwnedObjects()) {
            leave(owned);
        }
    }
    if (leaving.empty()) {
        return {};
    }
    return ReleaseObjects(leaving);
}

void CDwgDatabase::DropDanglingReferences() {
    EnsureHandleIndex();
    for (const auto& object : m_objects) {
        KeepHeld(*this, *object, object->reactors, object->reactorCount);
        const CDwgHandle xdictionary = object->xdictionaryRef.Resolve(object->ownHandle);
        // This is a single reference rather than a list entry, so it is replaced instead of
        // removed.
        if (!xdictionary.IsNull() && FindByHandle(xdictionary) == nullptr) {
            object->xdictionaryRef = CDwgHandle(HandleCodeHardOwner);
        }
        DropDanglingEntries(*this, *object);
    }
}

// Asks about the owners up the chain and not about the object itself. The walk ends at an owner
// handle that is null or finds nothing.
bool CDwgDatabase::IsOwnedByLeftOut(const CDwgObject& object,
                                    const std::function<bool(const CDwgObject&)>& leftOut) const {
    EnsureHandleIndex();
    // A chain longer than this is a loop of a broken file, not an ownership.
    constexpr int DeepestOwnership = 64;
    const CDwgObject* owner = FindByHandle(object.GetOwnerHandle());
    for (int depth = 0; owner != nullptr && depth < DeepestOwnership; ++depth) {
        if (leftOut(*owner)) {
            return true;
        }
        owner = FindByHandle(owner->GetOwnerHandle());
    }
    return false;
}

// Sets marks but clears none, so those from an earlier call remain.
void CDwgDatabase::MarkOwnedByLeftOut(const std::function<bool(const CDwgObject&)>& leftOut) {
    for (const auto& object : m_objects) {
        if (IsOwnedByLeftOut(*object, leftOut)) {
            object->writtenMark = 1;
        }
    }
}

} // namespace dwg
