#pragma once
// The base of every object of a drawing database. It holds what the DWG format gives every
// object and entity (own handle, reactors, extension dictionary, and for entities the preview,
// mode, colour, linetype, lineweight and the references to layer, linetype, neighbours and plot
// style), the thirteen operations through which the database, the file readers and writers and
// the conversion into the drawing treat all objects alike, and the links between owners and the
// entities and objects they own.
//
// Objects belong to the database that took them (CDwgDatabase::AddObject). The child, owned and
// table-record lists only point at objects of that database; the database deletes objects, and
// when it lets one go it takes it out of every such list first.

#include "exchange/dwg/convert/convert_context.h"
#include "exchange/dwg/database/dwg_handle.h"
#include "exchange/dwg/database/dwg_xdata.h"
#include "exchange/dwg/dwgfile/bit_writer.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace model {
struct ElementRecord;
}

namespace dwg {

class CDwgBitReader;
class CDwgDatabase;
class CDwgObject;
class CDxfStream;
class DwgFieldLister;

// A point or direction of an entity; only x and y reach the drawing.
struct DwgPoint3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The extrusion direction of a new entity.
constexpr DwgPoint3 DefaultExtrusion = {0.0, 0.0, 1.0};

// Entity modes.
constexpr int16_t EntityModeOwnerGiven = 0;
constexpr int16_t EntityModePaperSpace = 1;
constexpr int16_t EntityModeModelSpace = 2;

// Whether a dictionary entry may be written in the stream's output version: R13 and R14 have no
// place for the entries that exist only from R2000 on.
bool IsDictionaryEntryWritable(const CDxfStream& stream, std::string_view entryName);

class CDwgObject {
public:
    CDwgObject() = default;
    // Slot 12. Never reaches the database: it has cleared the object's database pointer first.
    virtual ~CDwgObject();
    CDwgObject(const CDwgObject&) = delete;
    CDwgObject& operator=(const CDwgObject&) = delete;

    // The object protocol, slots 0 to 11, with the behaviour of objects that do not override.
    // Slot 0: a conversion code (0 nothing produced; see the conversion of the drawing).
    virtual int ConvertToDrawing(CDwgConvertContext& context);
    // Slot 1: 1 when the hook added objects (the caller then restarts its pass), else 0.
    virtual int PostLoad();
    // Slot 2: reads the object's groups up to the next group 0; 0 or -1.
    virtual int ReadDxf(CDxfStream& stream);
    // Slots 3 to 5: the entries of a dictionary.
    virtual CDwgHandle GetEntryHandle(int index) const;
    virtual std::string GetEntryName(int index) const;
    virtual int GetEntryCount() const;
    // Slot 6: writes one complete object record; 0, or -1 when writing failed.
    virtual int WriteDwg(CDwgBitWriter& writer);
    // Slot 7: the owner, for classes that keep it in a member of their own (OwnerReference),
    // resolved against the own handle.
    virtual CDwgHandle GetOwnerHandle() const;
    // Slot 8: the cached owner; else the paper- or model-space block record by entity mode;
    // else the block record whose child list holds this object.
    virtual CDwgObject* FindOwner();
    // Slot 9: the reference this object keeps to that handle, or null.
    virtual const CDwgHandle* FindChild(const CDwgHandle& handle) const;
    // Slot 10: writes the object's groups, beginning with its group 0; 0 or -1.
    virtual int WriteDxf(CDxfStream& stream);
    // Slot 11: decodes the object record; 0 or -1.
    virtual int ReadDwg(CDwgBitReader& reader);

    // Record questions. They are no part of the protocol above: the database asks them to
    // answer its look-ups without knowing the classes of the kinds named, which override them.
    // Non-graphical objects: the member that keeps the owner, null for the kinds without one. A
    // DXF file may leave the owner out, and the load fills the member in.
    virtual CDwgHandle* OwnerReference();
    // Symbol-table records and multiline styles: the entry name.
    virtual std::string GetRecordName() const;
    // Block records: the name exactly as it stood in a DXF file.
    virtual std::string GetDxfRecordName() const;
    // Control objects: the entry handles in table order. Block records: their handle list
    // (the BLOCK entity first, the ENDBLK last).
    virtual const CDwgHandleList* GetHandleList() const;
    // The block control: the *Model_Space or *Paper_Space block-record handle.
    virtual CDwgHandle GetSpaceBlockHandle(bool paperSpace) const;
    // Layer records: the handle of the layer's linetype, and whether the layer is off.
    virtual CDwgHandle GetRecordLinetypeHandle() const;
    virtual bool IsLayerOff() const;
    // Table records: the flag bits of the record's DXF group 70.
    virtual int GetRecordFlags() const;
    // Linetype records: the drawing line type 0 to 7, and the pattern length times LTSCALE.
    virtual int GetLineTypeCode() const;
    virtual double GetScaledPatternLength() const;
    // Texts: the step the loads run on a text once it is read (unless the database's options
    // switch it off).
    virtual void DecodeLoadedText();
    // Whether WriteDwg puts a record into a file of that version. The kinds that only DXF
    // carries and the kinds a version lacks answer false and write nothing: the DWG save leaves
    // them out of the entity chains and the counts before it writes any record.
    virtual bool HasDwgRecord(DwgVersion version) const;
    // Whether WriteDxf puts a record into a DXF file of that output version (0 R13, 1 R14,
    // 2 R2000). The kinds a version lacks and the kinds no DXF file is given answer false and
    // write nothing: the DXF save leaves out what hangs under them too, and no dictionary entry
    // names them.
    virtual bool HasDxfRecord(int version) const;
    // HasDxfRecord of the object and of every object whose child list holds it: the entities of
    // a block that the version has no record of are not written either.
    bool IsWrittenToDxf(int version) const;
    // Kinds whose DWG fields are described once: the values their encoder gives a file of the
    // lister's version for those fields, into the lister, after preparing the object as the
    // encoder does. Other kinds answer false.
    virtual bool ListDwgFields(DwgFieldLister& lister);

    CDwgDatabase* GetDatabase() const { return m_database; }

    // Takes an entity into the child list, in entity-chain order as far as the previous-entity
    // references allow. An object never becomes its own child.
    void AddChildEntity(CDwgObject* entity);
    bool ContainsChild(const CDwgHandle& handle) const;
    const std::list<CDwgObject*>& GetChildren() const;
    // The object whose child list holds this one; set by AddChildEntity.
    CDwgObject* GetOwnerCache() const { return m_ownerCache; }
    // An entity made for one write and held by no child list names its owner through this.
    void SetWrittenOwner(CDwgObject* owner) { m_ownerCache = owner; }

    // Non-entity objects owned by this one. An object never owns itself.
    void AddOwnedObject(CDwgObject* object);
    const std::vector<CDwgObject*>& GetOwnedObjects() const;
    // Deletes the owned objects and everything they own, deepest first, and empties the list.
    // An object reached twice is deleted once. A cycle of ownership (outside data can make one)
    // returns -1 and deletes nothing; otherwise 0.
    int DeleteOwnedObjects();

    // The records of a symbol-table control object.
    void AddTableRecord(CDwgObject* record);
    const std::vector<CDwgObject*>& GetTableRecords() const;

    // References made absolute against the own handle.
    CDwgHandle ResolveOwnerHandle() const;
    CDwgHandle ResolvePrevEntityHandle() const;
    CDwgHandle ResolveNextEntityHandle() const;
    CDwgHandle ResolveXDictionaryHandle() const;

    // Drawing-side questions of the conversion.
    // The drawing layer 0 to 127: the position of the layer among the layer table's entries;
    // 0 for a layer not found or at position 128 and beyond.
    int GetLayerIndex() const;
    // The object through which ByBlock properties are inherited: the BLOCK entity of the block
    // that holds this entity (directly or through an INSERT), or null.
    CDwgObject* FindReferencingInsert();
    // The pen for the entity's colour, a ByBlock colour taken from the referencing object; 0 for
    // an object outside a database.
    int GetPenNumber();
    int GetPenNumberForColour(int colour);
    // The drawing line type 0 to 7 and the scaled pattern length of the entity's linetype.
    int GetLineStyle();
    double GetLinePatternLength();

    // The extrusion rule of the conversion: only the direction (0, 0, -1), exactly, is honoured;
    // it mirrors x (x negated, angles a become 180 - a, sweeps negated). Every other direction
    // counts as (0, 0, 1). z coordinates are dropped everywhere (convert/extrusion.cpp).
    static bool IsMirroring(const DwgPoint3& extrusion);
    static double OcsX(double x, const DwgPoint3& extrusion);
    static double OcsY(double y, const DwgPoint3& extrusion);
    static double OcsXSign(const DwgPoint3& extrusion);
    static double OcsYSign(const DwgPoint3& extrusion);
    // 180 - a brought into [0, 360) for the mirroring direction, else a.
    static double OcsAngle(double angle, const DwgPoint3& extrusion);
    // The rule on an element already filled in the entity's own coordinates.
    static void ApplyExtrusion(model::ElementRecord& record, const DwgPoint3& extrusion);
    // The x and y of the direction (ux, uy, uz) times d.
    static double DirectionX(double ux, double uy, double uz, double d);
    static double DirectionY(double ux, double uy, double uz, double d);

    // Gives an object without extended data an empty block of the application "ACAD": 1, or 0
    // when it has extended data already or the database has no APPID record "ACAD".
    int CreateAcadXData();

    // The common data of an entity's DWG record, in R13, R14 or R2000 as the stream's version
    // says; each entity class's ReadDwg and WriteDwg call them around its own fields. 0, or -1 at
    // the first failing field (what was read before it stays).
    int ReadCommonEntityData(CDwgBitReader& reader);
    // Moves to the handle data first: bitSize bits after the reader's mark (set right after the
    // record's size), skipping whatever the class left unread.
    int ReadCommonEntityHandles(CDwgBitReader& reader);
    // The common data of a non-entity record: size, own handle, extended data, reactor count.
    int ReadCommonObjectData(CDwgBitReader& reader);
    // To the handle data, bitSize bits after the reader's mark.
    int MoveToHandles(CDwgBitReader& reader);
    // As many reactor handles as the reactor count, into the reactor list.
    int ReadDwgReactors(CDwgBitReader& reader);
    // Reserves the record's size in bits as RL 0, patched later through WriteBitSize.
    int WriteCommonEntityData(CDwgBitWriter& writer);
    int WriteCommonEntityHandles(CDwgBitWriter& writer);
    // Patches the reserved size slot of the writer's version and comes back.
    int WriteBitSize(CDwgBitWriter& writer, int32_t bits);

    // The groups every DXF object record carries. Writers: 0, or -1 as soon as a group cannot be
    // written. Readers take the stream's current group: 0, or -1 on a read failure or the end
    // of the file inside a block. After the preview groups that follow a group 92, the group that
    // ended them is read again by the stream's next ReadGroup.
    int WriteDxfCommonEntity(CDxfStream& stream);
    int WriteDxfCommonObject(CDxfStream& stream);
    int WriteDxfXDictionary(CDxfStream& stream);
    int WriteDxfReactors(CDxfStream& stream);
    int ReadDxfCommonEntityGroup(CDxfStream& stream);
    int ReadDxfCommonObjectGroup(CDxfStream& stream);
    // The contents of a 102 block up to and including its closing 102 group.
    int ReadDxfXDictionary(CDxfStream& stream);
    int ReadDxfReactors(CDxfStream& stream);

    // Extended data. ReadDxfXData replaces the object's extended data with the groups from the
    // current one (the first above 999) to the next group 0.
    int ReadDxfXData(CDxfStream& stream);
    int WriteDxfXData(CDxfStream& stream);
    CDwgXDataItem* GetXDataItem(int index) const;
    int GetXDataCount() const;
    // The index of the start item of the application whose APPID record has that name (any
    // letter case), or -1.
    int FindXDataApp(std::string_view name) const;

    // The common object record. Each class's constructor sets typeNumber and classObjectFlag.
    // The fields are grouped by size so that a drawing's many objects carry no padding.
    int32_t writtenMark = 0;
    int16_t typeNumber = 0;
    int16_t eedSize = 0;
    int32_t bitSize = 0;
    int32_t recordSize = 0;
    CDwgHandle ownHandle;
    std::unique_ptr<CDwgXData> xdata;
    std::vector<uint8_t> preview;
    int16_t hasPreview = 0;
    int16_t entityMode = EntityModeOwnerGiven;
    int32_t reactorCount = 0;
    int16_t isByLayerLt = 1;
    int16_t noLinks = 1;
    int16_t colour = 256;
    int16_t linetypeFlags = 0;
    double linetypeScale = 1.0;
    int16_t plotStyleFlags = 0;
    int16_t invisibility = 0;
    int16_t lineweight = 28;
    int16_t classObjectFlag = 0;
    CDwgHandle ownerRef{HandleCodeHardOwner};
    CDwgHandleList reactors;
    CDwgHandle xdictionaryRef{HandleCodeHardOwner};
    CDwgHandle layerRef{HandleCodeHardPointer};
    CDwgHandle linetypeRef{HandleCodeHardPointer};
    CDwgHandle prevEntityRef{HandleCodeSoftPointer};
    CDwgHandle nextEntityRef{HandleCodeSoftPointer};
    CDwgHandle plotStyleRef{HandleCodeHardPointer};
    int32_t fileOffset = 0;
    DwgBitWriterPosition sizeSlot2000;
    DwgBitWriterPosition sizeSlotR13;

private:
    friend class CDwgDatabase;

    int ReadDwgExtendedData(CDwgBitReader& reader);
    // Takes the objects out of this one's lists (the database letting them go).
    void Unlink(const std::unordered_set<const CDwgObject*>& objects);
    const CDwgObject* FindLinetypeRecord(bool own) const;
    // The object a reference leads to, a relative reference taken from the own handle.
    const CDwgObject* FindReferenced(const CDwgHandle& reference, int type) const;
    // The reactors that the count and the list both hold.
    int StoredReactorCount() const;
    int ReadPreviewGroups(CDxfStream& stream);
    void ApplyDxfDefaults();
    std::string DxfLinetypeName(const CDxfStream& stream) const;

    // The lists of an owner (a block record, a control, a dictionary), made at its first link:
    // the many entities that own nothing do not carry them.
    struct Links {
        std::list<CDwgObject*> children;
        // Where AddChildEntity inserted last; children.end() when none.
        std::list<CDwgObject*>::iterator childCursor = children.end();
        std::vector<CDwgObject*> ownedObjects;
        std::vector<CDwgObject*> tableRecords;
    };
    Links& OwnLinks();

    CDwgDatabase* m_database = nullptr;
    std::unique_ptr<Links> m_links;
    CDwgObject* m_ownerCache = nullptr;
    bool m_inHandleIndex = false;
    // The DXF defaults (CONTINUOUS, layer "0") are given once, before the object's first group.
    bool m_dxfDefaultsGiven = false;
};

} // namespace dwg
