// Every DXF file of the corpus and every file the version script writes with ezdxf loads, and
// agrees with what ezdxf reads from the same file: the entities of model space and of paper space
// by type, and the layer names.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/dxf_only_objects.h"
#include "exchange/dwg/objects/object_type_table.h"
#include "exchange/dwg/objects/text_entities.h"
#include "platform/cp932.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path DataFolder = fs::path(test_support::TestDataFolder()) / "exchange/dwg";

// Entities of one space by DXF type, and the layer names; texts in UTF-8.
struct Census {
    std::map<std::string, std::map<std::string, int>> spaces;
    std::set<std::string> layers;
};

std::string RunCommand(const std::string& command) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    while (pipe != nullptr && std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        output += buffer.data();
    }
    return output;
}

// Types that the loader reads past and does not keep.
bool IsDiscarded(const std::string& type) {
    return type == "REGION" || type == "3DSOLID" || type == "BODY";
}

// The name that the loader's type table gives a DXF type: its own, or "?" for the catch-all.
std::string TableName(const std::string& type) {
    const dwg::DwgTypeRow& row = dwg::FindDxfType(type);
    return row.type == dwg::DwgTypeUnknown ? "?" : std::string(row.dxfName);
}

Census PeerCensus(const fs::path& file) {
    const std::string command = "/usr/bin/python3 '" + (DataFolder / "dxf_census.py").string() +
                                "' '" + file.string() + "'";
    std::istringstream lines(RunCommand(command));
    Census census;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) {
            fields.push_back(field);
        }
        if (fields.size() == 4 && fields[0] == "space" && !IsDiscarded(fields[2])) {
            census.spaces[fields[1]][TableName(fields[2])] += std::stoi(fields[3]);
        } else if (fields.size() == 2 && fields[0] == "layer") {
            census.layers.insert(fields[1]);
        }
    }
    return census;
}

// A name as the drawing holds it (code page 932 with Unicode escapes) in UTF-8.
std::string AsUtf8(const std::string& name) {
    return platform::Cp932ToUtf8Lossy(dwg::CDxfStream::DecodeUnicodeEscapes(name));
}

// The DXF type of an object; MULTILEADER shares its type number with TABLESTYLE.
std::string DxfTypeOf(const dwg::CDwgObject& object) {
    if (dynamic_cast<const dwg::CDwgMultiLeader*>(&object) != nullptr) {
        return "MULTILEADER";
    }
    const dwg::DwgTypeRow* row = dwg::FindTypeRow(object.typeNumber);
    return row == nullptr || object.typeNumber == dwg::DwgTypeUnknown ? "?"
                                                                      : std::string(row->dxfName);
}

void CountChildren(const dwg::CDwgObject* record, std::map<std::string, int>& counts) {
    ASSERT_NE(record, nullptr);
    for (const dwg::CDwgObject* child : record->GetChildren()) {
        ++counts[DxfTypeOf(*child)];
    }
}

Census OwnCensus(const dwg::CDwgDatabase& database) {
    Census census;
    CountChildren(database.GetModelSpaceBlock(), census.spaces["model"]);
    CountChildren(database.GetPaperSpaceBlock(), census.spaces["paper"]);
    dwg::TypeIterator layers{0, dwg::DwgTypeLayer};
    for (const dwg::CDwgObject* layer = database.FirstOfType(layers); layer != nullptr;
         layer = database.NextOfType(layers)) {
        census.layers.insert(AsUtf8(layer->GetRecordName()));
    }
    return census;
}

void ExpectAgreesWithEzdxf(const fs::path& file) {
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDxf(file.string()), 0) << database.errorText;
    const Census peer = PeerCensus(file);
    ASSERT_FALSE(peer.layers.empty()) << "ezdxf read nothing from " << file;
    const Census own = OwnCensus(database);
    for (const char* space : {"model", "paper"}) {
        const auto found = peer.spaces.find(space);
        const std::map<std::string, int> expected =
            found != peer.spaces.end() ? found->second : std::map<std::string, int>();
        EXPECT_EQ(own.spaces.at(space), expected) << space << " space";
    }
    EXPECT_EQ(own.layers, peer.layers);
}

std::vector<std::string> CorpusDxfFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(DataFolder)) {
        if (entry.path().extension() == ".dxf") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class DxfCorpus : public ::testing::TestWithParam<std::string> {};

// example_r14.dxf names its model-space block record "*U", the true name only in extended data:
// it loads like the others, its entities in model space.
TEST_P(DxfCorpus, LoadsAndAgreesWithEzdxf) {
    ExpectAgreesWithEzdxf(DataFolder / GetParam());
}

std::string FileTestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(0, info.param.size() - 4);
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, DxfCorpus, ::testing::ValuesIn(CorpusDxfFiles()), FileTestName);

TEST(DxfCorpusFiles, AllThirteenAreThere) {
    EXPECT_EQ(CorpusDxfFiles().size(), 13u);
}

// The files of make_version_dxf.py, written once for the suite.
class DxfVersionFixtures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = fs::path(::testing::TempDir()) / ("dxf_versions_" + std::to_string(getpid()));
        fs::create_directories(s_folder);
        const std::string command = "/usr/bin/python3 '" +
                                    (DataFolder / "make_version_dxf.py").string() + "' '" +
                                    s_folder.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite() { fs::remove_all(s_folder); }

    static fs::path s_folder;
};

fs::path DxfVersionFixtures::s_folder;

TEST_F(DxfVersionFixtures, EveryVersionLoadsAndAgreesWithEzdxf) {
    for (const char* name : {"version_r2000.dxf", "version_r2004.dxf", "version_r2007.dxf"}) {
        SCOPED_TRACE(name);
        ExpectAgreesWithEzdxf(s_folder / name);
    }
}

TEST_F(DxfVersionFixtures, TextsOf2007FilesArriveInCodePage932) {
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDxf((s_folder / "version_r2007.dxf").string()), 0);
    std::set<std::string> texts;
    dwg::TypeIterator iterator{0, dwg::DwgTypeText};
    for (const dwg::CDwgObject* object = database.FirstOfType(iterator); object != nullptr;
         object = database.NextOfType(iterator)) {
        texts.insert(dynamic_cast<const dwg::CDwgText&>(*object).text);
    }
    const std::set<std::string> expected = {*platform::Utf8ToCp932("日本語テキスト"),
                                            "caf\\U+00E9"};
    EXPECT_EQ(texts, expected);
    EXPECT_NE(database.FindTableRecord(dwg::DwgTypeLayer, *platform::Utf8ToCp932("部品")), nullptr);
}

} // namespace
