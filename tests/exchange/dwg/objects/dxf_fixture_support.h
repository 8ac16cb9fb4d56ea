#pragma once
// DXF files that an ezdxf script of tests/data/exchange/dwg writes at test time, read object by
// object as the section readers read them.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/dxf_object_factory.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace dwg_test {

// Every object of the file whose class is built, read as the section readers read them: built
// by its group 0, added, parsed, filed by handle. Other groups are passed over.
inline void ReadBuiltObjects(dwg::CDwgDatabase& database, const std::string& path) {
    dwg::CDxfStream stream;
    ASSERT_EQ(stream.Open(path, "rb"), 0);
    stream.SetVersion(2);
    ASSERT_EQ(stream.ReadGroup(), 0);
    while (stream.Group().code != dwg::DxfEndGroupCode && stream.Group().text != "EOF") {
        std::unique_ptr<dwg::CDwgObject> created =
            stream.Group().code == 0 ? dwg::CreateDxfObject(stream) : nullptr;
        if (created == nullptr) {
            ASSERT_EQ(stream.ReadGroup(), 0);
            continue;
        }
        dwg::CDwgObject* object = database.AddObject(std::move(created));
        ASSERT_EQ(object->ReadDxf(stream), 0) << "type " << object->typeNumber;
        database.InsertSorted(object);
    }
}

// The objects of the script's file in a new database. The process id in the file name keeps
// programs that run at once apart (a suite's set-up has no current test to name it after).
inline std::unique_ptr<dwg::CDwgDatabase> ReadScriptFixture(const std::string& script) {
    const std::string path =
        ::testing::TempDir() + script + "_" + std::to_string(getpid()) + ".dxf";
    const std::string command = "/usr/bin/python3 '" + test_support::TestDataFolder() +
                                "/exchange/dwg/" + script + "' '" + path + "'";
    auto database = std::make_unique<dwg::CDwgDatabase>();
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    ReadBuiltObjects(*database, path);
    std::filesystem::remove(path);
    return database;
}

template <typename T> std::vector<T*> AllOf(const dwg::CDwgDatabase& database, int type) {
    std::vector<T*> found;
    dwg::TypeIterator iterator{0, type};
    for (dwg::CDwgObject* o = database.FirstOfType(iterator); o != nullptr;
         o = database.NextOfType(iterator)) {
        found.push_back(dynamic_cast<T*>(o));
    }
    return found;
}

} // namespace dwg_test
