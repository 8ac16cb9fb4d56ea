#pragma once
// The text dump of the drawing in the global state: UTF-8, one record a line, key=value fields
// separated by single blanks. The keys are listed in tests/tools/README.md.

#include <ostream>

namespace cam {
class CToolPath;
}

namespace files {
struct CamParameterTables;
}

namespace probe {

struct DumpOptions {
    bool all = false; // deleted records and step markers too
};

void DumpDrawing(std::ostream& out, const files::CamParameterTables& cam,
                 const DumpOptions& options);

// The records of a tool path, in order, with their tags.
void DumpToolPath(std::ostream& out, const cam::CToolPath& path);

} // namespace probe
