#pragma once
// The drawing database: the in-memory image of one DWG or DXF drawing. It owns every object of
// the file, keeps an index of them by handle, points at the symbol-table control objects and the
// named-object dictionary, and holds the header variables, the class list, the preview images,
// the file header's version and locators and the options of the exchange.
//
// The handle index is built lazily: one sort when a look-up first needs it, then sorted
// insertions, so a load of tens of thousands of objects never sorts once per object.

#include "exchange/dwg/database/class_list.h"
#include "exchange/dwg/database/dwg_handle.h"
#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/database/header_vars.h"
#include "exchange/dwg/database/pdf_page_reader.h"
#include "exchange/dwg/database/record_lookup.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {
class CompanionFiles;
}

namespace dwg {

class CDwgAppIdTableRecord;
class CDwgBitReader;
class CDwgDictionary;
class CDwgDimStyleTableRecord;
class CDwgImageDef;
class CDwgLayerTableRecord;
class CDwgLinetypeTableRecord;
class CDwgTextStyleTableRecord;
class CDwgVPortTableRecord;
class FontFaceFiles;
class FontFileCatalog;
struct DwgHeaderField;

// What tells the LTYPE records of the export build apart: a drawing line type and its pitch
// (compared exactly).
struct LinetypeKey {
    uint32_t lineType = 0;
    double pitch = 0.0;
    bool operator==(const LinetypeKey&) const = default;
};

// What tells the STYLE records of the export build apart (doubles compared exactly).
struct TextStyleKey {
    int16_t doubleByte = 0;
    int16_t direction = 0;
    double width = 0.0;
    double height = 0.0;
    double spacing = 0.0;
    double slant = 0.0;
    std::string fontFile;
    bool operator==(const TextStyleKey&) const = default;
};

struct BuildKeyHash {
    size_t operator()(const LinetypeKey& key) const;
    size_t operator()(const TextStyleKey& key) const;
};

// The dash proportions (30 values; line types 1 to 7 use the slots 4-5, 6-9, 10-15, 16-17, 18-19,
// 20-23 and 24-29) of an export build whose caller hands in no table of its own.
constexpr std::array<double, 30> DefaultExportDashPatterns = {0,  3, 15, 15, 60, 40, 70, 10, 10, 10,
                                                              75, 5, 5,  5,  5,  5,  5,  95, 80, 20,
                                                              85, 5, 5,  5,  90, 2,  2,  2,  2,  2};

// The state of one export build: the line, arc or light-weight polyline held back for chaining
// (not in the store yet), and the records made on demand, found by their keys (a drawing of
// many text sizes makes as many records).
struct DwgBuildState {
    std::unique_ptr<CDwgObject> pendingChain;
    std::unordered_map<LinetypeKey, CDwgLinetypeTableRecord*, BuildKeyHash> linetypes;
    std::unordered_map<TextStyleKey, CDwgTextStyleTableRecord*, BuildKeyHash> textStyles;
    CDwgObject* continuous = nullptr;
    // Elements left out because a coordinate, size or angle, or a point they reach, is no
    // number, or a size of theirs is finer than the file's reals.
    int32_t unwritableElements = 0;
    // The finest size (an arc's radius, a text's width or height) the written file carries: a DXF
    // file's reals end at their last decimal, whereas a DWG file's doubles carry any size. An
    // element with a size finer than this would come back without it and is left out.
    double smallestSize = 0.0;
    std::array<double, 30> dashPatterns = DefaultExportDashPatterns;
    // The bitmaps named so far; the next takes the number after it.
    int32_t imageCount = 0;
};

// A walk over the objects of one type in store order.
struct TypeIterator {
    int position = 0;
    int typeNumber = 0;
};

// (document, done, total, cancel flag) -> anything; a set cancel flag cancels the operation.
using DwgProgressCallback = int (*)(void* userData, int done, int total, int* cancel);

// Why the object loader passed a record of the object map over.
enum class DwgPassReason : uint8_t {
    NotBuilt,    // a type or class the library does not build (or skips by design)
    Damaged,     // the record could not be decoded; the object was dropped
    OutsideFile, // the map names an offset outside the file
    Repeated,    // the map names an offset it named before; the object is read once
};

// The entity mode of a passed-over record that is no entity, or whose place could not be read.
constexpr int16_t EntityModeUnread = -1;

struct DwgPassedRecord {
    int64_t fileOffset = 0;
    int16_t recordType = 0; // -1 when the record's type could not be read
    DwgPassReason reason = DwgPassReason::NotBuilt;
    uint64_t handle = 0; // the record's handle, 0 when not known
    // An entity's mode as its record gives it; with EntityModeOwnerGiven, the owner's handle.
    int16_t entityMode = EntityModeUnread;
    uint64_t owner = 0;
};

// The file the object loader reads its records from.
struct DwgRecordSource {
    std::FILE* stream = nullptr;
    int64_t fileSize = 0;
    DwgVersion version = DwgVersion::R13;
};

// Where the DXF HEADER writer takes today's Julian day and new GUID texts from; empty ones ask the
// system clock and random source. Tests fix both so that written files can be compared.
struct DxfHeaderSources {
    std::function<double()> julianDay;
    std::function<std::string()> newGuid;
};

// The DWG header's number of code page 932 (ANSI_932).
constexpr int16_t DwgCodePageShiftJis = 38;

// The image of the drawing's 662-byte header that a drawing sheet is taken from or given to.
constexpr size_t SheetHeaderSize = 662;

class CDwgDatabase : public DwgRecordLookup {
public:
    static constexpr int StoreStep = 1000;
    static constexpr int DrawingLayerCount = 128;
    // Where the drawing header keeps the linetype scale (the second plot scale).
    static constexpr size_t SheetLinetypeScaleOffset = 654;

    CDwgDatabase();
    ~CDwgDatabase() override;
    CDwgDatabase(const CDwgDatabase&) = delete;
    CDwgDatabase& operator=(const CDwgDatabase&) = delete;

    // Back to the constructed state, except for the real digits, the unit factor, the font
    // names, the text alignments, the file name and the folder, which keep their values.
    void Reset();

    // Takes the object, registers it by its type (controls, their records, the named-object
    // dictionary) and, when it has a handle, files it in the handle index. Returns the object,
    // or null for a null one.
    CDwgObject* AddObject(std::unique_ptr<CDwgObject> object);
    // Files an object of the store in the handle index once its handle is known (the DXF
    // readers add an object first and parse it then). An object without a handle is ignored.
    // Returns 1.
    int InsertSorted(CDwgObject* object);
    // Parses an object that is not in the store yet as one of this database's, so that its
    // look-ups reach the database; the object is left outside again. The result of its ReadDxf.
    int ParseDxfObject(CDwgObject& object, CDxfStream& stream);
    // Lets go of the first object in store order with that handle and hands it to the caller;
    // null when no object has it (an empty handle names none). The object is taken out of every
    // list and pointer of the database and its objects first.
    std::unique_ptr<CDwgObject> RemoveObject(const CDwgHandle& handle);

    int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
    CDwgObject* GetObjectAt(int slot) const;

    // By handle value (the reference code takes no part); null for an empty handle.
    CDwgObject* FindByHandle(const CDwgHandle& handle) const;
    // The non-graphical object of the handle, which a dictionary entry names: a file may give
    // the handle of such an object to a table record too. Else FindByHandle's answer.
    CDwgObject* FindEntryObject(const CDwgHandle& handle) const;
    CDwgObject* FirstOfType(TypeIterator& iterator) const;
    CDwgObject* NextOfType(TypeIterator& iterator) const;
    // The first record of a symbol table (or multiline style) whose name equals name upper-cased;
    // DwgTypeBlockHeaderByDxfName compares block records by their DXF name. Other types: null.
    CDwgObject* FindTableRecord(int type, std::string_view name) const;
    // While on, FindTableRecord answers from one hash map of names per table, built at its
    // first look-up after a record of the table came or went: for the time of a file's read,
    // when only a record's own parser names it (the parser of a table record that was just
    // read calls ForgetRecordNames). Switching off drops the maps.
    void IndexRecordNames(bool on);
    void ForgetRecordNames(int type);
    // The first block record whose child list or handle list holds that handle.
    CDwgObject* FindOwnerBlockRecord(const CDwgHandle& handle) const;
    // The object that the named-object dictionary lists under name (upper-cased comparison).
    CDwgObject* FindNamedObject(std::string_view name) const;
    // The object that an entry of that name (upper case) names anywhere in the dictionary tree
    // of the root dictionary (the first DICTIONARY without an owner), searched depth first;
    // "NAMEDOBJECT" is the root itself. Null when there is none, or no root.
    CDwgObject* FindNamedDictionaryObject(std::string_view name) const;
    // The search below one dictionary: each entry in order, its name upper-cased compared with
    // name (a hit gives what its handle names, null included), then the dictionary it names.
    // A dictionary is searched once, so one that lists itself or a cycle of them ends.
    CDwgObject* FindInDictionaryTree(const CDwgObject* dictionary, std::string_view name) const;
    CDwgObject* GetModelSpaceBlock() const;
    CDwgObject* GetPaperSpaceBlock() const;
    // Handles of the LTYPE "CONTINUOUS", the LAYER "0" and the STYLE "STANDARD"; empty when the
    // record does not exist.
    CDwgHandle GetContinuousLinetypeHandle() const;
    CDwgHandle GetLayerZeroHandle() const;
    CDwgHandle GetStandardStyleHandle() const;

    // The answer to the header store's question: type and name of the object with a handle.
    std::optional<DwgRecordInfo> FindRecord(const CDwgHandle& handle) const override;

    // A handle of code 0 holding the value: one byte below 256, else two, high byte first
    // (values above 65535 take as many bytes as they need).
    static CDwgHandle MakeHandle(uint64_t value);
    // The next handle of the HANDSEED header variable, which moves on by one; "HANDSEED ORG"
    // follows it. An empty handle when HANDSEED holds none or cannot grow any more.
    CDwgHandle NewHandle();

    void RebuildHandleIndex() const;
    // After a DWG load: every object, in file order, is taken into the child list of the owner
    // its owner reference names and into the owned list of the one its owner slot names.
    void LinkObjectsAfterDwgLoad();
    // After a load: the non-graphical objects whose owner the file does not hold (records of
    // classes the loader does not build own dictionaries and extended records) leave the
    // database with what they own; they are given back.
    std::vector<std::unique_ptr<CDwgObject>> DropOrphanedObjects();
    // Before a save: every reference to an object the database does not hold (reactors,
    // extension dictionaries, dictionary entries, ID buffers, layer indexes, sort tables,
    // groups) is dropped, so that nothing written names a handle the file lacks. No object
    // leaves the database.
    void DropDanglingReferences();
    // While a file is written: what hangs under an object the file leaves out (an extension
    // dictionary of a record the version has no form for, and the records in it) is marked as
    // written, so that no writer takes it and names an owner the file lacks.
    void MarkOwnedByLeftOut(const std::function<bool(const CDwgObject&)>& leftOut);
    // Whether an owner of the object, however far up, is one that leftOut names.
    bool IsOwnedByLeftOut(const CDwgObject& object,
                          const std::function<bool(const CDwgObject&)>& leftOut) const;

    // The progress tick of loads and saves: every (progressInterval + 1)th tick asks the
    // callback; 0, or -2 when the user cancelled.
    int Progress(int done, int total);

    // Whole DWG files of R13, R14 and R2000 (version 0, 1, 2 for the save). 0, -1 with the text
    // of the failing step in errorText (empty when the file could not be opened), or -2 when the
    // user cancelled through the progress callback (the database is then to be discarded). A
    // save leaves path as it was when it fails (SaveWithPictures). The load from fd reads the
    // file open there from its start (path is the name it is known by), the write writes into
    // it, its bitmaps into the caller's pictureFiles: neither opens the file again, and a failed
    // file is the caller's to delete.
    int LoadDwg(const std::string& path);
    int LoadDwg(int fd, const std::string& path);
    int SaveDwg(const std::string& path, int version);
    int WriteDwg(int fd, int version);

    // The object section: the map and every object it lists, then the linking of owners. A
    // record that cannot be decoded is dropped and counted in damagedRecordCount; only the map,
    // the seeks and the version fail the load (-1). -2 when the user cancelled.
    int loadDWGObject(std::FILE* stream);
    // The objects in the fixed order of the format's writers: controls, named-object dictionary,
    // model and paper space with their entities, other block records, table records by type,
    // what the named-object dictionary owns, then every object not written yet. 0 or -1.
    int SaveDWGObject(CDwgBitWriter& writer);
    // The object and, depth first, what it owns; an object reached twice is written once.
    int SaveDWGOwnedObject(CDwgBitWriter& writer, CDwgObject* object);
    // The object map of the handle index, from the file offsets SaveDWGObject recorded.
    int SaveDWGObjectMap(CDwgBitWriter& writer);
    // Every object's written mark back to 0; the number of objects.
    int ClearWrittenMarks();

    // The DWG file frame and its header-variables section. Readers take the file opened for
    // reading and position it themselves; writers append to the file of the open bit writer,
    // whose version they write. Each returns 0 or -1 (the loads and saves turn that into the
    // error texts of dwg_file_container.h).
    int loadDWGFileHedder(std::FILE* stream);
    int loadDWGClassSec(std::FILE* stream);
    int loadDWGImageData(std::FILE* stream);
    int loadDWGHedder(std::FILE* stream);
    int SaveDWGFileHedder(CDwgBitWriter& writer);
    int SaveDWGUnknown3(CDwgBitWriter& writer);
    int SaveDWGClasssec(CDwgBitWriter& writer);
    int SaveDWGUnknown2(CDwgBitWriter& writer);
    int SaveDWGUnknown1(CDwgBitWriter& writer);
    int SaveDWGSeconhed(CDwgBitWriter& writer);
    int SaveDWGImage(CDwgBitWriter& writer);
    int SaveDWGDwghedder(CDwgBitWriter& writer);
    // The linetype scale of the drawing header; 1.0 where it holds 0.0.
    double GetSheetLinetypeScale() const;

    // The HEADER section of a DXF file of the stream's version (0 R13, 1 R14, 2 R2000) from the
    // header store. 0, or -1 at the first group that could not be written, for any other
    // version, and for an R13 HANDSEED that is empty or cannot grow past the handles that the
    // R13 form of the LWPOLYLINEs takes.
    int WriteDxfHeaderSection(CDxfStream& stream) const;
    // The header fix-up after a DXF load or the export build: turns the store's DXF form (one
    // value a group, no tags) into the form the DWG and DXF header writers read. It appends its
    // values each time it runs. Always 0.
    int NormalizeHeaderVars();

    // Whole DXF files. LoadDxf reads R13 to 2007 files (ACADVER AC1012 to AC1021) section by
    // section, links the objects and puts the header store into its canonical form; SaveDxf
    // writes version 0 R13, 1 R14 or 2 R2000. 0, -1 with the failing section's text in
    // errorText (empty when the file could not be opened or its sections came out of order), or
    // -2 when the user cancelled. The load from fd and the write into it as LoadDwg's and
    // WriteDwg's.
    int LoadDxf(const std::string& path);
    int LoadDxf(int fd, const std::string& path);
    int SaveDxf(const std::string& path, int version);
    int WriteDxf(int fd, int version);
    // A save of the file at path and its IMAGE bitmaps as one: save writes the file into the
    // descriptor it is given, of a temporary sibling of path, with pictureFiles set. The file
    // takes path's name and the bitmaps theirs only once the file and every bitmap are written;
    // else -1, the file and the bitmaps' names as they were, and errorText naming the bitmaps
    // that could not be written.
    int SaveWithPictures(const std::string& path, const std::function<int(int written)>& save);

    // The section readers of a DXF load, each called with the group 2 of the section's name
    // current; 0 once the section's ENDSEC is consumed, -1 on a format error or the end of the
    // file inside the section, -2 when the user cancelled.
    int ReadDxfHeaderSection(CDxfStream& stream);
    int ReadDxfClassesSection(CDxfStream& stream);
    int ReadDxfTablesSection(CDxfStream& stream);
    int ReadDxfBlocksSection(CDxfStream& stream);
    int ReadDxfEntitiesSection(CDxfStream& stream);
    int ReadDxfObjectsSection(CDxfStream& stream);
    int ReadDxfThumbnailSection(CDxfStream& stream);
    // The object that the current group 0 names, of the class its name selects (the catch-all
    // for names the library does not know); null when the look-ahead of VERTEX, POLYLINE or
    // DIMENSION finds nothing to decide by. The stream is where it was.
    std::unique_ptr<CDwgObject> CreateDxfObject(CDxfStream& stream) const;
    // After a DXF load or the export build: owners, entity chains and the post-load hooks of
    // the objects with an extension dictionary. Always 0.
    int LinkObjects();

    // The section writers of a DXF save, in file order after the HEADER; 0 or -1.
    int WriteDxfClassesSection(CDxfStream& stream);
    int WriteDxfTablesSection(CDxfStream& stream);
    int WriteDxfBlocksSection(CDxfStream& stream);
    int WriteDxfEntitiesSection(CDxfStream& stream);
    int WriteDxfObjectsSection(CDxfStream& stream);
    // The object and, depth first, the writable entries of the dictionaries below it; an
    // object already written (writtenMark set) is neither written nor entered again.
    int WriteDxfObjectTree(CDxfStream& stream, CDwgObject* object);
    // Writes an object that is not in the store (one a writer makes for the time of its write)
    // as one of this database's, so that its look-ups reach the database; the object is left
    // outside again. The result of its WriteDxf.
    int WriteDxfObject(CDwgObject& object, CDxfStream& stream);
    // The DWG counterpart for a record a writer makes in a form of its own (the R13 VERTEX and
    // SEQEND records of an LWPOLYLINE): the object is written as one of this database's, and
    // the object map and the free-space section count its record. The result of its WriteDwg.
    int WriteDwgFormRecord(CDwgObject& object, CDwgBitWriter& writer);

    // The drawing pen of a DWG colour; ByLayer (256) takes the colour of the layer record.
    int ColourToPen(int colour, const CDwgHandle& layer) const;

    CDwgObject* GetBlockControl() const { return m_controls[0]; }
    CDwgObject* GetLayerControl() const { return m_controls[1]; }
    CDwgObject* GetStyleControl() const { return m_controls[2]; }
    CDwgObject* GetLinetypeControl() const { return m_controls[3]; }
    CDwgObject* GetViewControl() const { return m_controls[4]; }
    CDwgObject* GetUcsControl() const { return m_controls[5]; }
    CDwgObject* GetVPortControl() const { return m_controls[6]; }
    CDwgObject* GetAppIdControl() const { return m_controls[7]; }
    CDwgObject* GetDimStyleControl() const { return m_controls[8]; }
    CDwgObject* GetVpEntHdrControl() const { return m_controls[9]; }
    CDwgObject* GetRootDictionary() const { return m_rootDictionary; }
    // The *Model_Space block record made by the export build.
    CDwgObject* GetModelSpaceRecord() const { return m_modelSpaceRecord; }
    void SetModelSpaceRecord(CDwgObject* record) { m_modelSpaceRecord = record; }

    // Progress of loads and saves.
    DwgProgressCallback progressCallback = nullptr;
    void* progressUserData = nullptr;
    int32_t progressInterval = 1;

    // Exchange options and conversion tables. The export's text style fonts and the alignment codes
    // (0 to 8) of its texts without and with double-byte characters are the caller's to hand in.
    std::string bigFontName = "extfont.shx";
    std::string shxFontName = "txt.shx";
    int32_t textAlignH = 0;
    int32_t textAlignV = 0;
    std::string fileName;
    std::string folder;
    std::array<uint8_t, SheetHeaderSize> sheetHeader{};

    // The file as read.
    std::vector<uint8_t> previewHeader;
    std::vector<uint8_t> previewBmp;
    std::vector<uint8_t> previewWmf;
    std::string versionText;
    // The file header's code page; once the objects are read their texts are in code page 932.
    int16_t codePage = DwgCodePageShiftJis;
    int32_t imageSeeker = 0;
    std::array<int32_t, 6> locatorSeeker{};
    std::array<int32_t, 6> locatorSize{};
    CDwgHeaderVars headerVars;
    CDwgClassList classList;
    std::string errorText;
    // What a save could not do without failing (a bitmap file beside the drawing that could not
    // be written), for the caller to show after the save.
    std::vector<std::string> writeWarnings;
    // The records of the last DWG load that were passed over, in map order, and how many of them
    // were damaged records that the open has to report.
    std::vector<DwgPassedRecord> passedRecords;
    int32_t damagedRecordCount = 0;

    int16_t dxfsave5Mode = 0;
    int16_t dxfsave8Mode = 1;
    int16_t dxfsavemwMode = 0;
    int16_t dxfsave9Mode = 0;
    int16_t arcDivisions = 40;
    int16_t realDigits = 9;
    double unitFactor = 1.0;
    int16_t textConversion = 0;
    DxfHeaderSources dxfHeaderSources;

    // The font word of a face name: its position in fontNames from 1 (up to the twelfth name),
    // plus 0x20 for ";ITALIC" and 0x10 for ";BOLD" after the name; 0 for a name not listed
    // there. Only the part before the first ";" is looked up (convert/font_lookup.cpp).
    int FindFontIndex(std::string_view name) const;
    // The installed font files, taken from the font engine at the first look-up and kept for
    // the life of the database (convert/font_lookup.cpp).
    const FontFileCatalog& GetFontFileCatalog() const;

    // The font files of TrueType faces, taken from the font engine at the first look-up and kept
    // for the life of the database, with the answers given (convert/font_face_files.cpp).
    const FontFaceFiles& GetFontFaceFiles() const;

    // The export build (convert/default_objects.cpp). The objects every written drawing needs
    // before its first entity, with fixed handles; entities and further records follow from
    // handle 2A. Run once on a new database. Always 0.
    int CreateDefaultObjects();
    // The handle of a record the build makes: a value of 0 or more as it is (MakeHandle), -1 the
    // next one (NewHandle).
    CDwgHandle BuildHandle(int64_t handleValue);
    // Record makers: the new record, added and entered in its control when the control exists.
    CDwgLinetypeTableRecord* AddLinetype(std::string_view name, std::string_view description,
                                         int64_t handleValue);
    CDwgVPortTableRecord* AddVPort(std::string_view name);
    CDwgTextStyleTableRecord* AddTextStyle(std::string_view name, int64_t handleValue);
    CDwgAppIdTableRecord* AddAppId(std::string_view name, int64_t handleValue);
    CDwgDimStyleTableRecord* AddDimStyle(std::string_view name, int64_t handleValue);
    // A dictionary owned by parent (none for the named-object dictionary); its entries are the
    // caller's to fill.
    CDwgDictionary* AddDictionary(CDwgDictionary* parent, int64_t handleValue);
    // Enters the image definition under the name in the named-object dictionary's image
    // dictionary, which owns it; the image dictionary is made with the first definition (the
    // named-object dictionary too, where the database has none).
    void FileImageDefinition(CDwgImageDef& definition, std::string_view name);

    // The LAYER record of drawing layer 0 to 127, made at the first call and named at every
    // call: by its number with dxfsave5Mode, else "0" for layer 0 (the drawing's name kept as
    // its second name), the name, or the number plus one for an empty name. A name that another
    // layer record has already (any letter case) gets "_" and the number plus one appended.
    // Null for a layer outside 0 to 127 (convert/built_layers.cpp).
    CDwgLayerTableRecord* AddLayerForDrawingLayer(int32_t drawingLayer, std::string_view name,
                                                  int64_t handleValue);
    // Extents, limits and the fixed header variables of a built database, and the view of the
    // *Active viewport over the extents. Always 0.
    int SetExtentsFromDrawing(double minX, double minY, double maxX, double maxY);
    // The model-space and paper-space limits (LIMMIN/LIMMAX, PLIMMIN/PLIMMAX): the sheet, which
    // readers size their page from, where the extents may reach beyond it.
    void SetSheetLimits(double minX, double minY, double maxX, double maxY);
    // The placeholder that the layers of a built database name as their plot style.
    CDwgHandle plotStyleHandle;

    // The drawing-to-database build (convert/drawing_build.cpp). One element becomes its DWG
    // objects: lines and arcs that touch are chained into light-weight polylines (noChaining 1
    // adds every line at once), texts become MTEXT with mtextFlag, else TEXT. A null element
    // adds the chain still held back; it must come before FinishBuild. The record is scaled by
    // scaleFactor in place: callers pass a copy. Always 0.
    int32_t AddDrawingElement(model::ElementRecord* element, int16_t noChaining, int16_t mtextFlag);
    // Links owners and entity chains, then completes the header variables; 0, or -1 when either
    // step fails.
    int32_t FinishBuild();
    // The LAYER record of a drawing layer with a name, else that of layer 0, else null.
    CDwgLayerTableRecord* LayerForDrawingLayer(int32_t drawingLayer) const;
    // The DWG colour number of a pen: the pen itself, or the standard colour table with
    // dxfsave5Mode.
    int16_t ColourOfPen(int pen) const;
    // Records made on demand and shared by every later element with the same values
    // (convert/element_records.cpp). Line type 0 gives CONTINUOUS; 1 to 7 a "LTYPE%d" record with
    // the dashes of the export pattern table scaled to the pitch.
    CDwgLinetypeTableRecord* LinetypeForLineType(uint32_t lineType, double pitch);
    // A "KANJI%d" STYLE record for the sizes, slant, writing direction and font of a text.
    CDwgTextStyleTableRecord* TextStyleForText(std::string_view text, int32_t direction,
                                               double width, double height, double spacing,
                                               double slant, uint16_t fontWord,
                                               std::string_view faceName);
    // The build's scale of coordinates and lengths, and the exported file's name without its
    // folder (the IMAGE bitmaps are named after it).
    double scaleFactor = 1.0;
    std::string outputName;
    // The folder the IMAGE bitmaps of the build go to (UTF-8), whose files their names keep
    // clear of; empty: the names are not checked.
    std::string pictureFolder;
    // Where the IMAGE bitmaps of a save wait until the written file is in place: the caller's
    // for WriteDwg and WriteDxf, which leave placing the file to the caller; SaveDwg's and
    // SaveDxf's own (SaveWithPictures).
    platform::CompanionFiles* pictureFiles = nullptr;
    DwgBuildState build;

    // The entity enumeration that turns the drawable entities (paper or model space, no BLOCK or
    // ENDBLK) into drawing elements, one conversion step at a time: a conversion code of the
    // object's conversion, or -1 at the end of the store (conversion_services.cpp).
    int FirstEntityToDrawing(model::ElementRecord* target);
    int NextEntityToDrawing(model::ElementRecord* target);
    // The sum of the positive codes of a whole enumeration that produces nothing.
    int CountDrawableEntities();
    // The entity and block records the store holds: every block record and the entities of its
    // child list. A load gives the count to the block walks' allowance.
    uint64_t CountHeldRecords() const;
    // The same sum, each object of a kind without a conversion handed to leftOut as the walk
    // passes it. keepForPlacement: the entities keep what they built to count for the placing
    // enumeration that follows with the settings unchanged, so that it is built once.
    int CountDrawableEntities(const std::function<void(const CDwgObject&)>& leftOut,
                              bool keepForPlacement);

    // layerNames and layerRecords from the LAYER_CONTROL's entries, up to 128. Always 0.
    int BuildLayerTable();
    // The position 0..127 of the handle among the LAYER_CONTROL's entries; 0 when it is not one.
    int LayerIndexOfHandle(const CDwgHandle& handle) const;
    // The name of the LAYER record with that handle; "" for any other object or none.
    std::string GetLayerName(const CDwgHandle& handle) const;
    // LTSCALE, 1.0 when the header holds none.
    double GetLtScale() const;
    // The LAYER record of drawing layer i, else that of drawing layer 0, else null.
    CDwgObject* LayerRecordForIndex(int drawingLayer) const;

    // fontNames from the STYLE records' TrueType faces and the MTEXT formatting. Always 0.
    int BuildFontList();
    int CopyFontList(std::vector<std::string>& names) const;
    void AddFontName(std::string_view name);

    // The drawing extents from EXTMIN/EXTMAX, else LIMMIN/LIMMAX; an A3 sheet in hundredths when
    // the header gives nothing usable.
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) const;
    // The lower corner of the limits (LIMMIN); (0, 0) when the header gives none.
    void GetLimitsCorner(double& minX, double& minY) const;
    // Paper type, code and size of sheetHeader by type (-1: the smallest landscape preset that
    // holds width x height); a positive width or height then replaces the preset's.
    void SetPaperFormat(int type, double width, double height);
    // Plot scales and unit (1000 "m", 25.4 "inch", else "mm").
    void SetPlotUnits(double scale1, double scale2, double factor);
    // The extents and paper step that ends a load; plusOne adds 1 to both paper sides.
    void SetSheetFromExtents(bool plusOne);

    // A null callback switches progress off. Always 0.
    int SetProgressCallback(void* userData, DwgProgressCallback callback);
    int SetProgressInterval(int interval);

    // The LAYER records of the drawing's layers take names that DXF R13 and R14 accept; a name in
    // which a character was replaced gets "_" and the drawing layer's number appended.
    void SanitizeLayerNames(int16_t flags);

    // The dash proportions that the export build gives its LTYPE records (slots past the span
    // keep their values).
    void SetExportDashPatterns(std::span<const double> patterns);

    // Formats the library does not read or write: nothing is read or written and the answer is
    // -1, so that no caller takes an empty result for a converted file.
    int ReadJwwFile(const std::string& path);
    int ReadSfcFile(const std::string& path);
    int ReadP21File(const std::string& path);
    int ReadAiFile(const std::string& path);
    int WriteJwwFile(const std::string& path);
    int WriteSfcFile(const std::string& path);
    int WriteP21File(const std::string& path);
    int WriteAiFile(const std::string& path);
    // One page of a PDF file through the lent page reader; -1 when none was lent.
    int ImportPdfFile(model::DrawingDocument* document, const std::string& path);
    PdfPageReader* pdfPageReader = nullptr;

    // Drawing-side tables: names and LAYER records by drawing layer, font names.
    std::vector<std::string> layerNames;
    std::vector<std::string> fontNames;
    std::array<CDwgObject*, DrawingLayerCount> layerRecords{};
    CDwgConvertContext convertContext;
    int32_t enumPosition = 0;

private:
    int RefuseWrite(const std::string& path);
    int LoadDwgSections(std::FILE* stream);
    int LoadDwgBytes(std::optional<std::vector<uint8_t>> bytes, const std::string& path);
    int LoadDxfStream(CDxfStream& stream, const std::string& path);
    int ReadDxfSections(CDxfStream& stream);
    void CountListedEntries();
    void GiveOwnersToHeldObjects();
    void FileUnlistedImageDefinitions();
    void GiveOwner(CDwgObject* object, const CDwgObject& holder);
    int ReportDxfProgress(const CDxfStream& stream);
    int NextDxfRecordStart(CDxfStream& stream);
    int WriteDxfSections(CDxfStream& stream);
    int WriteDxfTable(CDxfStream& stream, CDwgObject* control);
    void RunPostLoadHooks();
    int SaveDwgSections(CDwgBitWriter& writer);
    int LoadObjectRecord(const DwgRecordSource& source, CDwgBitReader& reader, int64_t offset,
                         uint64_t handle);
    void PassOver(const DwgPassedRecord& passed);
    int WriteObject(CDwgBitWriter& writer, CDwgObject* object);
    int WriteBlockRecord(CDwgBitWriter& writer, CDwgObject* record);
    int WriteOwnedTree(CDwgBitWriter& writer, CDwgObject* object);
    int WriteHeaderField(CDwgBitWriter& writer, const DwgHeaderField& field, int16_t& lastShort);
    void ResetSheetHeader();
    void ResetOptions();
    void DeleteAllObjects();
    void EnsureHandleIndex() const;
    void FileInHandleIndex(CDwgObject* object) const;
    bool IsFiledInPlace(const CDwgObject* object) const;
    // Files an object in the late index, merging that into the main one when it grew too long.
    void FileLate(CDwgObject* object) const;
    void Register(CDwgObject* object);
    // Files a record of a named type in m_namedRecords.
    void FileNamedRecord(CDwgObject* object);
    // Takes the objects out of the store and out of every list and pointer that refers to them,
    // and hands them back; the index is rebuilt.
    std::vector<std::unique_ptr<CDwgObject>>
    ReleaseObjects(const std::vector<const CDwgObject*>& objects);
    void Forget(const CDwgObject* object);
    CDwgHandle CachedRecordHandle(int type, std::string_view name, int& cachedSlot) const;
    CDwgObject* FindIndexedRecord(int type, std::string_view name) const;

    friend class CDwgObject;

    std::vector<std::unique_ptr<CDwgObject>> m_objects;
    // The records that FindTableRecord compares by name, by type, in store order.
    std::unordered_map<int16_t, std::vector<CDwgObject*>> m_namedRecords;
    // The first record of each upper-cased name, by look-up type, while IndexRecordNames is on;
    // a table without its map has it built at the next look-up.
    bool m_indexingNames = false;
    mutable std::unordered_map<int, std::unordered_map<std::string, CDwgObject*>> m_recordNames;
    // The objects with a handle, sorted by it: the main index, and the few filed since that
    // would have moved too much of it.
    mutable std::vector<CDwgObject*> m_handleIndex;
    mutable std::vector<CDwgObject*> m_lateIndex;
    mutable bool m_indexValid = false;
    // Answers of FindByHandle by a hash of the handle, only for handles that one object alone
    // holds: the conversion asks for the same layers, linetypes and blocks entity after entity.
    // A slot is cleared when an object of its handle is filed, all when the index is remade.
    static constexpr size_t HandleCacheSlots = 256;
    mutable std::array<CDwgObject*, HandleCacheSlots> m_handleCache{};
    // BLOCK, LAYER, STYLE, LTYPE, VIEW, UCS, VPORT, APPID, DIMSTYLE, VP_ENT_HDR controls.
    std::array<CDwgObject*, 10> m_controls{};
    CDwgObject* m_modelSpaceRecord = nullptr;
    CDwgObject* m_rootDictionary = nullptr;
    // Store slots of the last hits of the three default-record look-ups.
    mutable int m_continuousSlot = 0;
    mutable int m_layerZeroSlot = 0;
    mutable int m_standardSlot = 0;
    int32_t m_progressTicks = 0;
    // The records of the DWG save under way that no object of the store stands for, each with
    // its handle and file offset (WriteDwgFormRecord).
    struct FormRecord {
        CDwgHandle handle;
        int offset = 0;
    };
    std::vector<FormRecord> m_formRecords;
    mutable std::shared_ptr<const FontFileCatalog> m_fontFileCatalog;
    mutable std::shared_ptr<const FontFaceFiles> m_fontFaceFiles;
};

} // namespace dwg
