// The layers, text styles, linetypes, viewport records, dimension styles, block records and the
// named-object dictionary of every corpus drawing agree with what LibreDWG reads from the file.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dim_style.h"
#include "exchange/dwg/objects/table_records.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

using dwg::CDwgDatabase;
using dwg::CDwgObject;

namespace {

using PeerRecord = std::map<std::string, std::string>;

// The "records" of dwg_peer.mjs: a "record" line opens each, its other fields follow.
std::vector<PeerRecord> PeerRecords(const std::filesystem::path& path) {
    // Lines for which PeerPair gives no pair are skipped. The rest fill one map per record, in the
    // order the peer prints them.
    std::vector<PeerRecord> records;
    std::istringstream lines(dwg_test::PeerOutput(path));
    for (std::string line; std::getline(lines, line);) {
        const auto pair = dwg_test::PeerPair(line);
        if (!pair) {
            continue;
        }
        const std::string& key = pair->first;
        std::string value = pair->second;
        // Drops the first and last character of a quoted value, so the ten characters "Standard"
        // with its quotes become substr(1, 8), the bare name. Unquoted numbers and the word null
        // pass through unchanged.
        if (value.size() >= 2 && value.front() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // There is no else here: the opening line also falls through to the store below, so the
        // new map holds its own type number under "record".
        if (key == "record") {
            records.emplace_back();
        }
        // Fields printed before the first record have no map to go into and are dropped.
        if (!records.empty()) {
            records.back()[key] = value;
        }
    }
    return records;
}

// An unresolved handle gives an empty name instead of a crash, so the caller's comparison reports
// it as a mismatch.
std::string NameOf(const CDwgDatabase& database, const dwg::CDwgHandle& handle) {
    const CDwgObject* object = database.FindByHandle(handle);
    return object != nullptr ? object->GetRecordName() : std::string();
}

// The peer map is not const because operator[] inserts an empty string for a missing key. For the
// numeric fields std::stoi then throws, which fails the test.
void ExpectLayer(const CDwgDatabase& database, const dwg::CDwgLayerTableRecord& layer,
                 PeerRecord& peer) {
    EXPECT_EQ(layer.colour, std::stoi(peer["colour"]));
    EXPECT_EQ(layer.off, std::stoi(peer["off"]));
    EXPECT_EQ(layer.frozen, std::stoi(peer["frozen"]));
    // The peer prints null where it has no linetype to name, so there is nothing to compare with.
    if (peer["linetype"] != "null") {
        EXPECT_EQ(NameOf(database, layer.linetypeRef), peer["linetype"]);
    }
}

class DwgRecordCorpus : public ::testing::TestWithParam<std::string> {};

// Agreement is checked both ways: each peer record must be found in the database, then the counts
// per type must match.
TEST_P(DwgRecordCorpus, LayersStylesLinetypesAndBlocksAgreeWithLibreDwg) {
    const std::filesystem::path path = dwg_test::CorpusDir / GetParam();
    CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg(path.string()), 0) << database.errorText;
    auto peer = PeerRecords(path);
    ASSERT_FALSE(peer.empty());
    std::map<int, int> peerCounts;
    for (PeerRecord& expected : peer) {
        const int type = std::stoi(expected["record"]);
        ++peerCounts[type];
        SCOPED_TRACE("record " + expected["record"] + " handle " + expected["handle"]);
        // The peer prints handles in hexadecimal, so "1F" becomes 31 before the lookup.
        const CDwgObject* object = database.FindByHandle(
            CDwgDatabase::MakeHandle(std::stoull(expected["handle"], nullptr, 16)));
        // A missing object or a wrong type ends the test for this drawing, because the checks
        // below dereference the object and rely on its type.
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->typeNumber, type);
        EXPECT_EQ(object->GetRecordName(), expected["name"]);
        // The casts choose the extra checks. A record that is none of these three classes has only
        // its type and name compared.
        if (const auto* layer = dynamic_cast<const dwg::CDwgLayerTableRecord*>(object)) {
            ExpectLayer(database, *layer, expected);
        }
        if (const auto* style = dynamic_cast<const dwg::CDwgTextStyleTableRecord*>(object)) {
            EXPECT_EQ(style->fontFile, expected["font"]);
            EXPECT_EQ(style->bigFontFile, expected["bigFont"]);
        }
        if (const auto* dimStyle = dynamic_cast<const dwg::CDwgDimStyleTableRecord*>(object)) {
            EXPECT_DOUBLE_EQ(dimStyle->dimScale, std::stod(expected["dimscale"]));
            EXPECT_DOUBLE_EQ(dimStyle->dimTxt, std::stod(expected["dimtxt"]));
        }
    }
    // The loop above cannot notice a record that only our loader produced. With three layers from
    // the peer and four of ours it passes, and the count here fails. A type the peer never listed
    // counts as 0.
    for (int type : {dwg::DwgTypeBlockHeader, dwg::DwgTypeLayer, dwg::DwgTypeStyle,
                     dwg::DwgTypeLinetype, dwg::DwgTypeVPort, dwg::DwgTypeDimStyle}) {
        // The iterator carries the position between FirstOfType and NextOfType, so each type
        // starts with a new one.
        dwg::TypeIterator iterator{0, type};
        int ours = 0;
        for (auto* o = database.FirstOfType(iterator); o != nullptr;
             o = database.NextOfType(iterator)) {
            ++ours;
        }
        EXPECT_EQ(ours, peerCounts[type]) << "type " << type;
    }
}

// The "rootDictionary" line of dwg_peer.mjs: the entry names joined by "|".
std::string PeerRootDictionary(const std::filesystem::path& path) {
    std::istringstream lines(dwg_test::PeerOutput(path));
    for (std::string text; std::getline(lines, text);) {
        const auto pair = dwg_test::PeerPair(text);
        if (pair && pair->first == "rootDictionary" && pair->second.front() == '"') {
            return pair->second.substr(1, pair->second.size() - 2);
        }
    }
    // The caller has at least one entry name by then, so a missing line shows up as a mismatch
    // rather than as two empty lists agreeing.
    return "(none)";
}

TEST_P(DwgRecordCorpus, NamedObjectDictionaryAgreesWithLibreDwg) {
    const std::filesystem::path path = dwg_test::CorpusDir / GetParam();
    CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg(path.string()), 0) << database.errorText;
    const CDwgObject* root = database.GetRootDictionary();
    ASSERT_NE(root, nullptr);
    ASSERT_GT(root->GetEntryCount(), 0);
    std::string names;
    int groupDictionaries = 0;
    for (int i = 0; i < root->GetEntryCount(); ++i) {
        // Names are joined in entry order, so the final comparison checks the order of the
        // dictionary as well as its contents.
        names += (i > 0 ? "|" : "") + root->GetEntryName(i);
        // The standard sub-dictionaries are dictionaries owned by the root; other entries may
        // name objects of classes the loader passes over.
        if (root->GetEntryName(i) == "ACAD_GROUP" || root->GetEntryName(i) == "ACAD_MLINESTYLE") {
            const CDwgObject* child = database.FindByHandle(root->GetEntryHandle(i));
            ASSERT_NE(child, nullptr) << root->GetEntryName(i);
            EXPECT_EQ(child->typeNumber, dwg::DwgTypeDictionary);
            // Compare gives 0 for equal handles: the child must point back to the root that lists
            // it.
            EXPECT_EQ(child->GetOwnerHandle().Compare(root->ownHandle), 0);
            ++groupDictionaries;
        }
    }
    // Without this count, a root lacking either dictionary would skip the checks in the loop
    // unnoticed.
    EXPECT_EQ(groupDictionaries, 2);
    EXPECT_EQ(names, PeerRootDictionary(path));
}

INSTANTIATE_TEST_SUITE_P(Files, DwgRecordCorpus, ::testing::ValuesIn(dwg_test::CorpusFiles()),
                         dwg_test::CorpusTestName);

} // namespace
