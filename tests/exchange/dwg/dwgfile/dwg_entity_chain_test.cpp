// DXF drawings that hold entities without a DWG record (tables, multileaders, objects of unknown
// names) saved as DWG R13, R14 and R2000: each block's entity chain names only what the file
// holds, so our loader and LibreDWG, following the links from every block record's first entity,
// reach every written entity in order, and no link names a handle the file lacks. The database
// keeps its own links, R13 copies hold the dictionary variables, and the free-space section
// counts the records the file holds.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dwgfile/dwg_file_container.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "platform/byte_order.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"
#include "tests/exchange/dwg/dwgfile/dwg_file_test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using dwg::CDwgDatabase;
using dwg::CDwgHandle;
using dwg::CDwgObject;
using dwg::DwgVersion;

namespace {

using Chains = std::map<uint64_t, std::vector<uint64_t>>;

bool IsNoLink(const CDwgHandle& link) {
    return link.GetByteCount() == 0 || link.ToUInt64() == 0;
}

// Block records that are no external reference list their first and last entity.
const dwg::CDwgBlockHeader* ChainedRecord(const CDwgObject& object) {
    const auto* record = dynamic_cast<const dwg::CDwgBlockHeader*>(&object);
    return record != nullptr && record->handles.GetCount() == 4 ? record : nullptr;
}

// The entities of each block record that have a record in the version, in chain order; and
// whether any entity of the drawing has none.
Chains WrittenChains(const CDwgDatabase& database, DwgVersion version, bool& anyDropped) {
    Chains chains;
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        const CDwgObject& object = *database.GetObjectAt(slot);
        if (ChainedRecord(object) == nullptr) {
            continue;
        }
        std::vector<uint64_t>& chain = chains[object.ownHandle.ToUInt64()];
        for (const CDwgObject* child : object.GetChildren()) {
            if (child->typeNumber == dwg::DwgTypeBlock || child->typeNumber == dwg::DwgTypeEndBlk) {
                continue;
            }
            if (child->HasDwgRecord(version)) {
                chain.push_back(child->ownHandle.ToUInt64());
            } else {
                anyDropped = true;
            }
        }
    }
    return chains;
}

// The chains as our loader follows them: from the record's first entity along the next links,
// each entity naming the one before it, to the record's last entity. A link to a handle the
// file lacks ends the walk with a failure.
Chains FollowedChains(const CDwgDatabase& database) {
    Chains chains;
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        const dwg::CDwgBlockHeader* record = ChainedRecord(*database.GetObjectAt(slot));
        if (record == nullptr) {
            continue;
        }
        const uint64_t own = record->ownHandle.ToUInt64();
        SCOPED_TRACE("block record " + std::to_string(own));
        std::vector<uint64_t>& chain = chains[own];
        CDwgHandle link = record->handles.GetAt(1)->Resolve(record->ownHandle);
        const CDwgObject* previous = nullptr;
        while (!IsNoLink(link) && chain.size() <= static_cast<size_t>(database.GetObjectCount())) {
            const CDwgObject* entity = database.FindByHandle(link);
            if (entity == nullptr) {
                ADD_FAILURE() << "a link names " << link.ToUInt64() << ", which the file lacks";
                break;
            }
            const CDwgHandle back = entity->ResolvePrevEntityHandle();
            EXPECT_EQ(previous == nullptr ? IsNoLink(back) : back.Compare(previous->ownHandle) == 0,
                      true)
                << "entity " << link.ToUInt64() << " names another before it";
            chain.push_back(link.ToUInt64());
            previous = entity;
            link = entity->ResolveNextEntityHandle();
        }
        const CDwgHandle last = record->handles.GetAt(2)->Resolve(record->ownHandle);
        EXPECT_EQ(IsNoLink(last) ? 0 : last.ToUInt64(), chain.empty() ? 0 : chain.back());
    }
    return chains;
}

// Every previous and next link of the loaded entities that names an object the file lacks.
int DanglingLinks(const CDwgDatabase& database) {
    int dangling = 0;
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        const CDwgObject& object = *database.GetObjectAt(slot);
        for (const CDwgHandle& link :
             {object.ResolvePrevEntityHandle(), object.ResolveNextEntityHandle()}) {
            dangling += object.noLinks == 0 && !IsNoLink(link) && !database.FindByHandle(link);
        }
    }
    return dangling;
}

// The chains LibreDWG walks, its count of dangling links and its dictionary variables (handle
// and value).
struct PeerReading {
    Chains chains;
    int danglingLinks = -1;
    std::map<uint64_t, std::string> variables;
};

PeerReading ReadWithPeer(const std::string& path) {
    const std::string output = dwg_test::PeerOutput(path);
    PeerReading reading;
    std::istringstream lines(output);
    std::vector<uint64_t>* chain = nullptr;
    uint64_t variable = 0;
    bool after = false;
    for (std::string line; std::getline(lines, line);) {
        after = after || line.find("\"chains\":") != std::string::npos;
        const auto pair = dwg_test::PeerPair(line);
        if (!after || !pair) {
            continue;
        }
        const auto& [key, raw] = *pair;
        const std::string text = raw.front() == '"' ? raw.substr(1, raw.size() - 2) : raw;
        if (key == "chain") {
            chain = &reading.chains[std::stoull(text, nullptr, 16)];
        } else if (key == "reached" && chain != nullptr) {
            std::istringstream handles(text);
            for (std::string handle; handles >> handle;) {
                chain->push_back(std::stoull(handle, nullptr, 16));
            }
        } else if (key == "danglingLinks") {
            reading.danglingLinks = std::stoi(text);
        } else if (key == "variable") {
            variable = std::stoull(text, nullptr, 16);
        } else if (key == "variableValue") {
            reading.variables[variable] = text;
        }
    }
    return reading;
}

std::map<uint64_t, std::string> DictionaryVariables(const CDwgDatabase& database) {
    std::map<uint64_t, std::string> variables;
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        const auto* variable =
            dynamic_cast<const dwg::CDwgDictionaryVar*>(database.GetObjectAt(slot));
        if (variable != nullptr) {
            variables[variable->ownHandle.ToUInt64()] = variable->value;
        }
    }
    return variables;
}

// The objects the free-space section of the file counts (the count it states less 3), and
// whether the offset it states is that of a record of the file.
struct FreeSpace {
    int objects = -1;
    bool offsetOfARecord = false;
};

FreeSpace ReadFreeSpace(const std::string& path, const CDwgDatabase& loaded) {
    const std::vector<uint8_t> bytes = dwg_test::FileBytes(path);
    const auto at = static_cast<size_t>(loaded.locatorSeeker[dwg::DwgLocatorFreeSpace]);
    FreeSpace section;
    if (at + 53 > bytes.size()) {
        return section;
    }
    section.objects = static_cast<int>(platform::LoadLe32(bytes.data() + at + 4)) - 3;
    const int64_t offset = platform::LoadLe32(bytes.data() + at + 16);
    for (int slot = 0; slot < loaded.GetObjectCount(); ++slot) {
        section.offsetOfARecord |= loaded.GetObjectAt(slot)->fileOffset == offset;
    }
    return section;
}

// Every entity's own links, to see that a save gives them back.
std::vector<std::string> HeldLinks(const CDwgDatabase& database) {
    std::vector<std::string> links;
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        const CDwgObject& object = *database.GetObjectAt(slot);
        links.push_back(object.prevEntityRef.ToHexText() + " " + object.nextEntityRef.ToHexText() +
                        " " + std::to_string(object.noLinks));
        if (const dwg::CDwgBlockHeader* record = ChainedRecord(object)) {
            links.back() += " " + record->handles.GetAt(1)->ToHexText() + " " +
                            record->handles.GetAt(2)->ToHexText();
        }
    }
    return links;
}

using ChainCase = std::tuple<std::string, DwgVersion>;

class DwgEntityChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(DwgEntityChain, SavedCopyLinksOnlyWhatItHolds) {
    const auto& [name, version] = GetParam();
    CDwgDatabase original;
    ASSERT_EQ(original.LoadDxf((dwg_test::CorpusDir / name).string()), 0) << original.errorText;
    bool anyDropped = false;
    const Chains expected = WrittenChains(original, version, anyDropped);
    ASSERT_TRUE(anyDropped) << "the drawing has no entity without a record";
    const std::vector<std::string> linksBefore = HeldLinks(original);

    const std::string saved = dwg_test::TestFilePath("chain.dwg");
    ASSERT_EQ(original.SaveDwg(saved, static_cast<int>(version)), 0) << original.errorText;
    EXPECT_EQ(HeldLinks(original), linksBefore) << "the database keeps its own links";

    CDwgDatabase reloaded;
    ASSERT_EQ(reloaded.LoadDwg(saved), 0) << reloaded.errorText;
    EXPECT_EQ(FollowedChains(reloaded), expected);
    EXPECT_EQ(DanglingLinks(reloaded), 0);
    EXPECT_EQ(DictionaryVariables(reloaded), DictionaryVariables(original));
    const FreeSpace freeSpace = ReadFreeSpace(saved, reloaded);
    EXPECT_EQ(freeSpace.objects,
              reloaded.GetObjectCount() + static_cast<int>(reloaded.passedRecords.size()));
    EXPECT_TRUE(freeSpace.offsetOfARecord);

    const PeerReading peer = ReadWithPeer(saved);
    EXPECT_EQ(peer.chains, expected);
    EXPECT_EQ(peer.danglingLinks, 0);
    EXPECT_EQ(peer.variables, DictionaryVariables(original));
    std::filesystem::remove(saved);
}

std::string ChainCaseName(const ::testing::TestParamInfo<ChainCase>& info) {
    static const char* const Releases[] = {"R13", "R14", "R2000"};
    std::string name = std::get<0>(info.param);
    name =
        name.substr(0, name.size() - 4) + "_" + Releases[static_cast<int>(std::get<1>(info.param))];
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    FilesAndReleases, DwgEntityChain,
    ::testing::Combine(::testing::Values("example_2000.dxf", "2000_TS1.dxf", "2000_Leader.dxf"),
                       ::testing::Values(DwgVersion::R13, DwgVersion::R14, DwgVersion::R2000)),
    ChainCaseName);

} // namespace
