// The object section: the map read with every record it lists, the records the loader passes
// over, and the objects and the map written in the format's order.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dwgfile/bit_reader.h"
#include "exchange/dwg/dwgfile/dwg_crc.h"
#include "exchange/dwg/dwgfile/dwg_file_container.h"
#include "exchange/dwg/objects/object_type_table.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "tests/exchange/dwg/database/fake_objects.h"
#include "tests/exchange/dwg/dwgfile/bit_stream_test_support.h"
#include "tests/exchange/dwg/dwgfile/dwg_file_test_support.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::DwgPassReason;
using dwg::DwgVersion;

namespace {

// Both values are absolute. AppendMapSection turns a list of these into deltas, and MapEntries
// sums deltas back into them, so a test can state handles and offsets without thinking of the
// encoding.
struct Entry {
    uint64_t handle;
    int64_t offset;
};

// Builds the record data of a line from (1, 3, 0) to (2, 4, 0) in the layout of the given version.
// The type can be overridden, which gives a complete record under a number the loader has no
// builder for, so being passed over then depends on the number and not on broken data.
std::vector<uint8_t> LineData(uint64_t handle, DwgVersion version, int type = dwg::DwgTypeLine) {
    return dwg_test::EntityData(type, handle, version, [version](CDwgBitWriter& w) {
        if (version == DwgVersion::R2000) {
            // In the R2000 layout this bit says both z values are zero, so no z follows. Each end
            // coordinate is then coded against its start coordinate, x before y: 2 with default 1,
            // then 4 with default 3.
            w.WriteBit(1);
            w.WriteRawDouble(static_cast<double>(1));
            w.WriteBitDoubleDefault(2.0, 1.0);
            w.WriteRawDouble(3.0);
            w.WriteBitDoubleDefault(4.0, 3.0);
        } else {
            // The older layout writes both points in full, start x, y, z and then end x, y, z.
            for (double v : {1.0, 3.0, 0.0, 2.0, 4.0, 0.0}) {
                w.WriteBitDouble(v);
            }
        }
        w.WriteBitThickness(0.0);
        w.WriteBitExtrusion(0, 0, 1);
    });
}

// One map section of the entries, each delta written in the form the format's writer uses.
void AppendMapSection(std::vector<uint8_t>& bytes, const std::vector<Entry>& entries) {
    CDwgBitWriter writer;
    // Holds the place of the two size bytes, which are filled in once the entries are written and
    // the length is known.
    writer.WriteRawShortBE(0);
    // The running values belong to one call, so the first entry of a section is coded as a delta
    // from zero and not from the last entry of the section before.
    uint64_t handle = 0;
    int64_t offset = 0;
    for (const Entry& entry : entries) {
        // The subtraction is unsigned and wraps when the handles go down; the cast to int64_t then
        // gives the true negative delta. From 0x90 to 0x2A it yields -0x66.
        const uint64_t delta = entry.handle - handle;
        // A rising handle takes the unsigned form. A falling or repeated one needs the form that
        // carries a sign. Offsets take the signed form in either case, because records need not
        // lie in the file in map order.
        if (entry.handle > handle) {
            writer.WriteModularChar(static_cast<int64_t>(delta));
        } else {
            writer.WriteSignedModularChar(static_cast<int64_t>(delta));
        }
        writer.WriteSignedModularChar(entry.offset - offset);
        handle = entry.handle;
        offset = entry.offset;
    }
    // Taken before the CRC is appended, so the size counts its own two bytes and the entries but
    // not the CRC. A section without entries therefore has size 2.
    const auto size = static_cast<uint16_t>(writer.GetLength());
    std::vector<uint8_t> section(writer.GetBytes().begin(), writer.GetBytes().end());
    section[0] = static_cast<uint8_t>(size >> 8);
    section[1] = static_cast<uint8_t>(size);
    // The CRC covers the size bytes as well, so it has to be computed after they are patched in.
    // Like the size, it is stored high byte first.
    const uint16_t crc = dwg::DwgCrc16(dwg::DwgCrcSeedSection, section);
    section.push_back(static_cast<uint8_t>(crc >> 8));
    section.push_back(static_cast<uint8_t>(crc));
    bytes.insert(bytes.end(), section.begin(), section.end());
}

// A file of records with a map after them.
struct ObjectFile {
    // The 32 leading bytes keep the first record away from offset 0, so a loaded object can be
    // checked for a file offset greater than zero.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(32, 0);
    int64_t mapOffset = 0;

    // Appends one record and returns the offset where it starts, which is what the map entry for
    // it must hold. A stated size lets a case give the record a size that differs from its data.
    int64_t Place(const std::vector<uint8_t>& data, int statedSize = -1) {
        const auto offset = static_cast<int64_t>(bytes.size());
        const auto record = dwg_test::ObjectRecord(data, statedSize);
        bytes.insert(bytes.end(), record.begin(), record.end());
        return offset;
    }
    // Call this after the last Place, since the map starts at the current end of the bytes and the
    // entries need the offsets that Place returned.
    void WriteMap(const std::vector<std::vector<Entry>>& sections) {
        mapOffset = static_cast<int64_t>(bytes.size());
        for (const auto& section : sections) {
            AppendMapSection(bytes, section);
        }
        // The closing section: size 2, meaning no entries, followed by two bytes in the place of
        // the CRC. A reader stops at this size.
        bytes.insert(bytes.end(), {0x00, 0x02, 0x01, 0xD0});
    }
};

// Runs the loader on a file held in memory. The version text and the map's locator are set by hand
// here, standing in for what reading the file header would supply, and must be in place before
// loadDWGObject runs.
int LoadObjects(CDwgDatabase& database, const ObjectFile& file, DwgVersion version) {
    database.versionText = std::string(dwg::DwgVersionText(version));
    database.locatorSeeker[dwg::DwgLocatorObjectMap] = static_cast<int32_t>(file.mapOffset);
    const dwg_test::BytesFile stream(file.bytes);
    return database.loadDWGObject(stream.Get());
}

// Returns the handles in database order, so comparing with an expected list checks the order of
// loading as well as the set.
std::vector<uint64_t> LoadedHandles(const CDwgDatabase& database) {
    std::vector<uint64_t> handles;
    for (int i = 0; i < database.GetObjectCount(); ++i) {
        handles.push_back(database.GetObjectAt(i)->ownHandle.ToUInt64());
    }
    return handles;
}

// Reduces the passed records to pairs of type and reason, which can be compared with a plain list.
// A record whose type could not be read appears with type -1.
std::vector<std::pair<int, DwgPassReason>> Passed(const CDwgDatabase& database) {
    std::vector<std::pair<int, DwgPassReason>> passed;
    for (const auto& record : database.passedRecords) {
        passed.emplace_back(record.recordType, record.reason);
    }
    return passed;
}

// One row of the map test. The build function fills the file and may also prepare the database,
// for instance with classes, before the load; the remaining fields state the return value, the
// handles loaded in order, and the records passed over in order.
struct MapCase {
    const char* name;
    DwgVersion version;
    std::function<void(ObjectFile&, CDwgDatabase&)> build;
    int result;
    std::vector<uint64_t> loaded;
    std::vector<std::pair<int, DwgPassReason>> passed;
};

const std::vector<MapCase>& MapCases() {
    constexpr auto R14 = DwgVersion::R14;
    constexpr auto R2000 = DwgVersion::R2000;
    static const std::vector<MapCase> cases = {
        {"FirstSectionOfSizeTwo", R2000, [](ObjectFile& f, CDwgDatabase&) { f.WriteMap({}); }, 0,
         {}, {}},
        {"SecondSectionStartsFromZero", R14,
         [](ObjectFile& f, CDwgDatabase&) {
             // The second section codes 0x2B and its offset from zero. A loader that carried its
             // sums over would arrive at handle 0x2A + 0x2B = 0x55 and at offset a + b, where no
             // record starts.
             const int64_t a = f.Place(LineData(0x2A, R14));
             const int64_t b = f.Place(LineData(0x2B, R14));
             f.WriteMap({{{0x2A, a}}, {{0x2B, b}}});
         },
         0, {0x2A, 0x2B}, {}},
        {"UnbuiltTypePassedOver", R2000,
         [](ObjectFile& f, CDwgDatabase&) {
             const int64_t a = f.Place(LineData(0x2A, R2000, 43));
             const int64_t b = f.Place(LineData(0x2B, R2000));
             f.WriteMap({{{0x2A, a}, {0x2B, b}}});
         },
         0, {0x2B}, {{43, DwgPassReason::NotBuilt}}},
        {"Type78PassedOverInR14", R14,
         [](ObjectFile& f, CDwgDatabase&) {
             const int64_t a = f.Place(LineData(0x2A, R14, 78));
             const int64_t b = f.Place(LineData(0x2B, R14));
             f.WriteMap({{{0x2A, a}, {0x2B, b}}});
         },
         0, {0x2B}, {{78, DwgPassReason::NotBuilt}}},
        {"ClassNumbersWithAndWithoutRecord", R2000,
         [](ObjectFile& f, CDwgDatabase& d) {
             // A class that the type table does not know.
             d.classList.AddClass(500, 0, "ObjectDBX Classes", "AcDbWipeoutVariables",
                                  "WIPEOUTVARIABLES", 0, 0x1F3);
             // Type 500 has an entry in the class list and 530 has none, yet both are passed over
             // for the same reason, and the line listed after them still loads.
             const int64_t a = f.Place(LineData(0x2A, R2000, 500));
             const int64_t b = f.Place(LineData(0x2B, R2000, 530));
             const int64_t c = f.Place(LineData(0x2C, R2000));
             f.WriteMap({{{0x2A, a}, {0x2B, b}, {0x2C, c}}});
         },
         0, {0x2C}, {{500, DwgPassReason::NotBuilt}, {530, DwgPassReason::NotBuilt}}},
        {"NegativeDeltasInSignedForm", R14,
         [](ObjectFile& f, CDwgDatabase&) {
             const int64_t a = f.Place(LineData(0x2A, R14));
             const int64_t b = f.Place(LineData(0x90, R14));
             // The map lists the later record first, so the second entry has a negative handle
             // delta and a negative offset delta. The expected order 0x90, 0x2A shows that objects
             // follow the map and not their place in the file.
             f.WriteMap({{{0x90, b}, {0x2A, a}}});
         },
         0, {0x90, 0x2A}, {}},
        {"OffsetOutsideTheFile", R14,
         [](ObjectFile& f, CDwgDatabase&) {
             const int64_t a = f.Place(LineData(0x2A, R14));
             // The first offset, 1048576, lies far past the end of this small file. The next entry
             // is a delta from it, so the loader has to add the bad offset to its running sum even
             // though it passes that entry over; otherwise 0x2A would not be found.
             f.WriteMap({{{0x29, 1 << 20}, {0x2A, a}}});
         },
         0, {0x2A}, {{-1, DwgPassReason::OutsideFile}}},
        // The record states a size that ends inside its fields: its decoder stops there instead
        // of reading on into the next record, and only this object is lost.
        {"DamagedRecordDroppedAlone", R2000,
         [](ObjectFile& f, CDwgDatabase&) {
             const int64_t a = f.Place(LineData(0x2A, R2000), 12);
             const int64_t b = f.Place(LineData(0x2B, R2000));
             f.WriteMap({{{0x2A, a}, {0x2B, b}}});
         },
         0, {0x2B}, {{dwg::DwgTypeLine, DwgPassReason::Damaged}}},
        {"MapCutShort", R14,
         [](ObjectFile& f, CDwgDatabase&) {
             const int64_t a = f.Place(LineData(0x2A, R14));
             f.WriteMap({{{0x2A, a}, {0x2B, a}}});
             // Cuts the four bytes of the closing section, the two CRC bytes and the last byte of
             // the second entry. The first entry and its record are still whole, but the load
             // returns -1 with no object built: a broken map fails as a unit, unlike a broken
             // record.
             f.bytes.resize(f.bytes.size() - 7);
         },
         -1, {}, {}},
    };
    return cases;
}

class ObjectMapLoad : public ::testing::TestWithParam<MapCase> {};

TEST_P(ObjectMapLoad, LoadsTheListedRecordsAndPassesTheOthersOver) {
    const MapCase& c = GetParam();
    ObjectFile file;
    CDwgDatabase database;
    c.build(file, database);
    EXPECT_EQ(LoadObjects(database, file, c.version), c.result);
    EXPECT_EQ(LoadedHandles(database), c.loaded);
    EXPECT_EQ(Passed(database), c.passed);
    // Only the Damaged reason raises the counter. Records that are not built or lie outside the
    // file must leave it at zero.
    const int damaged = static_cast<int>(
        std::count_if(c.passed.begin(), c.passed.end(),
                      [](const auto& p) { return p.second == DwgPassReason::Damaged; }));
    EXPECT_EQ(database.damagedRecordCount, damaged);
    // The records expected to load are lines made by LineData, so one set of checks serves every
    // case.
    for (int i = 0; i < database.GetObjectCount(); ++i) {
        const auto* line = dynamic_cast<const dwg::CDwgLine*>(database.GetObjectAt(i));
        ASSERT_NE(line, nullptr);
        // The end's y is 4 in both layouts. In R2000 it is the last coordinate and is coded
        // against the start's y, so a decoder that lost its place earlier would not arrive at it.
        EXPECT_EQ(line->end.y, 4.0);
        EXPECT_GT(line->fileOffset, 0);
        EXPECT_GT(line->recordSize, 0);
        EXPECT_EQ(line->GetDatabase(), &database);
    }
}

// The case name becomes part of the test name, so it must be unique and use characters that
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Cases, ObjectMapLoad, ::testing::ValuesIn(MapCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Number 500 resolves through its class entry, while 530 has no entry and gives null. Fixed
// numbers need no class: 77 is found in both versions, and 78 is not found in R14, which is why
// the map case with type 78 passes its record over.
TEST(ObjectMapLoad, TheBuilderTablesFollowTheVersionAndTheClassList) {
    dwg::CDwgClassList classes;
    classes.AddClass(500, 0, "", "", "ACDBDICTIONARYWDFLT", 0, 0x1F3);
    const auto* byClass = dwg::FindDwgRecordType(500, DwgVersion::R2000, classes);
    ASSERT_NE(byClass, nullptr);
    EXPECT_EQ(byClass->className, "CDwgDictionaryWithDefault");
    EXPECT_EQ(dwg::FindDwgRecordType(530, DwgVersion::R2000, classes), nullptr);
    ASSERT_NE(dwg::FindDwgRecordType(77, DwgVersion::R2000, classes), nullptr);
    EXPECT_EQ(dwg::FindDwgRecordType(77, DwgVersion::R2000, classes)->type, 77);
    EXPECT_EQ(dwg::FindDwgRecordType(78, DwgVersion::R14, classes), nullptr);
    // LWPOLYLINE under its fixed number is read in every version.
    ASSERT_NE(dwg::FindDwgRecordType(77, DwgVersion::R14, classes), nullptr);
    EXPECT_EQ(dwg::FindDwgRecordType(77, DwgVersion::R14, classes)->type, 77);
}

TEST(ObjectMapLoad, AnUnknownVersionFails) {
    ObjectFile file;
    file.WriteMap({});
    CDwgDatabase database;
    // Set directly, because LoadObjects can only produce texts that belong to a DwgVersion value.
    database.versionText = "AC1018";
    const dwg_test::BytesFile stream(file.bytes);
    EXPECT_EQ(database.loadDWGObject(stream.Get()), -1);
}

// Collects the done and total values of each progress call. The cancel flag is the answer
// RecordProgress gives back, so one log serves both the plain and the cancelled load.
struct ProgressLog {
    std::vector<std::pair<int, int>> calls;
    bool cancel = false;
};

// The user pointer must be a ProgressLog that outlives the load. Cancelling goes through the out
// parameter; the return value is 1 in both cases.
int RecordProgress(void* user, int done, int total, int* cancel) {
    auto* log = static_cast<ProgressLog*>(user);
    log->calls.emplace_back(done, total);
    *cancel = log->cancel ? 1 : 0;
    return 1;
}

// Three R14 lines stored one after the other and listed in a single map section, which gives the
// progress tests a known count of three entries.
ObjectFile ThreeLines() {
    ObjectFile file;
    std::vector<Entry> entries;
    for (uint64_t handle : {0x2A, 0x2B, 0x2C}) {
        entries.push_back({handle, file.Place(LineData(handle, DwgVersion::R14))});
    }
    file.WriteMap({entries});
    return file;
}

TEST(ObjectMapLoad, EveryEntryTicksTowardsTwiceTheEntryCount) {
    ProgressLog log;
    CDwgDatabase database;
    database.progressCallback = RecordProgress;
    database.progressUserData = &log;
    database.progressInterval = -1;
    EXPECT_EQ(LoadObjects(database, ThreeLines(), DwgVersion::R14), 0);
    // Three entries make a total of 6. The calls report 0, 1 and 2 done, so the load itself covers
    // only the first half of the range.
    EXPECT_EQ(log.calls, (std::vector<std::pair<int, int>>{{0, 6}, {1, 6}, {2, 6}}));
}

TEST(ObjectMapLoad, ACancelOnTheFirstTickBuildsNothing) {
    ProgressLog log;
    log.cancel = true;
    CDwgDatabase database;
    database.progressCallback = RecordProgress;
    database.progressUserData = &log;
    database.progressInterval = -1;
    // A cancel returns -2, which lets a caller tell it from the -1 of a failed load. The single
    // logged call shows that the loader stops at the tick and does not go on to the next entry.
    EXPECT_EQ(LoadObjects(database, ThreeLines(), DwgVersion::R14), -2);
    EXPECT_EQ(database.GetObjectCount(), 0);
    EXPECT_EQ(log.calls.size(), 1u);
}

// An object that writes its handle as four bytes, so the file shows the order of the writes.
class RecordingObject : public dwg_test::FakeObject {
public:
    using FakeObject::FakeObject;
    // Has three outcomes: a silent object returns 0 with no bytes, a failing one returns -1, and
    // otherwise the four bytes of the handle are written and the result of Flush is passed on.
    // Success without bytes is the case the object map has to recognise.
    int WriteDwg(CDwgBitWriter& writer) override {
        writer.Reset();
        if (silent) {
            return 0;
        }
        if (fails || writer.WriteRawLong(static_cast<int32_t>(ownHandle.ToUInt64())) != 0) {
            return -1;
        }
        return writer.Flush();
    }
    // Makes the encoder return -1 before it writes its handle.
    bool fails = false;
    // Writes nothing, as an encoder of a type the version lacks.
    bool silent = false;
};

// The database takes ownership, and the returned pointer stays usable only as long as the database
// keeps the object. An owner of 0 means that no owner handle is set.
RecordingObject* AddRecording(CDwgDatabase& database, int type, uint64_t handle,
                              uint64_t owner = 0) {
    auto object = std::make_unique<RecordingObject>(type, handle);
    if (owner != 0) {
        object->owner = dwg_test::Handle(owner);
    }
    return static_cast<RecordingObject*>(database.AddObject(std::move(object)));
}

// Splits the bytes into little-endian groups of four, one for each RecordingObject. The input must
// start at the first record, so callers cut off any lead bytes; a remainder shorter than four
// bytes is ignored.
std::vector<uint32_t> WrittenHandles(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> handles;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        handles.push_back(platform::LoadLe32(bytes.data() + at));
    }
    return handles;
}

// A drawing with every kind of object the fixed order knows.
struct OrderedDrawing {
    CDwgDatabase database;
    RecordingObject* ownedLeaf = nullptr;
    RecordingObject* ownedDictionary = nullptr;

    // Objects are added in an order that differs from the order they are written in. The block
    // with handle 0x40 is added first but comes ninth in the file, so a writer that merely walked
    // the database would fail the test.
    OrderedDrawing() {
        auto& d = database;
        auto* otherRecord = AddRecording(d, dwg::DwgTypeBlockHeader, 0x40);
        // Handles 0x41 and 0x42 name objects that are not in the database, as does 0x31 in the
        // paper space block. The writer must step over such handles without failing.
        otherRecord->AddHandle(0x41);
        otherRecord->AddHandle(0x42);
        otherRecord->AddChildEntity(AddRecording(d, dwg::DwgTypeLine, 0x43));
        // Linetype, layer and style are added as 0x11, 0x10, 0x12 but expected as 0x10, 0x12,
        // 0x11. That is neither the order of adding nor the order of handles, so the types must
        // decide it.
        AddRecording(d, dwg::DwgTypeLinetype, 0x11);
        AddRecording(d, dwg::DwgTypeLayer, 0x10);
        AddRecording(d, dwg::DwgTypeStyle, 0x12);
        auto* blockControl = AddRecording(d, dwg::DwgTypeBlockControl, 0x01);
        // These handles tell the two layout blocks from the ordinary block 0x40, though all three
        // have the same type. The layout blocks are written first.
        blockControl->modelSpaceBlock = dwg_test::Handle(0x20);
        blockControl->paperSpaceBlock = dwg_test::Handle(0x30);
        AddRecording(d, dwg::DwgTypeLayerControl, 0x02);
        auto* root = AddRecording(d, dwg::DwgTypeDictionary, 0x03);
        auto* modelSpace = AddRecording(d, dwg::DwgTypeBlockHeader, 0x20);
        modelSpace->AddHandle(0x21);
        modelSpace->AddHandle(0x23);
        modelSpace->AddChildEntity(AddRecording(d, dwg::DwgTypeBlock, 0x21));
        modelSpace->AddChildEntity(AddRecording(d, dwg::DwgTypeLine, 0x22));
        modelSpace->AddChildEntity(AddRecording(d, dwg::DwgTypeEndBlk, 0x23));
        auto* paperSpace = AddRecording(d, dwg::DwgTypeBlockHeader, 0x30);
        paperSpace->AddHandle(0x31);
        // Belongs to no block's child list and no dictionary, so it is written only if the writer
        // also picks up objects that nothing else led to. It comes last.
        AddRecording(d, dwg::DwgTypeLine, 0x60);
        // The named-object dictionary owns a dictionary that owns a leaf that owns the
        // dictionary again: a cycle that outside data can make.
        ownedDictionary = AddRecording(d, dwg::DwgTypeDictionary, 0x50, 0x03);
        ownedLeaf = AddRecording(d, dwg::DwgTypeDictionary, 0x51, 0x50);
        root->AddOwnedObject(ownedDictionary);
        ownedDictionary->AddOwnedObject(ownedLeaf);
        ownedLeaf->AddOwnedObject(ownedDictionary);
    }
};

TEST(SaveDwgObject, WritesInTheFixedOrderAndEachObjectOnce) {
    OrderedDrawing drawing;
    const auto bytes = dwg_test::SavedBytes(
        DwgVersion::R2000, [&](CDwgBitWriter& w) { return drawing.database.SaveDWGObject(w); },
        100);
    // The control objects and the root dictionary lead, then model space with its block, line and
    // end block, then the other blocks, the table records, the owned dictionaries and the
    // remaining entities. Each handle appears once, although the cycle between 0x50 and 0x51 leads
    // back to an object already written.
    const std::vector<uint32_t> expected = {0x01, 0x02, 0x03, 0x20, 0x21, 0x22, 0x23,
                                            0x30, 0x40, 0x10, 0x12, 0x11, 0x50, 0x51,
                                            0x43, 0x60};
    EXPECT_EQ(WrittenHandles(std::vector<uint8_t>(bytes.begin() + 100, bytes.end())), expected);
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto* object = drawing.database.FindByHandle(dwg_test::Handle(expected[i]));
        // Each record is four bytes long and the first starts at 100, so the object at index 3,
        // handle 0x20, must be at 112. The offsets count from the start of the file, not from the
        // first object.
        EXPECT_EQ(object->fileOffset, static_cast<int32_t>(100 + 4 * i)) << expected[i];
    }
}

TEST(SaveDwgObject, OnlyAFailureOfWhatTheRootOwnsDirectlyFailsTheSave) {
    OrderedDrawing deep;
    // The leaf 0x51 is owned by 0x50 and so lies two levels below the root; its failure does not
    // change the result of the save.
    deep.ownedLeaf->fails = true;
    dwg_test::SavedBytes(DwgVersion::R14,
                         [&](CDwgBitWriter& w) { return deep.database.SaveDWGObject(w); });
    OrderedDrawing direct;
    // The dictionary 0x50 is owned by the root itself, so the same failure one level higher makes
    // the save return -1.
    direct.ownedDictionary->fails = true;
    dwg_test::SavedBytes(
        DwgVersion::R14, [&](CDwgBitWriter& w) { return direct.database.SaveDWGObject(w); }, 0,
        -1);
}

// The entries of the object map written from offset start on, with each section's CRC checked;
// sizes, when given, gets the size of each section.
std::vector<Entry> MapEntries(const std::vector<uint8_t>& bytes, int start,
                              std::vector<int>* sizes = nullptr) {
    dwg_test::BytesFile file(bytes);
    // The seek comes before Attach because the reader's byte positions count from where it was
    // attached. That is why start is added again when the section is cut out for the CRC.
    std::fseek(file.Get(), start, SEEK_SET);
    dwg::CDwgBitReader reader;
    // EXPECT is used in place of ASSERT here, since GoogleTest's fatal assertions work only in
    // functions that return void.
    EXPECT_EQ(reader.Attach(file.Get()), 0);
    std::vector<Entry> entries;
    // The cast to uint16_t keeps a size of 0x8000 or more from turning negative. Size 2 ends the
    // loop normally, and a read error ends it when the bytes run out.
    for (int size = static_cast<uint16_t>(reader.ReadRawShortBE()); size != 2 && !reader.HasError();
         size = static_cast<uint16_t>(reader.ReadRawShortBE())) {
        // The size field has already been read, but it counts towards the size, so the section
        // starts two bytes back.
        const int sectionStart = reader.GetBytePosition() - 2;
        if (sizes != nullptr) {
            sizes->push_back(size);
        }
        // Starts again from zero in each section, matching the way the deltas are written.
        Entry entry{0, 0};
        while (reader.GetBytePosition() < sectionStart + size) {
            // The sum is unsigned, so a negative delta would wrap round to the right handle.
            entry.handle += static_cast<uint64_t>(reader.ReadModularChar());
            entry.offset += reader.ReadModularChar();
            entries.push_back(entry);
        }
        const uint16_t crc = static_cast<uint16_t>(reader.ReadRawShortBE());
        const auto section = std::span(bytes).subspan(static_cast<size_t>(start + sectionStart),
                                                      static_cast<size_t>(size));
        EXPECT_EQ(crc, dwg::DwgCrc16(dwg::DwgCrcSeedSection, section));
    }
    EXPECT_FALSE(reader.HasError());
    return entries;
}

// An object whose encoder writes nothing keeps no offset, and the map leaves it out: naming the
// record written after it would make a reader take that record twice.
TEST(SaveDwgObject, AnObjectThatWritesNothingStaysOutOfTheMap) {
    OrderedDrawing drawing;
    for (uint64_t silent : {0x22, 0x60}) {
        static_cast<RecordingObject*>(drawing.database.FindByHandle(dwg_test::Handle(silent)))
            ->silent = true;
    }
    CDwgDatabase& database = drawing.database;
    const std::vector<uint8_t> bytes = dwg_test::SavedBytes(
        DwgVersion::R2000,
        [&](CDwgBitWriter& w) {
            // The objects must be saved first, because that step sets the file offsets from which
            // the map is made.
            return database.SaveDWGObject(w) == 0 ? database.SaveDWGObjectMap(w) : -1;
        },
        100);
    std::vector<uint64_t> listed;
    for (const Entry& entry :
         MapEntries(bytes, static_cast<int>(database.locatorSeeker[dwg::DwgLocatorObjectMap]))) {
        listed.push_back(entry.handle);
        // The record begins with its own handle, so the four bytes at the listed offset identify
        // it. An offset that pointed at a neighbouring record would show a different handle.
        EXPECT_EQ(platform::LoadLe32(bytes.data() + entry.offset), entry.handle)
            << "the entry names its own record";
    }
    // The map is in ascending handle order, unlike the records themselves: 0x10, 0x11, 0x12 stand
    // before 0x20 here. The two silent objects, 0x22 and 0x60, are absent.
    EXPECT_EQ(listed, (std::vector<uint64_t>{0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x20, 0x21, 0x23,
                                             0x30, 0x40, 0x43, 0x50, 0x51}));
    EXPECT_EQ(database.FindByHandle(dwg_test::Handle(0x22))->fileOffset, 0);
}

TEST(SaveDwgObjectMap, ClosesASectionOncePast2028BytesAndEndsWithTheClosingSection) {
    CDwgDatabase database;
    constexpr int Count = 300;
    for (int i = 1; i <= Count; ++i) {
        auto* object = dwg_test::Add(database, dwg::DwgTypeLine, uint64_t{0x10000} * i);
        // With these steps an entry usually takes 7 bytes: three for the handle delta 0x10000 and
        // four for the offset delta 0x200000. After 289 entries the section has 2 + 289 * 7 = 2025
        // bytes and stays open; the 290th brings it to 2032 and closes it, leaving ten entries for
        // the second section. The largest offset, 300 * 0x200000, still fits in 32 bits.
        object->fileOffset = 0x200000 * i;
    }
    const auto bytes = dwg_test::SavedBytes(
        DwgVersion::R2000, [&](CDwgBitWriter& w) { return database.SaveDWGObjectMap(w); }, 64);
    EXPECT_EQ(database.locatorSeeker[dwg::DwgLocatorObjectMap], 64);
    // The located size runs from the start of the map to the end of the bytes, so it includes the
    // CRCs and the closing section.
    EXPECT_EQ(database.locatorSize[dwg::DwgLocatorObjectMap], static_cast<int>(bytes.size()) - 64);
    ASSERT_GE(bytes.size(), 68u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()),
              (std::vector<uint8_t>{0x00, 0x02, 0x01, 0xD0}));

    std::vector<int> sizes;
    const std::vector<Entry> entries = MapEntries(bytes, 64, &sizes);
    // The closing section is not counted by MapEntries, so 2 means two sections with entries. The
    // assertion also protects the access to sizes[0] below.
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_GT(sizes[0], 2028);
    // The limit is tested after an entry is added, so a section can pass it by at most the length
    // of one entry, which is 7 bytes here.
    EXPECT_LE(sizes[0], 2028 + 7) << "closed right after it passed the limit";
    ASSERT_EQ(entries.size(), static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i) {
        // The 291st entry opens the second section and is coded as its full handle and offset. A
        // writer that kept its running values across the boundary would make the handles wrong
        // from there on.
        EXPECT_EQ(entries[static_cast<size_t>(i)].handle, uint64_t{0x10000} * (i + 1));
        EXPECT_EQ(entries[static_cast<size_t>(i)].offset, int64_t{0x200000} * (i + 1));
    }
}

TEST(SaveDwgObjectMap, AnEmptyDatabaseWritesOnlyTheClosingSection) {
    CDwgDatabase database;
    const auto bytes = dwg_test::SavedBytes(
        DwgVersion::R14, [&](CDwgBitWriter& w) { return database.SaveDWGObjectMap(w); });
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x02, 0x01, 0xD0}));
}

TEST(ClearWrittenMarks, ClearsEveryMarkAndCountsTheObjects) {
    CDwgDatabase database;
    dwg_test::Add(database, dwg::DwgTypeLine, 0x20)->writtenMark = 1;
    // An object with handle 0 has its mark cleared and is counted like the other one.
    dwg_test::Add(database, dwg::DwgTypeLine, 0)->writtenMark = 1;
    EXPECT_EQ(database.ClearWrittenMarks(), 2);
    EXPECT_EQ(database.GetObjectAt(0)->writtenMark, 0);
    EXPECT_EQ(database.GetObjectAt(1)->writtenMark, 0);
}

} // namespace
