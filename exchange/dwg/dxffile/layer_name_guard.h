#pragma once
// The names the LAYER records are written under, computed once per save: while a guard lives,
// every LAYER record carries the name of the output version, so the record and every reference
// to the layer (entities, extended data, the layer index) write the same text. The guard gives
// every LAYER record its own name back when it ends, also after a failed save.
//
// A name is converted to ASCII when the text conversion asks for it (a name that held a
// double-byte character then gets "_" and its drawing layer number plus one); R13 and R14, which
// refuse many names that R2000 and the drawing take, get valid names by the table-name rule.
// Names that the rules make equal get "_" and the drawing layer number plus one appended.
//
// A DXF R12 file takes the names of R13: the same rule names its LAYER records.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dwg {

class CDwgDatabase;
class CDwgLayerTableRecord;

// Bit of the database's text conversion flags that keeps double-byte characters out of names.
constexpr int16_t TableNameNoDoubleByte = 0x200;

struct ValidTableName {
    std::string name;
    bool replaced = false;
};

// The name with every character R13 and R14 refuse turned into "_", cut to 31 bytes (27 once a
// character was replaced).
ValidTableName MakeValidTableName(std::string_view name, int16_t flags);

// The name made valid for R13 and R14, with "_" and number appended when a character was
// replaced, so that names told apart only by the replaced characters stay apart.
std::string ValidLayerName(std::string_view name, int16_t flags, int number);

// A layer to be written: its name, the drawing layer it stands for (-1: none) and the number a
// name made valid for R13 and R14 takes when a character was replaced (0: a name that rule
// leaves as it is).
struct LayerNameSource {
    std::string name;
    int32_t drawingLayer = -1;
    int validNumber = 0;
};

// The name every layer is written under in a file of the stream version (0 R13, 1 R14, 2 R2000)
// with the database's text conversion flags, in the order given: converted to ASCII when the flags
// ask for it, made valid for the version, and told apart from the names before it whatever their
// case.
std::vector<std::string> OutputLayerNames(const std::vector<LayerNameSource>& layers, int version,
                                          int16_t flags);

class LayerNameGuard {
public:
    // For a stream version of 0 (R13), 1 (R14) or 2 (R2000).
    LayerNameGuard(CDwgDatabase& database, int version);
    ~LayerNameGuard();
    LayerNameGuard(const LayerNameGuard&) = delete;
    LayerNameGuard& operator=(const LayerNameGuard&) = delete;

private:
    std::vector<std::pair<CDwgLayerTableRecord*, std::string>> m_saved;
};

} // namespace dwg
