#include "exchange/dwg/objects/dim_style.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/record_writing.h"
#include "exchange/dwg/objects/table_groups.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace dwg {
namespace {

using Self = CDwgDimStyleTableRecord;

// How one variable is stored in a DWG record.
enum class Kind : uint8_t { Bit, Char, Short, Double, Text };

// One variable of a record's order: exactly one of the members is set.
struct Step {
    Kind kind;
    int16_t Self::*integer = nullptr;
    double Self::*real = nullptr;
    std::string Self::*text = nullptr;
};

constexpr Step B(int16_t Self::*m) {
    return {Kind::Bit, m};
}
constexpr Step RC(int16_t Self::*m) {
    return {Kind::Char, m};
}
constexpr Step BS(int16_t Self::*m) {
    return {Kind::Short, m};
}
constexpr Step BD(double Self::*m) {
    return {Kind::Double, nullptr, m};
}
constexpr Step TV(std::string Self::*m) {
    return {Kind::Text, nullptr, nullptr, m};
}

constexpr auto R14Order = std::to_array<Step>({
    B(&Self::dimTol),    B(&Self::dimLim),    B(&Self::dimTih),   B(&Self::dimToh),
    B(&Self::dimSe1),    B(&Self::dimSe2),    B(&Self::dimAlt),   B(&Self::dimTofl),
    B(&Self::dimSah),    B(&Self::dimTix),    B(&Self::dimSoxd),  RC(&Self::dimAltd),
    RC(&Self::dimZin),   B(&Self::dimSd1),    B(&Self::dimSd2),   RC(&Self::dimTolj),
    RC(&Self::dimJust),  RC(&Self::dimFit),   B(&Self::dimUpt),   RC(&Self::dimTzin),
    RC(&Self::dimAltz),  RC(&Self::dimAlttz), RC(&Self::dimTad),  BS(&Self::dimUnit),
    BS(&Self::dimAunit), BS(&Self::dimDec),   BS(&Self::dimTdec), BS(&Self::dimAltu),
    BS(&Self::dimAlttd), BD(&Self::dimScale), BD(&Self::dimAsz),  BD(&Self::dimExo),
    BD(&Self::dimDli),   BD(&Self::dimExe),   BD(&Self::dimRnd),  BD(&Self::dimDle),
    BD(&Self::dimTp),    BD(&Self::dimTm),    BD(&Self::dimTxt),  BD(&Self::dimCen),
    BD(&Self::dimTsz),   BD(&Self::dimAltf),  BD(&Self::dimLfac), BD(&Self::dimTvp),
    BD(&Self::dimTfac),  BD(&Self::dimGap),   TV(&Self::dimPost), TV(&Self::dimApost),
    TV(&Self::dimBlk),   TV(&Self::dimBlk1),  TV(&Self::dimBlk2), BS(&Self::dimClrd),
    BS(&Self::dimClre),  BS(&Self::dimClrt),
});

constexpr auto R2000Order = std::to_array<Step>({
    TV(&Self::dimPost),   TV(&Self::dimApost), BD(&Self::dimScale), BD(&Self::dimAsz),
    BD(&Self::dimExo),    BD(&Self::dimDli),   BD(&Self::dimExe),   BD(&Self::dimRnd),
    BD(&Self::dimDle),    BD(&Self::dimTp),    BD(&Self::dimTm),    B(&Self::dimTol),
    B(&Self::dimLim),     B(&Self::dimTih),    B(&Self::dimToh),    B(&Self::dimSe1),
    B(&Self::dimSe2),     BS(&Self::dimTad),   BS(&Self::dimZin),   BS(&Self::dimAzin),
    BD(&Self::dimTxt),    BD(&Self::dimCen),   BD(&Self::dimTsz),   BD(&Self::dimAltf),
    BD(&Self::dimLfac),   BD(&Self::dimTvp),   BD(&Self::dimTfac),  BD(&Self::dimGap),
    BD(&Self::dimAltrnd), B(&Self::dimAlt),    BS(&Self::dimAltd),  B(&Self::dimTofl),
    B(&Self::dimSah),     B(&Self::dimTix),    B(&Self::dimSoxd),   BS(&Self::dimClrd),
    BS(&Self::dimClre),   BS(&Self::dimClrt),  BS(&Self::dimAdec),  BS(&Self::dimDec),
    BS(&Self::dimTdec),   BS(&Self::dimAltu),  BS(&Self::dimAlttd), BS(&Self::dimAunit),
    BS(&Self::dimFrac),   BS(&Self::dimLunit), BS(&Self::dimDsep),  BS(&Self::dimTmove),
    BS(&Self::dimJust),   B(&Self::dimSd1),    B(&Self::dimSd2),    BS(&Self::dimTolj),
    BS(&Self::dimTzin),   BS(&Self::dimAltz),  BS(&Self::dimAlttz), B(&Self::dimUpt),
    BS(&Self::dimFit),    BS(&Self::dimLwd),   BS(&Self::dimLwe),   B(&Self::styleFlag),
});

template <typename Member> struct GroupOf {
    int code;
    Member Self::*member;
};

constexpr auto IntegerGroups = std::to_array<GroupOf<int16_t>>({
    {71, &Self::dimTol},    {72, &Self::dimLim},    {73, &Self::dimTih},    {74, &Self::dimToh},
    {75, &Self::dimSe1},    {76, &Self::dimSe2},    {170, &Self::dimAlt},   {172, &Self::dimTofl},
    {173, &Self::dimSah},   {174, &Self::dimTix},   {175, &Self::dimSoxd},  {171, &Self::dimAltd},
    {78, &Self::dimZin},    {281, &Self::dimSd1},   {282, &Self::dimSd2},   {283, &Self::dimTolj},
    {280, &Self::dimJust},  {287, &Self::dimFit},   {289, &Self::dimFit},   {288, &Self::dimUpt},
    {284, &Self::dimTzin},  {285, &Self::dimAltz},  {286, &Self::dimAlttz}, {77, &Self::dimTad},
    {270, &Self::dimUnit},  {275, &Self::dimAunit}, {271, &Self::dimDec},   {272, &Self::dimTdec},
    {273, &Self::dimAltu},  {274, &Self::dimAlttd}, {176, &Self::dimClrd},  {177, &Self::dimClre},
    {178, &Self::dimClrt},  {79, &Self::dimAzin},   {179, &Self::dimAdec},  {276, &Self::dimFrac},
    {277, &Self::dimLunit}, {278, &Self::dimDsep},  {279, &Self::dimTmove}, {371, &Self::dimLwd},
    {372, &Self::dimLwe},
});

constexpr auto RealGroups = std::to_array<GroupOf<double>>({
    {40, &Self::dimScale},
    {41, &Self::dimAsz},
    {42, &Self::dimExo},
    {43, &Self::dimDli},
    {44, &Self::dimExe},
    {45, &Self::dimRnd},
    {46, &Self::dimDle},
    {47, &Self::dimTp},
    {48, &Self::dimTm},
    {140, &Self::dimTxt},
    {141, &Self::dimCen},
    {142, &Self::dimTsz},
    {143, &Self::dimAltf},
    {144, &Self::dimLfac},
    {145, &Self::dimTvp},
    {146, &Self::dimTfac},
    {147, &Self::dimGap},
    {148, &Self::dimAltrnd},
});

// Groups 5, 6 and 7 are arrow-block names here; the record's handle is group 105.
constexpr auto TextGroups = std::to_array<GroupOf<std::string>>({
    {3, &Self::dimPost},
    {4, &Self::dimApost},
    {5, &Self::dimBlk},
    {6, &Self::dimBlk1},
    {7, &Self::dimBlk2},
});

constexpr auto HandleGroups = std::to_array<GroupOf<CDwgHandle>>({
    {340, &Self::dimTxstyRef},
    {341, &Self::dimLdrblkRef},
    {342, &Self::dimBlkRef},
    {343, &Self::dimBlk1Ref},
    {344, &Self::dimBlk2Ref},
});

constexpr int OwnHandleGroup = 105;

void ReadStep(Self& record, CDwgBitReader& reader, const Step& step) {
    switch (step.kind) {
    case Kind::Bit:
        record.*step.integer = reader.ReadBit();
        break;
    case Kind::Char:
        record.*step.integer = static_cast<int8_t>(reader.ReadRawChar());
        break;
    case Kind::Short:
        record.*step.integer = reader.ReadBitShort();
        break;
    case Kind::Double:
        record.*step.real = reader.ReadBitDouble();
        break;
    case Kind::Text:
        record.*step.text = reader.ReadText();
        break;
    }
}

// DIMATFIT of R2000 is no variable of its own: the stored DIMFIT where it lies between 0 and 3.
int16_t AtFit(int16_t fit) {
    return fit >= 0 && fit <= 3 ? fit : 3;
}

void WriteStep(const Self& record, CDwgBitWriter& writer, const Step& step) {
    switch (step.kind) {
    case Kind::Bit:
        writer.WriteBit(record.*step.integer);
        break;
    case Kind::Char:
        writer.WriteRawChar(static_cast<uint8_t>(record.*step.integer));
        break;
    case Kind::Short:
        writer.WriteBitShort(step.integer == &Self::dimFit ? AtFit(record.dimFit)
                                                           : record.*step.integer);
        break;
    case Kind::Double:
        writer.WriteBitDouble(record.*step.real);
        break;
    case Kind::Text:
        writer.WriteText(record.*step.text);
        break;
    }
}

template <typename Member, size_t N>
Member Self::*FindGroup(const std::array<GroupOf<Member>, N>& groups, int code) {
    const auto found = std::find_if(groups.begin(), groups.end(),
                                    [code](const GroupOf<Member>& g) { return g.code == code; });
    return found != groups.end() ? found->member : nullptr;
}

} // namespace

CDwgDimStyleTableRecord::CDwgDimStyleTableRecord() {
    typeNumber = DwgTypeDimStyle;
    classObjectFlag = ClassObjectOther;
}

int CDwgDimStyleTableRecord::ReadDwg(CDwgBitReader& reader) {
    if (ReadCommonObjectData(reader) != 0 || ReadTableHead(reader, head) != 0) {
        return -1;
    }
    const bool r2000 = reader.IsR2000();
    for (const Step& step :
         r2000 ? std::span<const Step>(R2000Order) : std::span<const Step>(R14Order)) {
        ReadStep(*this, reader, step);
        if (reader.HasError()) {
            return -1;
        }
    }
    return ReadDwgHandles(reader);
}

// The variables go out in the order the decoder reads them, from the same tables; R13/R14 close
// them with the trailing flag that R2000 has last in its order.
int CDwgDimStyleTableRecord::WriteDwg(CDwgBitWriter& writer) {
    ResolveArrowBlocks();
    const bool r2000 = WritesR2000(writer);
    return WriteObjectRecord(
        writer, *this, dimStyleControlRef,
        [&] {
            WriteTableHead(writer, head);
            for (const Step& step :
                 r2000 ? std::span<const Step>(R2000Order) : std::span<const Step>(R14Order)) {
                WriteStep(*this, writer, step);
            }
            return r2000 ? 0 : writer.WriteBit(styleFlag);
        },
        [&] {
            for (const CDwgHandle* ref : {&xrefBlockRef, &dimTxstyRef}) {
                if (writer.WriteHandle(*ref) != 0) {
                    return -1;
                }
            }
            for (const CDwgHandle* ref : {&dimLdrblkRef, &dimBlkRef, &dimBlk1Ref, &dimBlk2Ref}) {
                if (r2000 && writer.WriteHandle(*ref) != 0) {
                    return -1;
                }
            }
            return 0;
        });
}

int CDwgDimStyleTableRecord::ReadDwgHandles(CDwgBitReader& reader) {
    if (ReadTableObjectHandles(*this, reader, dimStyleControlRef) != 0 ||
        xrefBlockRef.ReadDwg(reader) != 0 || dimTxstyRef.ReadDwg(reader) != 0) {
        return -1;
    }
    if (!reader.IsR2000()) {
        return 0;
    }
    for (CDwgHandle* ref : {&dimLdrblkRef, &dimBlkRef, &dimBlk1Ref, &dimBlk2Ref}) {
        if (ref->ReadDwg(reader) != 0) {
            return -1;
        }
    }
    return 0;
}

int CDwgDimStyleTableRecord::ReadDxf(CDxfStream& stream) {
    xrefBlockRef.SetCode(HandleCodeHardPointer);
    return ReadTableGroups(
        *this, stream, TableBlocks::XDictionaryAndReactors,
        [this](const CDxfGroup& group) { TakeDxfGroup(group); }, OwnHandleGroup);
}

void CDwgDimStyleTableRecord::TakeDxfGroup(const CDxfGroup& group) {
    if (auto member = FindGroup(IntegerGroups, group.code)) {
        this->*member = static_cast<int16_t>(group.integer);
    } else if (auto real = FindGroup(RealGroups, group.code)) {
        this->*real = group.real;
    } else if (auto text = FindGroup(TextGroups, group.code)) {
        this->*text = group.text;
    } else if (auto handle = FindGroup(HandleGroups, group.code)) {
        this->*handle = HandleFromDxf(group.text, HandleCodeHardPointer);
    } else if (group.code == 2) {
        head.name = group.text;
    } else if (group.code == 70) {
        head.flag64 = static_cast<int16_t>(group.integer);
    } else if (group.code == 330) {
        dimStyleControlRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
    } else if (group.code == OwnHandleGroup) {
        LinkToControl(*this,
                      GetDatabase() != nullptr ? GetDatabase()->GetDimStyleControl() : nullptr,
                      dimStyleControlRef);
    }
}

void CDwgDimStyleTableRecord::ResolveArrowBlocks() {
    CDwgDatabase* database = GetDatabase();
    if (database == nullptr) {
        return;
    }
    const std::array<std::pair<std::string*, CDwgHandle*>, 3> pairs = {
        {{&dimBlk, &dimBlkRef}, {&dimBlk1, &dimBlk1Ref}, {&dimBlk2, &dimBlk2Ref}}};
    for (const auto& [name, handle] : pairs) {
        if (name->empty() || handle->GetByteCount() != 0) {
            continue;
        }
        if (const CDwgObject* block = database->FindTableRecord(DwgTypeBlockHeader, *name)) {
            *handle = block->ownHandle;
            handle->SetCode(HandleCodeHardPointer);
        }
    }
    for (const auto& [name, handle] : pairs) {
        if (!name->empty() || handle->GetByteCount() == 0) {
            continue;
        }
        if (const CDwgObject* block = database->FindByHandle(*handle)) {
            *name = block->GetRecordName();
        }
    }
}

} // namespace dwg
