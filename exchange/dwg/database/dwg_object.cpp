/*
 * Gives the object kinds their default behaviour, keeps the links between owners and what they
 * own, and answers the look-ups of the conversion. The links are plain pointers in a block made
 * when the first one is added; the database deletes the objects, and Unlink takes those it lets go
 * out of the lists. Relative references are resolved against ownHandle, which therefore has to be
 * set before an entity is placed in a chain. Pen and linetype look-ups go through m_database to
 * the layer and linetype records, and for some settings through the block that holds the entity.
 */
#include "exchange/dwg/database/dwg_object.h"

#include "exchange/dwg/convert/convert_context.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"

#include <algorithm>
#include <map>
#include <utility>

namespace dwg {
namespace {

// The owned objects below root, deepest first, each once. False when a chain of ownership leads
// back to an object on it (the walk keeps its own stack, so a deep chain cannot exhaust ours).
bool CollectOwnedTree(const CDwgObject* root, std::vector<const CDwgObject*>& order) {
    struct Frame {
        const CDwgObject* object;
        size_t next;
    };
    // onPath holds the objects on the current chain, done those already finished. Meeting one of
    // the first means a cycle; one of the second is a shared object and is skipped. With a root
    // owning A and B, which both own C, the order is C, A, B.
    std::unordered_set<const CDwgObject*> onPath{root};
    std::unordered_set<const CDwgObject*> done;
    std::vector<Frame> stack{{root, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const auto& owned = frame.object->GetOwnedObjects();
        if (frame.next == owned.size()) {
            onPath.erase(frame.object);
            done.insert(frame.object);
            if (frame.object != root) {
                order.push_back(frame.object);
            }
            stack.pop_back();
            continue;
        }
        // The index moves on before the push below, because push_back may move the frames and
        // leave the reference frame dangling.
        const CDwgObject* child = owned[frame.next++];
        if (onPath.count(child) != 0) {
            return false;
        }
        if (child != nullptr && done.count(child) == 0) {
            onPath.insert(child);
            stack.push_back({child, 0});
        }
    }
    return true;
}

const CDwgObject* FindTyped(const CDwgDatabase& database, const CDwgHandle& handle, int type) {
    const CDwgObject* object = database.FindByHandle(handle);
    return object != nullptr && object->typeNumber == type ? object : nullptr;
}

} // namespace

CDwgObject::~CDwgObject() = default;

// A kind without a conversion of its own gives nothing and says so, so that the import can tell
// the user, or read the file another way.
int CDwgObject::ConvertToDrawing(CDwgConvertContext& context) {
    context.unconvertedObject = this;
    return ConversionNothing;
}

int CDwgObject::PostLoad() {
    return 0;
}

int CDwgObject::ReadDxf(CDxfStream&) {
    return 0;
}

CDwgHandle CDwgObject::GetEntryHandle(int) const {
    return CDwgHandle();
}

std::string CDwgObject::GetEntryName(int) const {
    return {};
}

int CDwgObject::GetEntryCount() const {
    return 0;
}

int CDwgObject::WriteDwg(CDwgBitWriter&) {
    return 0;
}

// A kind that keeps the base WriteDwg, which writes nothing, has to answer false here, or the save
// counts a record that is not in the file.
bool CDwgObject::HasDwgRecord(DwgVersion) const {
    return true;
}

bool CDwgObject::HasDxfRecord(int) const {
    return true;
}

bool CDwgObject::IsWrittenToDxf(int version) const {
    // A chain longer than this is a loop of a broken file, not a nesting.
    constexpr int DeepestNesting = 64;
    const CDwgObject* holder = this;
    // Follows the cached owners only, and the first holder without a record decides. When the
    // limit ends the walk, the answer is true.
    for (int depth = 0; holder != nullptr && depth < DeepestNesting; ++depth) {
        if (!holder->HasDxfRecord(version)) {
            return false;
        }
        holder = holder->m_ownerCache;
    }
    return true;
}

bool CDwgObject::ListDwgFields(DwgFieldLister&) {
    return false;
}

CDwgHandle CDwgObject::GetOwnerHandle() const {
    // The member is only read here.
    const CDwgHandle* owner = const_cast<CDwgObject*>(this)->OwnerReference();
    return owner != nullptr ? owner->Resolve(ownHandle) : CDwgHandle();
}

CDwgHandle* CDwgObject::OwnerReference() {
    return nullptr;
}

// What the later look-ups find is not put into the cache, so each call on an object without a
// cached owner repeats them.
CDwgObject* CDwgObject::FindOwner() {
    if (m_ownerCache != nullptr) {
        return m_ownerCache;
    }
    if (m_database == nullptr) {
        return nullptr;
    }
    if (entityMode == EntityModePaperSpace) {
        return m_database->GetPaperSpaceBlock();
    }
    if (entityMode == EntityModeModelSpace) {
        return m_database->GetModelSpaceBlock();
    }
    return m_database->FindOwnerBlockRecord(ownHandle);
}

const CDwgHandle* CDwgObject::FindChild(const CDwgHandle&) const {
    return nullptr;
}

int CDwgObject::WriteDxf(CDxfStream&) {
    return 0;
}

int CDwgObject::ReadDwg(CDwgBitReader&) {
    return 0;
}

void CDwgObject::DecodeLoadedText() {}

std::string CDwgObject::GetRecordName() const {
    return {};
}

std::string CDwgObject::GetDxfRecordName() const {
    return {};
}

const CDwgHandleList* CDwgObject::GetHandleList() const {
    return nullptr;
}

CDwgHandle CDwgObject::GetSpaceBlockHandle(bool) const {
    return CDwgHandle();
}

CDwgHandle CDwgObject::GetRecordLinetypeHandle() const {
    return CDwgHandle();
}

bool CDwgObject::IsLayerOff() const {
    return false;
}

int CDwgObject::GetRecordFlags() const {
    return 0;
}

int CDwgObject::GetLineTypeCode() const {
    return 0;
}

double CDwgObject::GetScaledPatternLength() const {
    return 0.0;
}

// Called where something is added. The getters test m_links themselves and hand out a shared empty
// list, so reading does not allocate.
CDwgObject::Links& CDwgObject::OwnLinks() {
    if (m_links == nullptr) {
        m_links = std::make_unique<Links>();
    }
    return *m_links;
}

const std::list<CDwgObject*>& CDwgObject::GetChildren() const {
    static const std::list<CDwgObject*> none;
    return m_links != nullptr ? m_links->children : none;
}

const std::vector<CDwgObject*>& CDwgObject::GetOwnedObjects() const {
    static const std::vector<CDwgObject*> none;
    return m_links != nullptr ? m_links->ownedObjects : none;
}

const std::vector<CDwgObject*>& CDwgObject::GetTableRecords() const {
    static const std::vector<CDwgObject*> none;
    return m_links != nullptr ? m_links->tableRecords : none;
}

// childCursor marks the place just behind the entity inserted last. With children 10, 11, 12 and
// an entity 15 whose previous is 10, the search gives 10, 15, 11, 12 and a cursor at 11, so an
// entity that names 15 as its previous is placed without a search.
void CDwgObject::AddChildEntity(CDwgObject* entity) {
    if (entity == nullptr || entity == this) {
        return;
    }
    entity->m_ownerCache = this;
    Links& links = OwnLinks();
    auto& children = links.children;
    // The cursor stands at end() while the list is empty, and end() survives insertions, so it
    // already lies behind the new first child.
    if (children.empty()) {
        children.push_back(entity);
        return;
    }
    const CDwgHandle previous = entity->ResolvePrevEntityHandle();
    // Without a previous entity the new one goes behind the one inserted last. The cursor needs no
    // change, because insert puts the entity in front of it.
    if (previous.GetByteCount() == 0) {
        children.insert(links.childCursor, entity);
        return;
    }
    // Entities mostly arrive in chain order, each after the one taken last: no search then, or a
    // block of a million entities would be scanned a million times.
    if (links.childCursor != children.begin()) {
        const auto last = std::prev(links.childCursor);
        if ((*last)->ownHandle.Compare(previous) == 0) {
            links.childCursor = std::next(children.insert(links.childCursor, entity));
            return;
        }
    }
    const auto after = std::find_if(children.begin(), children.end(), [&](CDwgObject* child) {
        return child->ownHandle.Compare(previous) == 0;
    });
    // An entity whose previous one is not in the list goes to the end, and is not moved when that
    // one arrives later.
    if (after == children.end()) {
        children.push_back(entity);
        links.childCursor = children.end();
        return;
    }
    links.childCursor = std::next(children.insert(std::next(after), entity));
}

bool CDwgObject::ContainsChild(const CDwgHandle& handle) const {
    const auto& children = GetChildren();
    return std::any_of(children.begin(), children.end(), [&](const CDwgObject* child) {
        return child->ownHandle.Compare(handle) == 0;
    });
}

// Duplicates and longer ownership cycles are accepted here; CollectOwnedTree deals with both at
// deletion. Unlike AddChildEntity, this sets no owner cache.
void CDwgObject::AddOwnedObject(CDwgObject* object) {
    if (object != nullptr && object != this) {
        OwnLinks().ownedObjects.push_back(object);
    }
}

int CDwgObject::DeleteOwnedObjects() {
    std::vector<const CDwgObject*> order;
    if (!CollectOwnedTree(this, order)) {
        return -1;
    }
    // Each object goes back to its own database to be deleted; one that belongs to no database
    // is nobody's to delete here and is only dropped from the lists.
    std::map<CDwgDatabase*, std::vector<const CDwgObject*>> byDatabase;
    // The grouping has to be complete before the first release, since m_database cannot be read
    // from a deleted object. Each group keeps the deepest-first order.
    for (const CDwgObject* object : order) {
        if (object->m_database != nullptr) {
            byDatabase[object->m_database].push_back(object);
        }
    }
    for (auto& [database, objects] : byDatabase) {
        database->ReleaseObjects(objects);
    }
    if (m_links != nullptr) {
        m_links->ownedObjects.clear();
    }
    return 0;
}

void CDwgObject::AddTableRecord(CDwgObject* record) {
    if (record != nullptr && record != this) {
        OwnLinks().tableRecords.push_back(record);
    }
}

void CDwgObject::Unlink(const std::unordered_set<const CDwgObject*>& objects) {
    const auto leaving = [&](const CDwgObject* object) { return objects.count(object) != 0; };
    if (leaving(m_ownerCache)) {
        m_ownerCache = nullptr;
    }
    if (m_links == nullptr) {
        return;
    }
    auto& children = m_links->children;
    for (auto it = children.begin(); it != children.end();) {
        if (!leaving(*it)) {
            ++it;
            continue;
        }
        // Erasing the node would invalidate the cursor, so it moves to end() first; the next
        // entity without a previous one is then appended.
        if (it == m_links->childCursor) {
            m_links->childCursor = children.end();
        }
        it = children.erase(it);
    }
    std::erase_if(m_links->ownedObjects, leaving);
    std::erase_if(m_links->tableRecords, leaving);
}

CDwgHandle CDwgObject::ResolveOwnerHandle() const {
    return ownerRef.Resolve(ownHandle);
}

CDwgHandle CDwgObject::ResolvePrevEntityHandle() const {
    return prevEntityRef.Resolve(ownHandle);
}

CDwgHandle CDwgObject::ResolveNextEntityHandle() const {
    return nextEntityRef.Resolve(ownHandle);
}

CDwgHandle CDwgObject::ResolveXDictionaryHandle() const {
    return xdictionaryRef.Resolve(ownHandle);
}

int CDwgObject::GetLayerIndex() const {
    const CDwgObject* control = m_database != nullptr ? m_database->GetLayerControl() : nullptr;
    const CDwgHandleList* entries = control != nullptr ? control->GetHandleList() : nullptr;
    if (entries == nullptr) {
        return 0;
    }
    const int count = std::min(entries->GetCount(), CDwgDatabase::DrawingLayerCount);
    for (int i = 0; i < count; ++i) {
        const CDwgHandle* entry = entries->GetAt(i);
        // Compare leaves the code out, so a table entry and a layer reference with different codes
        // still match on the same bytes.
        if (entry != nullptr && entry->Compare(layerRef) == 0) {
            return i;
        }
    }
    return 0;
}

CDwgObject* CDwgObject::FindReferencingInsert() {
    CDwgObject* owner = FindOwner();
    // Steps over one INSERT only; if the owner found then is not a block header, the result is
    // null.
    if (owner != nullptr && owner->typeNumber == DwgTypeInsert) {
        owner = owner->FindOwner();
    }
    if (owner == nullptr || owner->typeNumber != DwgTypeBlockHeader || m_database == nullptr) {
        return nullptr;
    }
    const CDwgHandleList* handles = owner->GetHandleList();
    const CDwgHandle* first = handles != nullptr ? handles->GetAt(0) : nullptr;
    return first != nullptr ? m_database->FindByHandle(*first) : nullptr;
}

int CDwgObject::GetPenNumber() {
    int penColour = colour;
    if (penColour == 0) {
        const CDwgObject* referencing = FindReferencingInsert();
        // A referencing object in model space passes on no colour, so 0 goes to ColourToPen as it
        // is. The layer passed along is the entity's own, even for an inherited colour.
        if (referencing != nullptr && referencing->entityMode != EntityModeModelSpace) {
            penColour = referencing->colour;
        }
    }
    return GetPenNumberForColour(penColour);
}

int CDwgObject::GetPenNumberForColour(int penColour) {
    return m_database != nullptr ? m_database->ColourToPen(penColour, layerRef) : 0;
}

// The LTYPE record of the entity's own linetype reference, or of its layer's linetype.
const CDwgObject* CDwgObject::FindLinetypeRecord(bool own) const {
    if (m_database == nullptr) {
        return nullptr;
    }
    if (own) {
        return FindTyped(*m_database, linetypeRef, DwgTypeLinetype);
    }
    const CDwgObject* layer = FindTyped(*m_database, layerRef, DwgTypeLayer);
    return layer != nullptr
               ? FindTyped(*m_database, layer->GetRecordLinetypeHandle(), DwgTypeLinetype)
               : nullptr;
}

int CDwgObject::GetLineStyle() {
    const auto codeOf = [this](bool own) {
        const CDwgObject* linetype = FindLinetypeRecord(own);
        return linetype != nullptr ? linetype->GetLineTypeCode() : 0;
    };
    // Flag 0 takes the layer's linetype, 3 the entity's own, and 1 needs a referencing object;
    // other values give 0.
    switch (linetypeFlags) {
    case 0:
        return codeOf(false);
    case 3:
        return codeOf(true);
    case 1: {
        if (FindReferencingInsert() == nullptr) {
            return 0;
        }
        const int ownCode = codeOf(true);
        // A 0 from codeOf means no record or line type 0, and both fall back to the layer's
        // linetype.
        return ownCode != 0 ? ownCode : codeOf(false);
    }
    default:
        return 0;
    }
}

// Chooses by the same flags as GetLineStyle, so the two switches have to change together, or style
// and length could come from different records.
double CDwgObject::GetLinePatternLength() {
    const auto lengthOf = [this](bool own) {
        const CDwgObject* linetype = FindLinetypeRecord(own);
        return linetype != nullptr ? linetype->GetScaledPatternLength() : 0.0;
    };
    switch (linetypeFlags) {
    case 0:
        return lengthOf(false);
    case 3:
        return lengthOf(true);
    case 1: {
        if (FindReferencingInsert() == nullptr) {
            return 0.0;
        }
        const double ownLength = lengthOf(true);
        // The exact comparison works for a missing record because lengthOf then returns the
        // literal 0.0.
        return ownLength != 0.0 ? ownLength : lengthOf(false);
    }
    default:
        return 0.0;
    }
}

} // namespace dwg
