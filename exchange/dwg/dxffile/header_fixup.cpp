// The header fix-up. A DXF load and the export build both fill the header store in its DXF form:
// one value a group, named after the variable, without tags. The DWG header writer and the DXF
// HEADER writer read another form: points as named coordinates, table references as handles,
// dates as day and time, the control objects, standard dictionaries and standard records as
// handles, and the R2000 flag word. The fix-up turns the one into the other in place.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/dxf_stream.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace dwg {
namespace {

struct TagReplacement {
    std::string_view name;
    std::string_view tags;
};

constexpr auto ReplacedTags = std::to_array<TagReplacement>({
    {"BLIPMODE", "V:R13R14"},
    {"ATTREQ", "V:R13R14"},
    {"ATTDIA", "V:R13R14"},
    {"PELLIPSE", "NOOUT"},
    {"ISOLINES", "NOOUT"},
    {"TEXTQLTY", "NOOUT"},
    {"ANGBASE", "G:50"},
    {"FACETRES", "NOOUT"},
});

constexpr auto Dates = std::to_array<std::string_view>({
    "TDCREATE",
    "TDUPDATE",
    "TDINDWG",
    "TDUSRTIMER",
});

enum class NameFix : uint8_t {
    Reference, // a table record named by its text becomes a handle
    Point3,    // codes 10, 20 and 30 become named coordinates
    Point2,    // codes 10 and 20; a group 30 keeps its name
};

struct NamedVariable {
    std::string_view name;
    NameFix fix;
    std::string_view tagPrefix; // references only
    int table;                  // the record type of a reference
};

constexpr NamedVariable Ref(std::string_view name, std::string_view prefix, int table) {
    return {name, NameFix::Reference, prefix, table};
}

constexpr NamedVariable Pt(std::string_view name) {
    return {name, NameFix::Point3, {}, 0};
}

constexpr NamedVariable Pt2(std::string_view name) {
    return {name, NameFix::Point2, {}, 0};
}

// References and points in the order the DWG header's fields were fixed in.
constexpr auto NamedVariables = std::to_array<NamedVariable>({
    Ref("CLAYER", "G:8,H:", DwgTypeLayer),
    Ref("TEXTSTYLE", "G:7,H:", DwgTypeStyle),
    Ref("CELTYPE", "G:6,H:", DwgTypeLinetype),
    Ref("DIMSTYLE", "G:2,H:", DwgTypeDimStyle),
    Ref("CMLSTYLE", "G:2,H:", DwgTypeMLineStyle),
    Pt("PINSBASE"),
    Pt("PEXTMIN"),
    Pt("PEXTMAX"),
    Pt2("PLIMMIN"),
    Pt2("PLIMMAX"),
    Pt("PUCSORG"),
    Pt("PUCSXDIR"),
    Pt("PUCSYDIR"),
    Ref("PUCSNAME", "G:2,H:", DwgTypeUcs),
    Ref("PUCSBASE", "G:2,H:", DwgTypeUcs),
    Ref("PUCSORTHOREF", "G:2,H:", DwgTypeUcs),
    Pt("PUCSORGTOP"),
    Pt("PUCSORGBOTTOM"),
    Pt("PUCSORGLEFT"),
    Pt("PUCSORGRIGHT"),
    Pt("PUCSORGFRONT"),
    Pt("PUCSORGBACK"),
    Pt("INSBASE"),
    Pt("EXTMIN"),
    Pt("EXTMAX"),
    Pt2("LIMMIN"),
    Pt2("LIMMAX"),
    Pt("UCSORG"),
    Pt("UCSXDIR"),
    Pt("UCSYDIR"),
    Ref("UCSNAME", "G:2,H:", DwgTypeUcs),
    Ref("UCSBASE", "G:2,H:", DwgTypeUcs),
    Ref("UCSORTHOREF", "G:2,H:", DwgTypeUcs),
    Pt("UCSORGTOP"),
    Pt("UCSORGBOTTOM"),
    Pt("UCSORGLEFT"),
    Pt("UCSORGRIGHT"),
    Pt("UCSORGFRONT"),
    Pt("UCSORGBACK"),
    Ref("DIMTXSTY", "G:7,H:", DwgTypeStyle),
    Ref("DIMLDRBLK", "G:1,H:", DwgTypeBlockHeader),
    Ref("DIMBLK", "G:1,H:", DwgTypeBlockHeader),
    Ref("DIMBLK1", "G:1,H:", DwgTypeBlockHeader),
    Ref("DIMBLK2", "G:1,H:", DwgTypeBlockHeader),
});

struct ControlVariable {
    std::string_view name;
    int type;
};

constexpr auto ControlVariables = std::to_array<ControlVariable>({
    {"BLOCK CONTROL OBJECT", DwgTypeBlockControl},
    {"LAYER CONTROL OBJECT", DwgTypeLayerControl},
    {"STYLE CONTROL OBJECT", DwgTypeStyleControl},
    {"LINETYPE CONTROL OBJECT", DwgTypeLinetypeControl},
    {"VIEW CONTROL OBJECT", DwgTypeViewControl},
    {"UCS CONTROL OBJECT", DwgTypeUcsControl},
    {"VPORT CONTROL OBJECT", DwgTypeVPortControl},
    {"APPID CONTROL OBJECT", DwgTypeAppIdControl},
    {"DIMSTYLE CONTROL OBJECT", DwgTypeDimStyleControl},
    {"VIEWPORT CONTROL OBJECT", DwgTypeVpEntHdrControl},
});

struct DictionaryVariable {
    std::string_view name;
    std::string_view entry;
    int16_t code;
};

constexpr auto DictionaryVariables = std::to_array<DictionaryVariable>({
    {"DICTIONARY(ACAD_GROUP)", "ACAD_GROUP", HandleCodeHardPointer},
    {"DICTIONARY(ACAD_MLINESTYLE)", "ACAD_MLINESTYLE", HandleCodeHardPointer},
    {"DICTIONARY(NAMED_OBJECTS)", "NAMEDOBJECT", HandleCodeHardOwner},
    {"DICTIONARY(LAYPUTS)", "ACAD_LAYOUT", HandleCodeHardPointer},
    {"DICTIONARY(PLOTSETTINGS)", "ACAD_PLOTSETTINGS", HandleCodeHardPointer},
    {"DICTIONARY(PLOTSTYLES)", "ACAD_PLOTSTYLENAME", HandleCodeHardPointer},
});

struct RecordVariable {
    std::string_view name;
    int type;
    std::string_view record;
};

constexpr auto RecordVariables = std::to_array<RecordVariable>({
    {"BLOCK_RECORD(*PAPER_SPACE)", DwgTypeBlockHeader, "*PAPER_SPACE"},
    {"BLOCK_RECORD(*MODEL_SPACE)", DwgTypeBlockHeader, "*MODEL_SPACE"},
    {"LTYPE(BYLAYER)", DwgTypeLinetype, "BYLAYER"},
    {"LTYPE(BYBLOCK)", DwgTypeLinetype, "BYBLOCK"},
    {"LTYPE(CONTINUOUS)", DwgTypeLinetype, "CONTINUOUS"},
});

constexpr int16_t CepsnTypeByHandle = 3;
constexpr int32_t CelweightMissingIndex = 29;

// The R2000 flag word, bits 9 to 14.
constexpr int32_t FlagLwDisplayOff = 0x200;
constexpr int32_t FlagXEditOff = 0x400;
constexpr int32_t FlagExtNames = 0x800;
constexpr int32_t FlagPlotStyleByLayer = 0x2000;
constexpr int32_t FlagOleStartup = 0x4000;

std::string ReferenceTags(std::string_view prefix, const CDwgObject* object) {
    return std::string(prefix) + (object != nullptr ? object->ownHandle.ToHexText() : "");
}

// A store value becomes a hard pointer whose handle its tags carry.
void MakeReference(CDwgHeaderValue& value, std::string tags) {
    value.tags = std::move(tags);
    value.type = DwgHeaderType::Short;
    value.shortValue = HandleCodeHardPointer;
}

// The whole days of a date or duration; a value with no 32-bit form (a file may hold anything)
// gives 0.
int32_t WholeDays(const CDwgHeaderValue& value) {
    const double days = value.type == DwgHeaderType::Real ? std::trunc(value.real) : 0.0;
    const bool fits = std::isfinite(days) && days >= std::numeric_limits<int32_t>::min() &&
                      days <= std::numeric_limits<int32_t>::max();
    return fits ? static_cast<int32_t>(days) : 0;
}

int32_t IntegerOf(const CDwgHeaderValue& value) {
    switch (value.type) {
    case DwgHeaderType::Short:
        return value.shortValue;
    case DwgHeaderType::Long:
        return value.longValue;
    default:
        return 0;
    }
}

class HeaderFixup {
public:
    explicit HeaderFixup(CDwgDatabase& database)
        : m_database(database), m_vars(database.headerVars) {}

    void Run() {
        for (const TagReplacement& replacement : ReplacedTags) {
            ReplaceTags(replacement.name, replacement.tags);
        }
        SplitDates();
        ReplaceTags("CECOLOR", "G:62");
        if (const CDwgHeaderValue* seed = m_vars.Find("HANDSEED")) {
            m_vars.AddShort("HANDSEED ORG", 0, "G:5,H:" + seed->text);
        }
        for (const NamedVariable& variable : NamedVariables) {
            FixNamedVariable(variable);
        }
        AddControls();
        AddDictionaries();
        ResolvePlotStyle();
        AddStandardRecords();
        m_vars.AddLong("Flags", FlagWord(), "");
    }

private:
    void ReplaceTags(std::string_view name, std::string_view tags) {
        if (CDwgHeaderValue* value = m_vars.Find(name)) {
            value->tags = tags;
        }
    }

    // The fraction of the day is not carried into the time: a database read from DXF is never
    // written back, and the export build sets its own dates.
    void SplitDates() {
        for (std::string_view name : Dates) {
            const CDwgHeaderValue* value = m_vars.Find(name);
            if (value == nullptr) {
                continue;
            }
            const int32_t days = WholeDays(*value);
            m_vars.AddLong(std::string(name) + "(DATE)", days, "NOOUT");
            m_vars.AddLong(std::string(name) + "(TIME)", 0, "NOOUT");
        }
    }

    void FixNamedVariable(const NamedVariable& variable) {
        if (variable.fix == NameFix::Reference) {
            if (CDwgHeaderValue* value = m_vars.Find(variable.name)) {
                const CDwgObject* record = m_database.FindTableRecord(variable.table, value->text);
                MakeReference(*value, ReferenceTags(variable.tagPrefix, record));
            }
            return;
        }
        const int lastCode = variable.fix == NameFix::Point3 ? 30 : 20;
        const std::string name(variable.name);
        int position = 0;
        for (CDwgHeaderValue* value = m_vars.FindFirst(position, name); value != nullptr;
             value = m_vars.FindNext(position, name)) {
            const int code = value->groupCode;
            if (code != 10 && code != 20 && code != lastCode) {
                continue;
            }
            value->name = name + " _" + std::to_string(code / 10);
            value->tags = code == 10 ? "G:10,N:" + name : "G:" + std::to_string(code) + ",N:NONE";
        }
    }

    void AddControls() {
        for (const ControlVariable& control : ControlVariables) {
            TypeIterator iterator{0, control.type};
            m_vars.AddShort(control.name, HandleCodeHardOwner,
                            ReferenceTags("H:", m_database.FirstOfType(iterator)));
        }
    }

    void AddDictionaries() {
        for (const DictionaryVariable& dictionary : DictionaryVariables) {
            m_vars.AddShort(
                dictionary.name, dictionary.code,
                ReferenceTags("H:", m_database.FindNamedDictionaryObject(dictionary.entry)));
        }
    }

    // Only a plot style chosen by handle names one.
    void ResolvePlotStyle() {
        const CDwgHeaderValue* type = m_vars.Find("CEPSNTYPE");
        CDwgHeaderValue* id = m_vars.Find("CPSNID");
        if (type == nullptr || id == nullptr || type->type != DwgHeaderType::Short ||
            type->shortValue != CepsnTypeByHandle) {
            return;
        }
        MakeReference(*id, "G:390,H:" + id->text);
    }

    void AddStandardRecords() {
        for (const RecordVariable& record : RecordVariables) {
            m_vars.AddShort(
                record.name, HandleCodeHardPointer,
                ReferenceTags("H:", m_database.FindTableRecord(record.type, record.record)));
        }
    }

    int32_t FlagWord() {
        const CDwgHeaderValue* celweight = m_vars.Find("CELWEIGHT");
        int32_t flags = celweight != nullptr ? LineweightToIndex(IntegerOf(*celweight)) & 0x1F
                                             : CelweightMissingIndex;
        flags |= (Integer("ENDCAPS", 0) & 3) << 5;
        flags |= (Integer("JOINSTYLE", 0) & 3) << 7;
        flags |= Integer("LWDISPLAY", 0) == 0 ? FlagLwDisplayOff : 0;
        flags |= Integer("XEDIT", 1) == 0 ? FlagXEditOff : 0;
        flags |= Integer("EXTNAMES", 1) == 1 ? FlagExtNames : 0;
        flags |= Integer("PSTYLEMODE", 1) == 1 ? FlagPlotStyleByLayer : 0;
        flags |= Integer("OLESTARTUP", 0) == 1 ? FlagOleStartup : 0;
        return flags;
    }

    // The value of a present variable, else the value that its bit treats as missing.
    int32_t Integer(std::string_view name, int32_t missing) const {
        const CDwgHeaderValue* value = m_vars.Find(name);
        return value != nullptr ? IntegerOf(*value) : missing;
    }

    CDwgDatabase& m_database;
    CDwgHeaderVars& m_vars;
};

} // namespace

int CDwgDatabase::NormalizeHeaderVars() {
    HeaderFixup(*this).Run();
    return 0;
}

} // namespace dwg
