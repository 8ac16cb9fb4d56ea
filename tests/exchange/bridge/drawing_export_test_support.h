#pragma once
// What the tests of the DWG and DXF export share: a fresh drawing with the export requests of its
// files, the open of a written file as the program opens it, a small bitmap, and the drawing
// LibreDWG reads from a DWG file.

#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "exchange/bridge/dwg_placement.h"
#include "exchange/bridge/exchange_bridge.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dxf12/dxf_header_extents.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"
#include "tests/exchange/dxf12/dxf_r12_writer_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace exchange::testing {

class DrawingExportTest : public DxfR12WriterTest {
protected:
    ExportRequest Request(int typeId, const std::string& name) const {
        ExportRequest request;
        request.typeId = typeId;
        request.path = Path(name);
        return request;
    }

    int ModelSpaceCount(const dwg::CDwgDatabase& database) const {
        return static_cast<int>(database.GetModelSpaceRecord()->GetChildren().size());
    }
};

// How a test opens a file: as DWG or DXF, with the Dxfsave5 setting that hands every DXF file
// to the R12 reader, and with the open's placement of our own files or without it.
struct OpenRoad {
    bool dwg = false;
    bool r12Reader = false;
    bool placeOwnBySheet = true;
};

// Opens the file into the current drawing as the program's open road does: the DXF header's
// extents read first, the placement by the extents (by the sheet's corner for a file of ours),
// and the sheet fitted when they miss the drawing. The records the open added, from index first
// on.
inline std::vector<model::ElementRecord> Reopened(const std::string& path, OpenRoad road,
                                                  int32_t first) {
    const bool dwg = road.dwg;
    ImportRequest request;
    request.path = path;
    request.fitSheetWhenOutside = true;
    request.placeOwnBySheet = road.placeOwnBySheet;
    request.options.dxfsave5Mode = road.r12Reader ? 1 : 0;
    request.options.dxfsave8Mode = 1; // the half-width setting the export used
    if (dwg) {
        request.typeId = FileTypeDwgImport;
        request.placementMode = ShiftExactExtents;
    } else {
        DxfExtentsResult extents;
        EXPECT_EQ(ReadDxfExtents(path, true, extents, request.sheet), DxfExtentsDone);
        request.typeId = FileTypeDxfImport;
        request.placementMode = ShiftPrescanExtents;
    }
    EXPECT_EQ(ImportExchangeFile(request), ExchangeDone);
    std::vector<model::ElementRecord> records;
    const model::ElementList& list = *model::GlobalDrawingState().currentElementList;
    for (int32_t n = first; n < list.recordCount; ++n) {
        model::ElementRecord record;
        model::ReadElement(list, n, record);
        if (record.pen != 0 && (record.state & model::StateDeletedBit) == 0) {
            records.push_back(record);
        }
    }
    return records;
}

// A 4 x 2 bitmap of 24 bits per pixel, as a bitmap element's block holds it.
inline std::vector<uint8_t> SmallDib() {
    std::vector<uint8_t> dib(40 + 2 * 12, 0x80);
    const uint8_t header[16] = {40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
    std::copy(std::begin(header), std::end(header), dib.begin());
    std::fill(dib.begin() + 16, dib.begin() + 40, 0);
    return dib;
}

// The "entities" counts of dwg_peer.mjs by type name, the names of its "LAYER" table and the
// values of its header ("EXTMIN _1" ...).
struct PeerDrawing {
    std::map<std::string, int> entities;
    std::vector<std::string> layers;
    std::map<std::string, std::string> header;
};

inline PeerDrawing ReadPeerDrawing(const std::string& output) {
    PeerDrawing drawing;
    std::istringstream lines(output);
    std::string line;
    enum class Block { None, Layers, Entities } block = Block::None;
    while (std::getline(lines, line)) {
        if (line.find("\"LAYER\": [") != std::string::npos) {
            block = Block::Layers;
        } else if (line.find("\"entities\": {") != std::string::npos) {
            block = Block::Entities;
        } else if (line.find_first_of("]}") != std::string::npos && line.find('"') == line.npos) {
            block = Block::None;
        } else if (block == Block::Entities) {
            if (const auto pair = dwg_test::PeerPair(line)) {
                drawing.entities[pair->first] = std::stoi(pair->second);
            }
        } else if (const auto pair = dwg_test::PeerPair(line); pair && block == Block::None) {
            drawing.header.emplace(pair->first, pair->second);
        } else if (block == Block::Layers) {
            const size_t open = line.find('"');
            const size_t close = line.rfind('"');
            if (open != line.npos && close > open) {
                drawing.layers.push_back(line.substr(open + 1, close - open - 1));
            }
        }
    }
    return drawing;
}

} // namespace exchange::testing
