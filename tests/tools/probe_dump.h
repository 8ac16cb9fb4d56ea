#pragma once
// The text dump of the drawing in the global state: UTF-8, one record a line, key=value fields
// separated by single blanks. The keys are listed in tests/tools/README.md.

#include <ostream>

namespace files {
struct CamParameterTables;
}

namespace probe {

struct DumpOptions {
    bool all = false; // deleted records and step markers too
};

void DumpDrawing(std::ostream& out, const files::CamParameterTables& cam,
                 const DumpOptions& options);

} // namespace probe
