// Opens one DXF or DWG file through the import bridge into a fresh drawing and exits, so that a
// caller can take the whole process's time and peak memory (compare_ezdxf.py does).
//
//     dxf_read_once FILE

#include "exchange/bridge/dwg_placement.h"
#include "exchange/bridge/exchange_bridge.h"

#include "bench/support/bench_drawing.h"

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dxf_read_once FILE\n");
        return 2;
    }
    const std::string_view path = argv[1];
    bench_support::BenchDrawing drawing;
    exchange::ImportRequest request;
    request.path = path;
    request.typeId =
        path.ends_with(".dwg") ? exchange::FileTypeDwgImport : exchange::FileTypeDxfImport;
    request.placementMode = exchange::ShiftExactExtents;
    if (exchange::ImportExchangeFile(request) != exchange::ExchangeDone) {
        std::fprintf(stderr, "error: the import of %s failed\n", argv[1]);
        return 1;
    }
    std::printf("%d records\n", drawing.Records());
    return 0;
}
