// The objects that every drawing of the export build holds before its first entity: the table
// controls, the named-object dictionary and its standard dictionaries, the standard records (our
// application's registration among them), the model- and paper-space blocks with their layouts,
// and an empty preview. They take fixed handles in a fixed order, so that two builds of one
// drawing write the same file.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/layouts.h"
#include "exchange/dwg/objects/multilines.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_groups.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/dwg/objects/view_records.h"
#include "exchange/text/own_application.h"
#include "platform/byte_order.h"
#include "platform/dib_header.h"

#include <array>
#include <memory>
#include <numbers>
#include <string_view>

namespace dwg {
namespace {

// The handles of the default objects.
constexpr uint64_t BlockControlHandle = 0x1;
constexpr uint64_t VPortControlHandle = 0x8;
constexpr uint64_t VpEntHdrControlHandle = 0xB;
constexpr uint64_t RootDictionaryHandle = 0xC;
constexpr uint64_t GroupDictionaryHandle = 0xD;
constexpr uint64_t PlotStyleDictionaryHandle = 0xE;
constexpr uint64_t PlotStyleHandle = 0xF;
constexpr uint64_t LayerZeroHandle = 0x10;
constexpr uint64_t StandardStyleHandle = 0x11;
constexpr uint64_t AcadAppIdHandle = 0x12;
// Free among the default handles, so that registering our application moves no other handle.
constexpr uint64_t OwnAppIdHandle = 0x13;
constexpr uint64_t ByBlockLinetypeHandle = 0x14;
constexpr uint64_t ByLayerLinetypeHandle = 0x15;
constexpr uint64_t ContinuousLinetypeHandle = 0x16;
constexpr uint64_t MLineStyleDictionaryHandle = 0x17;
constexpr uint64_t StandardMLineStyleHandle = 0x18;
constexpr uint64_t PlotSettingsDictionaryHandle = 0x19;
constexpr uint64_t LayoutDictionaryHandle = 0x1A;
// The three spaces take four handles each from 0x1B on and end at 0x26, so this is the next one.
// The seed "28" below is hexadecimal too and follows it directly; a further fixed object above
// 0x27 would need a higher seed.
constexpr uint64_t DimStyleHandle = 0x27;
// The VP_ENT_HDR record and the *Active viewport take the two handles from here on.
constexpr std::string_view FirstBuildHandle = "28";

// "ﾚｲｱｳﾄ1" and "ﾚｲｱｳﾄ2" in half-width katakana of code page 932.
constexpr std::string_view FirstPaperLayoutName = "\xDA\xB2\xB1\xB3\xC4"
                                                  "1";
constexpr std::string_view SecondPaperLayoutName = "\xDA\xB2\xB1\xB3\xC4"
                                                   "2";

// Chooses where EnterSpaceRecord files a block record. Only ModelSpace also makes the record the
// database's model space.
enum class SpaceSlot : uint8_t {
    PaperSpace, // the block control's paper-space slot
    ModelSpace, // its model-space slot
    Entry,      // an entry of its list
};

// One block record with its BLOCK, ENDBLK and LAYOUT, which take the three handles after it.
struct DefaultSpace {
    // The first of four consecutive handles: the record itself, BLOCK at +1, ENDBLK at +2 and
    // LAYOUT at +3. For 0x1B these are 0x1C, 0x1D and 0x1E.
    uint64_t handle;
    SpaceSlot slot;
    // Goes to the block record, while blockName goes to the BLOCK entity; the two differ for the
    // second paper space.
    std::string_view recordName;
    std::string_view blockName;
    // With EntityModeOwnerGiven the BLOCK and ENDBLK also carry a reference to their block record;
    // the other modes name the space by themselves.
    int16_t entityMode;
    // Has to match the key under which FillStandardDictionaries enters the layout.
    std::string_view layoutName;
    int16_t plotLayoutFlags;
    int16_t plotType;
    int16_t scaleType;
    int16_t tabOrder;
};

// FillStandardDictionaries picks the spaces by position (0 first paper space, 1 model space, 2
// second paper space), so a change of order here must be followed there. The handles step by four
// to leave room for the three objects after each record.
constexpr auto DefaultSpaces = std::to_array<DefaultSpace>({
    {0x1B, SpaceSlot::PaperSpace, "*Paper_Space", "*Paper_Space", EntityModePaperSpace,
     FirstPaperLayoutName, 688, 5, 16, 1},
    {0x1F, SpaceSlot::ModelSpace, "*Model_Space", "*Model_Space", EntityModeModelSpace, "Model",
     1712, 0, 0, 0},
    {0x23, SpaceSlot::Entry, "*Paper_Space", "*Paper_Space0", EntityModeOwnerGiven,
     SecondPaperLayoutName, 688, 5, 16, 2},
});

// The preview: a blank 180 x 122 picture of 8-bit pixels behind an 80-byte header block.
constexpr size_t PreviewHeaderBytes = 80;
constexpr int32_t PreviewWidth = 180;
constexpr int32_t PreviewHeight = 122;
constexpr size_t PreviewPaletteEntries = 256;
// The 216 cube colours and 30 greys that PreviewPaletteColour gives; the remaining 10 of the 256
// entries are written as zeros.
constexpr size_t PreviewOwnColours = 246;
// One byte per pixel gives 180 * 122 = 21960. Rows of a DIB are padded to multiples of four bytes,
// and 180 is one already, so no padding is counted.
constexpr size_t PreviewPixelBytes = static_cast<size_t>(PreviewWidth) * PreviewHeight;
constexpr size_t PreviewBitmapBytes =
    platform::DibHeaderBytes + PreviewPaletteEntries * 4 + PreviewPixelBytes;
// 40 bytes of header, 1024 of palette and 21960 of pixels. A change to one of the sizes stops the
// build here.
static_assert(PreviewBitmapBytes == 23024);

// A default handle as a reference of the given code. Callers pass code 0 where the list that takes
// the handle sets the code itself.
CDwgHandle Fixed(uint64_t value, int code) {
    return WithCode(CDwgDatabase::MakeHandle(value), code);
}

// The object with its handle, set up before it is added (the database files some objects by
// their owner as it takes them).
template <typename Object, typename Setup>
Object* AddFixedObject(CDwgDatabase& database, uint64_t handle, Setup setup) {
    auto made = std::make_unique<Object>();
    made->ownHandle = CDwgDatabase::MakeHandle(handle);
    setup(*made);
    // The database owns the object from here on; callers get a borrowed pointer to finish or link
    // it.
    return static_cast<Object*>(database.AddObject(std::move(made)));
}

template <typename Object> Object* AddFixedObject(CDwgDatabase& database, uint64_t handle) {
    return AddFixedObject<Object>(database, handle, [](Object&) {});
}

void AddOwnerReactor(CDwgObject& object, uint64_t owner) {
    // The count is taken from the append itself, so that it follows the list of reactors.
    object.reactorCount =
        object.reactors.AppendCopyWithCode(CDwgDatabase::MakeHandle(owner), HandleCodeSoftPointer);
}

void AddDictionaryEntry(DwgDictionaryEntries& entries, std::string_view name, uint64_t handle) {
    // Names and handles are parallel lists, so both grow together and the count is taken from one
    // of them. Nothing looks for a name already present, and the handle may belong to an object
    // that is added later.
    entries.names.emplace_back(name);
    entries.handles.AppendCopyWithCode(CDwgDatabase::MakeHandle(handle), HandleCodeSoftOwner);
    entries.count = static_cast<int32_t>(entries.names.size());
}

// A dictionary of the named-object dictionary: owned by it, and its only reactor.
CDwgDictionary* AddStandardDictionary(CDwgDatabase& database, uint64_t handle) {
    // The root must be in the database before this call. The new dictionary gets no name here;
    // FillStandardDictionaries enters it in the root at the end.
    auto* root = static_cast<CDwgDictionary*>(database.GetRootDictionary());
    CDwgDictionary* dictionary = database.AddDictionary(root, static_cast<int64_t>(handle));
    AddOwnerReactor(*dictionary, RootDictionaryHandle);
    return dictionary;
}

void AddDefaultControls(CDwgDatabase& database) {
    // The controls come before all records: EnterSpaceRecord, for one, uses the block control
    // without a null test. Their handles run from 0x1 to 0xB, with 0x4 left free.
    AddFixedObject<CDwgBlockControl>(database, BlockControlHandle);
    AddFixedObject<CDwgLayerControl>(database, 0x2);
    AddFixedObject<CDwgTextStyleControl>(database, 0x3);
    AddFixedObject<CDwgLinetypeControl>(database, 0x5);
    AddFixedObject<CDwgViewControl>(database, 0x6);
    AddFixedObject<CDwgUcsControl>(database, 0x7);
    AddFixedObject<CDwgVPortControl>(database, VPortControlHandle, [](CDwgVPortControl& control) {
        // The list starts with two null handles, which are there before AddViewportRecords adds
        // the viewport.
        control.AddEntry(CDwgHandle());
        control.AddEntry(CDwgHandle());
    });
    AddFixedObject<CDwgAppIdControl>(database, 0x9);
    AddFixedObject<CDwgDimStyleControl>(database, 0xA);
    AddFixedObject<CDwgVpEntHdrControl>(database, VpEntHdrControlHandle);
}

void AddPlotStyleObjects(CDwgDatabase& database) {
    // Added directly because it is a dictionary with a default, a class AddStandardDictionary does
    // not make; its parent and reactor are therefore set by hand. It refers to the placeholder by
    // handle, so it can be added before that object exists.
    AddFixedObject<CDwgDictionaryWithDefault>(
        database, PlotStyleDictionaryHandle, [](CDwgDictionaryWithDefault& dictionary) {
            dictionary.parentRef = Fixed(RootDictionaryHandle, HandleCodeSoftPointer);
            AddOwnerReactor(dictionary, RootDictionaryHandle);
            AddDictionaryEntry(dictionary.entries, "Normal", PlotStyleHandle);
            // The default is the same placeholder as the "Normal" entry, but held as a hard
            // pointer, where the entry owns it softly.
            dictionary.defaultEntryRef = Fixed(PlotStyleHandle, HandleCodeHardPointer);
        });
    AddFixedObject<CDwgPlaceHolder>(database, PlotStyleHandle, [](CDwgPlaceHolder& placeHolder) {
        placeHolder.parentRef = Fixed(PlotStyleDictionaryHandle, HandleCodeSoftPointer);
        AddOwnerReactor(placeHolder, PlotStyleDictionaryHandle);
    });
    database.plotStyleHandle = CDwgDatabase::MakeHandle(PlotStyleHandle);
}

void AddDefaultRecords(CDwgDatabase& database) {
    database.AddLinetype("ByBlock", "", ByBlockLinetypeHandle);
    database.AddLinetype("ByLayer", "", ByLayerLinetypeHandle);
    database.AddLinetype("Continuous", "Solid line", ContinuousLinetypeHandle);
    // Layer "0" must exist before the spaces are added, since AddSpaceEntity puts each BLOCK and
    // ENDBLK on it.
    database.AddLayerForDrawingLayer(0, "0", LayerZeroHandle);
    database.AddTextStyle("Standard", StandardStyleHandle)->lastHeight = 2.5;
    database.AddAppId("ACAD", AcadAppIdHandle);
    database.AddAppId(exchange::OwnApplicationName, OwnAppIdHandle);
}

void AddStandardMLineStyle(CDwgDatabase& database) {
    AddStandardDictionary(database, MLineStyleDictionaryHandle);
    AddFixedObject<CDwgMLineStyle>(database, StandardMLineStyleHandle, [](CDwgMLineStyle& style) {
        style.parentHandle = Fixed(MLineStyleDictionaryHandle, HandleCodeSoftPointer);
        AddOwnerReactor(style, MLineStyleDictionaryHandle);
        style.name = "STANDARD";
        // 256 is the by-layer colour, here for the fill and below for both lines.
        style.fillColour = 256;
        // Angles are in radians: 90 degrees cuts both ends square to the line.
        style.startAngle = std::numbers::pi / 2;
        style.endAngle = std::numbers::pi / 2;
        // Must equal the length of the three lists below, which hold one value per line. The
        // offsets place the two lines half a unit to either side of the axis.
        style.lineCount = 2;
        style.lineOffsets = {0.5, -0.5};
        style.lineColours = {256, 256};
        style.lineLinetypes = {CDwgLinetypeControl::ByLayerIndex,
                               CDwgLinetypeControl::ByLayerIndex};
    });
}

// The BLOCK or ENDBLK of a space: on layer "0", owned through its mode or by its block record.
template <typename Entity>
Entity* AddSpaceEntity(CDwgDatabase& database, uint64_t handle, const DefaultSpace& space) {
    return AddFixedObject<Entity>(database, handle, [&](Entity& entity) {
        entity.entityMode = space.entityMode;
        entity.layerRef = WithCode(database.GetLayerZeroHandle(), HandleCodeHardPointer);
        // Only the second paper space comes here: its mode does not say which space the entity
        // belongs to, so the block record is named as owner.
        if (space.entityMode == EntityModeOwnerGiven) {
            entity.ownerRef = Fixed(space.handle, HandleCodeSoftPointer);
        }
    });
}

void EnterSpaceRecord(CDwgDatabase& database, CDwgBlockHeader& record, const DefaultSpace& space) {
    auto* control = static_cast<CDwgBlockControl*>(database.GetBlockControl());
    record.blockControlRef = WithCode(control->ownHandle, HandleCodeSoftPointer);
    switch (space.slot) {
    case SpaceSlot::PaperSpace:
        control->paperSpaceRef = WithCode(record.ownHandle, HandleCodeHardOwner);
        break;
    case SpaceSlot::ModelSpace:
        control->modelSpaceRef = WithCode(record.ownHandle, HandleCodeHardOwner);
        // Needed for the build that follows: the drawing's entities are added as children of the
        // record that GetModelSpaceRecord returns.
        database.SetModelSpaceRecord(&record);
        break;
    case SpaceSlot::Entry:
        control->AddEntry(record.ownHandle);
        break;
    }
}

void AddSpaceLayout(CDwgDatabase& database, const DefaultSpace& space) {
    // The handle is the one AddSpace already gave the block record as its layoutRef;
    // paperSpaceBlockRef closes the circle back to the record, for model space too.
    AddFixedObject<CDwgLayout>(database, space.handle + 3, [&](CDwgLayout& layout) {
        layout.typeNumber = DwgTypeLayout;
        layout.layoutOwnerRef = Fixed(LayoutDictionaryHandle, HandleCodeSoftPointer);
        AddOwnerReactor(layout, LayoutDictionaryHandle);
        layout.layoutName = space.layoutName;
        layout.layoutFlags = 1;
        layout.paperSpaceBlockRef = Fixed(space.handle, HandleCodeSoftPointer);
        layout.plotLayoutFlags = space.plotLayoutFlags;
        layout.plotType = space.plotType;
        layout.scaleType = space.scaleType;
        layout.tabOrder = space.tabOrder;
    });
}

void AddSpace(CDwgDatabase& database, const DefaultSpace& space) {
    auto* record = AddFixedObject<CDwgBlockHeader>(database, space.handle, [&](auto& header) {
        header.name = space.recordName;
        // The order of this list matters: BLOCK, two null soft pointers, ENDBLK. The space holds
        // no entity yet, so the middle two point nowhere. BLOCK, ENDBLK and LAYOUT are named by
        // handle before they are added below.
        header.handles.AppendCopyWithCode(Fixed(space.handle + 1, 0), HandleCodeHardOwner);
        header.handles.AppendCopyWithCode(CDwgHandle(), HandleCodeSoftPointer);
        header.handles.AppendCopyWithCode(CDwgHandle(), HandleCodeSoftPointer);
        header.handles.AppendCopyWithCode(Fixed(space.handle + 2, 0), HandleCodeHardOwner);
        header.layoutRef = Fixed(space.handle + 3, HandleCodeHardPointer);
    });
    EnterSpaceRecord(database, *record, space);
    AddSpaceEntity<CDwgBlock>(database, space.handle + 1, space)->name = space.blockName;
    AddSpaceEntity<CDwgEndBlk>(database, space.handle + 2, space);
    AddSpaceLayout(database, space);
}

void AddViewportRecords(CDwgDatabase& database) {
    auto header = std::make_unique<CDwgVpEntHdrTableRecord>();
    // Takes its handle from the running seed instead of a fixed constant, so this record has to
    // stay ahead of the viewport for both to keep their handles.
    header->ownHandle = database.NewHandle();
    auto* record = static_cast<CDwgVpEntHdrTableRecord*>(database.AddObject(std::move(header)));
    LinkToControl(*record, database.GetVpEntHdrControl(), record->headerControlRef);
    database.AddVPort("*Active");
}

void FillStandardDictionaries(CDwgDatabase& database) {
    // Runs after the dictionaries are in the database, because the root and the two looked up
    // below are used without a null test. The group and plot-settings dictionaries are entered in
    // the root but stay empty.
    auto* root = static_cast<CDwgDictionary*>(database.GetRootDictionary());
    AddDictionaryEntry(root->entries, "ACAD_GROUP", GroupDictionaryHandle);
    AddDictionaryEntry(root->entries, "ACAD_LAYOUT", LayoutDictionaryHandle);
    AddDictionaryEntry(root->entries, "ACAD_MLINESTYLE", MLineStyleDictionaryHandle);
    AddDictionaryEntry(root->entries, "ACAD_PLOTSETTINGS", PlotSettingsDictionaryHandle);
    AddDictionaryEntry(root->entries, "ACAD_PLOTSTYLENAME", PlotStyleDictionaryHandle);
    auto* layouts = static_cast<CDwgDictionary*>(
        database.FindByHandle(CDwgDatabase::MakeHandle(LayoutDictionaryHandle)));
    // The layout sits three handles after its block record: 0x1F + 3 = 0x22 for the model, 0x1E
    // and 0x26 for the two paper layouts.
    AddDictionaryEntry(layouts->entries, "Model", DefaultSpaces[1].handle + 3);
    AddDictionaryEntry(layouts->entries, FirstPaperLayoutName, DefaultSpaces[0].handle + 3);
    AddDictionaryEntry(layouts->entries, SecondPaperLayoutName, DefaultSpaces[2].handle + 3);
    auto* styles = static_cast<CDwgDictionary*>(
        database.FindByHandle(CDwgDatabase::MakeHandle(MLineStyleDictionaryHandle)));
    AddDictionaryEntry(styles->entries, "Standard", StandardMLineStyleHandle);
}

// Our own palette: entry 0 white, then a colour cube and a grey ramp. Every pixel uses entry 0.
std::array<uint8_t, 3> PreviewPaletteColour(size_t entry) {
    constexpr size_t CubeEntries = 216;
    if (entry < CubeEntries) {
        // Six levels from 255 down to 0 in steps of 51, so the cube begins with white. Entry 37
        // has the steps 1, 0, 1 and gives 204, 255, 204.
        const auto level = [](size_t step) { return static_cast<uint8_t>(255 - 51 * step); };
        return {level(entry / 36), level(entry / 6 % 6), level(entry % 6)};
    }
    // Entry 216 gives 0 and the last one asked for, 245, gives 232. From entry 248 on the value
    // would no longer fit the byte.
    const auto grey = static_cast<uint8_t>(8 * (entry - CubeEntries));
    return {grey, grey, grey};
}

std::vector<uint8_t> BlankPreviewBitmap() {
    // Sized for the header at once, because EncodeDibHeader writes into the existing bytes; the
    // writer then appends the palette and pixels behind them.
    std::vector<uint8_t> bitmap(platform::DibHeaderBytes);
    platform::DibHeader header;
    header.width = PreviewWidth;
    header.height = PreviewHeight;
    header.bitCount = 8;
    header.imageSize = static_cast<uint32_t>(PreviewPixelBytes);
    platform::EncodeDibHeader(header, bitmap.data());
    platform::ByteWriter writer(bitmap);
    for (size_t entry = 0; entry < PreviewOwnColours; ++entry) {
        const auto [red, green, blue] = PreviewPaletteColour(entry);
        // A DIB palette entry is stored as blue, green, red and a zero byte.
        writer.U8(blue);
        writer.U8(green);
        writer.U8(red);
        writer.U8(0);
    }
    // 40 bytes for the 10 unused palette entries, then 21960 pixels of value 0, which show entry
    // 0, white.
    writer.Zeros((PreviewPaletteEntries - PreviewOwnColours) * 4 + PreviewPixelBytes);
    return bitmap;
}

void SetHandleSeed(CDwgHeaderVars& headerVars, std::string_view seed) {
    // A seed that the header already holds is overwritten, so that the variable does not appear
    // twice; otherwise it is added under group code 5.
    if (CDwgHeaderValue* value = headerVars.Find("HANDSEED")) {
        value->text = seed;
    } else {
        headerVars.AddText(5, "HANDSEED", seed);
    }
}

} // namespace

int CDwgDatabase::CreateDefaultObjects() {
    fontNames.clear();
    // Set before anything is added, so that handles drawn from the seed start above the fixed
    // ones.
    SetHandleSeed(headerVars, FirstBuildHandle);
    AddDefaultControls(*this);
    // The root has no owner and comes before the standard dictionaries, which are created under
    // it.
    AddDictionary(nullptr, RootDictionaryHandle);
    AddStandardDictionary(*this, GroupDictionaryHandle);
    AddPlotStyleObjects(*this);
    AddDefaultRecords(*this);
    AddStandardMLineStyle(*this);
    AddStandardDictionary(*this, PlotSettingsDictionaryHandle);
    AddStandardDictionary(*this, LayoutDictionaryHandle);
    for (const DefaultSpace& space : DefaultSpaces) {
        AddSpace(*this, space);
    }
    AddDimStyle("ISO-25", DimStyleHandle);
    AddViewportRecords(*this);
    // Comes last because it only links by name what the steps above have added.
    FillStandardDictionaries(*this);
    previewHeader.assign(PreviewHeaderBytes, 0);
    previewBmp = BlankPreviewBitmap();
    previewWmf.clear();
    return 0;
}

} // namespace dwg
