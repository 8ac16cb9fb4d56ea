#pragma once
// The entities that dwg_peer.mjs prints for a DWG file (LibreDWG's reading), by type, handle and
// values, shared by the conversion tests that compare their elements with them.

#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"

#include <sstream>
#include <string>
#include <vector>

namespace dwg_test {

struct PeerEntity {
    int type = 0;
    std::string handle;
    std::vector<double> values;
    // The stored bytes of a TEXT, ATTRIB or MTEXT, in hexadecimal; "" for the others.
    std::string bytes;
};

inline std::vector<PeerEntity> PeerEntities(const std::string& output) {
    std::vector<PeerEntity> entities;
    std::istringstream lines(output);
    std::string line;
    bool inObjects = false;
    while (std::getline(lines, line)) {
        if (line.find("\"objects\": [") != std::string::npos) {
            inObjects = true;
            continue;
        }
        const auto pair = dwg_test::PeerPair(line);
        if (!inObjects || !pair) {
            inObjects = inObjects && line.find(" ]") == std::string::npos;
            continue;
        }
        if (pair->first == "type") {
            entities.push_back({std::stoi(pair->second), {}, {}, {}});
        } else if (pair->first == "handle" && !entities.empty()) {
            entities.back().handle = pair->second.substr(1, pair->second.size() - 2);
        } else if (pair->first == "bytes" && !entities.empty()) {
            entities.back().bytes = pair->second.substr(1, pair->second.size() - 2);
        } else if (pair->first == "values" && !entities.empty()) {
            std::istringstream numbers(pair->second.substr(1, pair->second.size() - 2));
            for (double value = 0; numbers >> value;) {
                entities.back().values.push_back(value);
            }
        }
    }
    return entities;
}

} // namespace dwg_test
