// The groups every DXF object record carries (handle, extension dictionary and reactor blocks,
// and for entities the AcDbEntity groups), written for R13, R14 and R2000 and taken in while a
// class's parser walks its groups; and the object's extended data.

#include "exchange/dwg/database/dwg_object.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/dxf_stream.h"

#include <array>
#include <string_view>

namespace dwg {
namespace {

// Turns the common part of an object between its fields and DXF groups. On writing, the entity and
// object writers put out the handle, then the extension dictionary and reactor blocks, and stop at
// the first group that fails. On reading, a parser hands over one group at a time: the entity
// reader takes the groups it knows and passes the rest to the object reader, which opens the 102
// blocks. References go out as absolute handles and come in as handles with a fixed reference
// code. Extended data is held apart, in its own list that may be absent.
constexpr int DxfVersionR2000 = 2;
// 127 bytes make 254 hexadecimal digits, which keeps a binary group's text within the length DXF
// allows.
constexpr int PreviewBytesPerGroup = 127;
// The DXF value for the default lineweight; the entity writer leaves group 370 out for it.
constexpr int LineweightDefault = -3;

// Dictionary entries that exist only from R2000 on.
constexpr std::array<std::string_view, 20> R2000OnlyDictionaryEntries = {
    "ACAD_DICTIONARYVAR",     "ACAD_DIMASSOC",         "ACAD_IDBUFFR",
    "ACAD_IMAGEDEF",          "ACAD_IMAGEDEF_REACTOR", "ACAD_LAYER_FILTER",
    "ACAD_LAYER_INDEX",       "ACAD_LAYOUT",           "ACAD_OBJECT_PTR",
    "ACAD_PLOTSETTINGS",      "ACAD_RASTERVARIABLES",  "ACAD_SORTENTSTABLE",
    "ACAD_SPATIAL_FILTER",    "ACAD_SPATIAL_INDEX",    "ACAD_VBA_PROJECT",
    "ACAD_PLOTSTYLENAME",     "ACAD_WIPEOUT_VARS",     "ACDBHEADERROUNDTRIPXREC",
    "ACDBVARIABLEDICTIONARY", "ACAD_BLKREFS",
};

// These four codes hold a step or an offset from the object's own handle. Such a reference must be
// resolved against ownHandle before it is looked up or written as text, since its bytes alone name
// no object.
bool IsRelative(const CDwgHandle& reference) {
    switch (reference.GetCode()) {
    case HandleCodeNext:
    case HandleCodePrevious:
    case HandleCodePlusOffset:
    case HandleCodeMinusOffset:
        return true;
    default:
        return false;
    }
}

} // namespace

// Decoded in place: every object's groups 5 and 330 come through here. A text of more digits
// than a handle holds leaves the handle empty, and a single zero byte is the empty handle.
CDwgHandle HandleFromDxf(std::string_view text, int code) {
    CDwgHandle handle(code);
    // Two digits make a byte and an odd digit needs one of its own: "1F3" has 3 digits, so size is
    // (3 + 1) / 2 = 2.
    const size_t size = (text.size() + 1) / 2;
    if (size > CDwgHandle::MaxBytes) {
        return handle;
    }
    std::array<uint8_t, CDwgHandle::MaxBytes> bytes{};
    CDxfStream::HexToBuffer(text, std::span<uint8_t>(bytes.data(), size));
    // A DXF file writes a null reference as 0. Without this case it would become a one-byte
    // handle, and tests such as GetByteCount() == 0 would take it for a real reference.
    const bool empty = size == 1 && bytes[0] == 0;
    handle.SetBytes(std::span<const uint8_t>(bytes.data(), empty ? 0 : size));
    return handle;
}

namespace {

// Reads the groups of a 102 block up to its closing 102 group, handing those of the code to
// take. A group 0 inside the block means the closing group is missing: reading on would swallow
// the objects that follow, so it fails like the end of the file.
template <typename Take> int ReadBlock(CDxfStream& stream, int code, Take take) {
    for (;;) {
        const int result = stream.ReadGroup();
        const CDxfGroup& group = stream.Group();
        if (result != 0 || group.code == DxfEndGroupCode || group.code == 0) {
            return -1;
        }
        // Any 102 group ends the block, whatever its text, so a block nested in another would end
        // at its own opening group.
        if (group.code == 102) {
            return 0;
        }
        if (group.code == code) {
            take(group);
        }
    }
}

} // namespace

// Tells whether a dictionary entry may go into the version being written. R2000 takes every name;
// for the older versions the name is compared in upper case with the list above, so "Acad_Layout"
// is refused just as "ACAD_LAYOUT" is.
bool IsDictionaryEntryWritable(const CDxfStream& stream, std::string_view entryName) {
    if (stream.GetVersion() == DxfVersionR2000) {
        return true;
    }
    const std::string upper = CDxfStream::ToUpper(entryName);
    for (std::string_view entry : R2000OnlyDictionaryEntries) {
        if (upper == entry) {
            return false;
        }
    }
    return true;
}

// Follows a reference to an object of the expected type. The result is null without a database,
// when the handle finds nothing, and when it finds an object of another type, so callers can read
// the record name without a further check.
const CDwgObject* CDwgObject::FindReferenced(const CDwgHandle& reference, int type) const {
    if (m_database == nullptr) {
        return nullptr;
    }
    const CDwgObject* object =
        m_database->FindByHandle(IsRelative(reference) ? reference.Resolve(ownHandle) : reference);
    return object != nullptr && object->typeNumber == type ? object : nullptr;
}

// The linetype name for group 6. The older versions have one flag for "by layer", while R2000 has
// a two-bit code whose values 0 to 2 need no handle. What remains is looked up through
// linetypeRef, and a reference that leads to no linetype falls back to the by-layer name in the
// spelling of the version.
std::string CDwgObject::DxfLinetypeName(const CDxfStream& stream) const {
    const bool r2000 = stream.GetVersion() == DxfVersionR2000;
    if (!r2000 && isByLayerLt == 1) {
        return "BYLAYER";
    }
    if (r2000) {
        switch (linetypeFlags) {
        case 0:
            return "ByLayer";
        case 1:
            return "ByBlock";
        case 2:
            return "Continuous";
        // Code 3 means that the linetype is given by handle, so it goes on to the lookup below.
        default:
            break;
        }
    }
    const CDwgObject* linetype = FindReferenced(linetypeRef, DwgTypeLinetype);
    if (linetype == nullptr) {
        return r2000 ? "ByLayer" : "BYLAYER";
    }
    return stream.MakeTableName(linetype->GetRecordName());
}

// Writes the groups that open an entity, in the order handle, dictionary, reactors, owner,
// AcDbEntity marker and then properties. Values equal to the DXF default are left out. The result
// is 0, or -1 as soon as a group cannot be written.
int CDwgObject::WriteDxfCommonEntity(CDxfStream& stream) {
    const bool r2000 = stream.GetVersion() == DxfVersionR2000;
    if (stream.WriteGroupText(5, ownHandle.ToDxfText()) != 0 || WriteDxfXDictionary(stream) != 0 ||
        WriteDxfReactors(stream) != 0) {
        return -1;
    }
    // Every version names the owner: readers link the entity chains of R13 and R14 files by it.
    const CDwgObject* owner = FindOwner();
    if (owner != nullptr && stream.WriteGroupText(330, owner->ownHandle.ToDxfText()) != 0) {
        return -1;
    }
    if (stream.WriteGroupText(100, "AcDbEntity") != 0 ||
        (entityMode == EntityModePaperSpace && stream.WriteGroupInt(67, 1) != 0)) {
        return -1;
    }
    // Group 8 is left out when the layer reference leads to no layer record.
    const CDwgObject* layer = FindReferenced(layerRef, DwgTypeLayer);
    if (layer != nullptr &&
        stream.WriteGroupText(8, stream.MakeTableName(layer->GetRecordName())) != 0) {
        return -1;
    }
    // Colour 256 is BYLAYER, which a reader assumes when group 62 is absent; 0 is BYBLOCK and has
    // to be written.
    if (stream.WriteGroupText(6, DxfLinetypeName(stream)) != 0 ||
        (colour != 256 && stream.WriteGroupInt(62, colour) != 0)) {
        return -1;
    }
    // The field holds the index stored in a DWG record, whereas group 370 wants the weight itself.
    // An index outside 0 to 31 writes no group, and neither does one that stands for the default.
    const int weight = LineweightFromIndex(lineweight);
    if (r2000 && lineweight >= 0 && lineweight <= 31 && weight != LineweightDefault &&
        stream.WriteGroupInt(370, weight) != 0) {
        return -1;
    }
    if ((linetypeScale != 1.0 && stream.WriteGroupReal(48, linetypeScale) != 0) ||
        (invisibility != 0 && stream.WriteGroupInt(60, invisibility) != 0)) {
        return -1;
    }
    // The preview needs both the flag and some bytes. Group 92 gives the total byte count and has
    // to come before the binary groups, because the reader starts collecting at 92.
    if (hasPreview != 1 || preview.empty()) {
        return 0;
    }
    if (stream.WriteGroupInt(92, static_cast<int32_t>(preview.size())) != 0) {
        return -1;
    }
    return stream.WriteBinaryGroups(preview, PreviewBytesPerGroup);
}

// The counterpart for objects that are not entities. It writes no owner group and no subclass
// marker.
int CDwgObject::WriteDxfCommonObject(CDxfStream& stream) {
    if (stream.WriteGroupText(5, ownHandle.ToDxfText()) != 0 || WriteDxfXDictionary(stream) != 0) {
        return -1;
    }
    return WriteDxfReactors(stream);
}

// Writes the reference to the extension dictionary between its opening and closing 102 groups. An
// empty handle writes nothing, so no empty block appears.
int CDwgObject::WriteDxfXDictionary(CDxfStream& stream) {
    const CDwgHandle dictionary = ResolveXDictionaryHandle();
    if (dictionary.GetByteCount() == 0) {
        return 0;
    }
    if (stream.WriteGroupText(102, "{ACAD_XDICTIONARY") != 0 ||
        stream.WriteGroupText(360, dictionary.ToDxfText()) != 0) {
        return -1;
    }
    return stream.WriteGroupText(102, "}");
}

int CDwgObject::WriteDxfReactors(CDxfStream& stream) {
    // The clamped count keeps GetAt within the list even when reactorCount is larger than the
    // number of handles held.
    const int count = StoredReactorCount();
    if (count <= 0) {
        return 0;
    }
    if (stream.WriteGroupText(102, "{ACAD_REACTORS") != 0) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        const CDwgHandle& reactor = *reactors.GetAt(i);
        // DXF has no notion of a relative reference, so an offset is turned into the full handle
        // first. With own handle 50 and a plus offset of 3, both hexadecimal, the group reads 53.
        const CDwgHandle absolute = IsRelative(reactor) ? reactor.Resolve(ownHandle) : reactor;
        if (stream.WriteGroupText(330, absolute.ToDxfText()) != 0) {
            return -1;
        }
    }
    return stream.WriteGroupText(102, "}");
}

// Gives an entity read from DXF the Continuous linetype and layer 0 before its first group is
// applied, so a file that omits groups 6 or 8 still leaves usable references. The flag makes this
// happen once per object; a second run must not undo what the groups have set.
void CDwgObject::ApplyDxfDefaults() {
    if (m_dxfDefaultsGiven) {
        return;
    }
    m_dxfDefaultsGiven = true;
    // A linetype reference that is already set leaves the layer untouched as well.
    if (linetypeRef.GetByteCount() > 0 || m_database == nullptr) {
        return;
    }
    linetypeRef = m_database->GetContinuousLinetypeHandle();
    // The handles obtained are those of the records themselves, so the code is changed to that of
    // a reference. The same is done wherever an ownHandle is copied below.
    linetypeRef.SetCode(HandleCodeHardPointer);
    layerRef = m_database->GetLayerZeroHandle();
    layerRef.SetCode(HandleCodeHardPointer);
}

// Applies the stream's current group to the entity. Codes not handled here go on to the object
// reader, so a class's parser needs to call just this one. The result is -1 only when a nested
// read of the preview or of a 102 block fails.
int CDwgObject::ReadDxfCommonEntityGroup(CDxfStream& stream) {
    ApplyDxfDefaults();
    const CDxfGroup& group = stream.Group();
    const auto findRecord = [this](int type, std::string_view name) -> const CDwgObject* {
        return m_database != nullptr ? m_database->FindTableRecord(type, name) : nullptr;
    };
    switch (group.code) {
    case 6: {
        // A name that is not in the table keeps the reference set before, which is Continuous
        // after the defaults.
        if (const CDwgObject* linetype = findRecord(DwgTypeLinetype, group.text)) {
            linetypeRef = linetype->ownHandle;
            linetypeRef.SetCode(HandleCodeHardPointer);
        }
        // Both flags are set because each version tests its own: the R13 and R14 code writes the
        // linetype handle when isByLayerLt is 0, the R2000 code when linetypeFlags is 3.
        isByLayerLt = 0;
        linetypeFlags = 3;
        return 0;
    }
    case 8: {
        // In this mode the name arrives with Unicode escapes and is decoded before the lookup;
        // compared undecoded, it would not match a decoded record name.
        const bool decode = m_database != nullptr && m_database->dxfsave9Mode == 1;
        const std::string name = decode ? CDxfStream::DecodeUnicodeEscapes(group.text) : group.text;
        if (const CDwgObject* layer = findRecord(DwgTypeLayer, name)) {
            layerRef = layer->ownHandle;
            layerRef.SetCode(HandleCodeHardPointer);
        }
        return 0;
    }
    case 48:
        linetypeScale = group.real;
        return 0;
    case 60:
        invisibility = static_cast<int16_t>(group.integer);
        return 0;
    case 62:
        colour = static_cast<int16_t>(group.integer);
        return 0;
    case 67:
        // A value other than 1 leaves the mode as it is, so it does not undo what an owner group
        // has established.
        entityMode = group.integer == 1 ? EntityModePaperSpace : entityMode;
        return 0;
    case 92:
        // This reads further groups, after which the stream's current group is no longer 92.
        return ReadPreviewGroups(stream);
    case 330: {
        // The owner decides the space the entity belongs to. It must already be in the database,
        // and only a block header named as model or paper space changes the mode. The search by
        // substring also accepts numbered layouts such as *Paper_Space0. Reactor handles, which
        // use code 330 too, do not arrive here because ReadBlock consumes them.
        const CDwgObject* owner = m_database != nullptr
                                      ? m_database->FindByHandle(HandleFromDxf(group.text, 0))
                                      : nullptr;
        if (owner != nullptr && owner->typeNumber == DwgTypeBlockHeader) {
            const std::string name = CDxfStream::ToUpper(owner->GetRecordName());
            if (name == "*MODEL_SPACE") {
                entityMode = EntityModeModelSpace;
            } else if (name.find("*PAPER_SPACE") != std::string::npos) {
                entityMode = EntityModePaperSpace;
            }
        }
        return 0;
    }
    case 370:
        // Stored as an index, the reverse of the conversion made when group 370 is written.
        lineweight = static_cast<int16_t>(LineweightToIndex(group.integer));
        return 0;
    default:
        return ReadDxfCommonObjectGroup(stream);
    }
}

// The preview bytes of the 310 groups after group 92. The group that ends them is given back to
// the stream, so the class's parser reads it next.
int CDwgObject::ReadPreviewGroups(CDxfStream& stream) {
    preview.clear();
    for (;;) {
        // The position is taken before each group, so the group that turns out not to be 310 can
        // be read a second time.
        const int64_t before = stream.Tell();
        if (stream.ReadGroup() != 0 || stream.Group().code == DxfEndGroupCode) {
            return -1;
        }
        const CDxfGroup& group = stream.Group();
        if (group.code != 310) {
            if (before < 0 || stream.Seek(before) != 0) {
                return -1;
            }
            break;
        }
        // The chunks are joined in file order. The byte count from group 92 is not used; the
        // length is what the 310 groups add up to.
        preview.insert(preview.end(), group.bytes.begin(), group.bytes.end());
    }
    // Without any bytes the flag keeps its earlier value.
    hasPreview = preview.empty() ? hasPreview : 1;
    return 0;
}

// Takes the object's own handle and the two known 102 blocks. Other codes give 0, which leaves
// them to the class's parser. Other 102 blocks are not skipped here: their groups come through one
// at a time.
int CDwgObject::ReadDxfCommonObjectGroup(CDxfStream& stream) {
    const CDxfGroup& group = stream.Group();
    if (group.code == 5) {
        ownHandle = HandleFromDxf(group.text, HandleCodePlain);
        return 0;
    }
    if (group.code != 102) {
        return 0;
    }
    if (group.text == "{ACAD_XDICTIONARY") {
        return ReadDxfXDictionary(stream);
    }
    return group.text == "{ACAD_REACTORS" ? ReadDxfReactors(stream) : 0;
}

// If the block holds several 360 groups, the last one stays.
int CDwgObject::ReadDxfXDictionary(CDxfStream& stream) {
    return ReadBlock(stream, 360, [this](const CDxfGroup& group) {
        xdictionaryRef = HandleFromDxf(group.text, HandleCodeHardOwner);
    });
}

// Each 330 group adds a handle to the list, so handles already held stay in front. Repeated
// handles are kept.
int CDwgObject::ReadDxfReactors(CDxfStream& stream) {
    return ReadBlock(stream, 330, [this](const CDxfGroup& group) {
        reactorCount = reactors.AppendCopy(HandleFromDxf(group.text, HandleCodeSoftPointer));
    });
}

// Replaces any extended data held before. After a failure the object has none and eedSize is 0, so
// a half-read list is never written out.
int CDwgObject::ReadDxfXData(CDxfStream& stream) {
    eedSize = 0;
    xdata = std::make_unique<CDwgXData>();
    const int result = xdata->ReadDxf(stream, m_database);
    if (result != 0) {
        xdata.reset();
        return result;
    }
    // Here eedSize is a mark, not a length: the DWG writer tests it for non-zero before it writes
    // the list.
    eedSize = 1;
    return 0;
}

int CDwgObject::WriteDxfXData(CDxfStream& stream) {
    return xdata != nullptr ? xdata->WriteDxf(stream, m_database) : 0;
}

CDwgXDataItem* CDwgObject::GetXDataItem(int index) const {
    return xdata != nullptr ? xdata->GetAt(index) : nullptr;
}

int CDwgObject::GetXDataCount() const {
    return xdata != nullptr ? xdata->GetCount() : 0;
}

// Finds where an application's extended data begins. The index returned is that of the item which
// opens the section, so the application's own values start one further on. The name is compared
// without regard to case, and -1 means that the application has no data here.
int CDwgObject::FindXDataApp(std::string_view name) const {
    for (int i = 0; i < GetXDataCount(); ++i) {
        const CDwgXDataItem* item = xdata->GetAt(i);
        if (item->code != XDataAppStart) {
            continue;
        }
        // The opening item holds a number instead of a name, so the application's record has to be
        // found first. An item whose record is missing is passed over.
        const CDwgObject* appId = xdata->FindApplicationRecord(item->shortValue, m_database);
        if (appId != nullptr && CompareNoCase(appId->GetRecordName(), name) == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace dwg
