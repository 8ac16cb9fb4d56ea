// The DIMSTYLE record: its variables in the order of each version, read and written from one
// list of steps, its handles, and its DXF groups from the shared group table.

#include "exchange/dwg/objects/dim_style.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dim_style_groups.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/record_writing.h"
#include "exchange/dwg/objects/table_groups.h"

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
    // VisitStep picks the pointer by kind and follows it without a null check, so kind and pointer
    // must match. Bit, Char and Short all use this one, since the record keeps them all as int16_t
    // and only their stored form differs.
    int16_t Self::*integer = nullptr;
    double Self::*real = nullptr;
    std::string Self::*text = nullptr;
};

// The steps are built only through these helpers, whose parameter types keep a kind from being
// paired with a member of the wrong type: a double passed to B does not compile.
constexpr Step B(int16_t Self::*m) {
    return {Kind::Bit, m};
}
constexpr Step RC(int16_t Self::*m) {
    return {Kind::Char, m};
}
constexpr Step BS(int16_t Self::*m) {
    return {Kind::Short, m};
}
// The initializer fills the members in the order of their declaration, so the unused pointers
// before the wanted one must be given as nullptr.
constexpr Step BD(double Self::*m) {
    return {Kind::Double, nullptr, m};
}
constexpr Step TV(std::string Self::*m) {
    return {Kind::Text, nullptr, nullptr, m};
}

// The position in this list is the position in the record, as nothing in the walk identifies a
// variable. Moving, adding or dropping a step shifts every value after it, in reading and writing
// alike. The kind belongs to the version as well: dimTad is one Char here but a Short in
// R2000Order.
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

// This order has no steps for dimUnit or the three arrow block names, which travel as handles
// instead, and adds variables such as dimAzin, dimLunit and dimLwd. A variable missing from an
// order is not touched by the walk, so after reading an R14 record into a new object dimLunit
// still has its default of 2.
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

// The usual handle group 5 is taken in this record: the group table uses it for dimBlk in R13 and
// R14. Reader and writer are both given this code instead.
constexpr int OwnHandleGroup = 105;

// DIMATFIT of R2000 is no variable of its own: the stored DIMFIT where it lies between 0 and 3.
int16_t AtFit(int16_t fit) {
    // For example 2 stays 2, while 5 and -1 both become 3.
    return fit >= 0 && fit <= 3 ? fit : 3;
}

// The result is that of the visitor's call, so a failed read or write reaches the loop in
// DimStyleFields and ends it.
template <typename V> bool VisitStep(V& v, Self& record, const Step& step) {
    switch (step.kind) {
    case Kind::Bit:
        return v.B(record.*step.integer);
    case Kind::Char:
        return v.RC(record.*step.integer);
    case Kind::Short:
        // Comparing member pointers singles out dimFit. R14Order lists it as a Char, so only the
        // R2000 order gets here and older records keep the full DIMFIT value.
        return step.integer == &Self::dimFit ? v.BS(v.WriteAs(record.dimFit, AtFit(record.dimFit)))
                                             : v.BS(record.*step.integer);
    case Kind::Double:
        return v.BD(record.*step.real);
    case Kind::Text:
        return v.TV(record.*step.text);
    }
    // Reached only by a kind without a case above; false then stops the walk.
    return false;
}

// The variables of the version's order, read or written; R13/R14 close them with the trailing
// flag that R2000 has last in its order, which their decoder passes over on its way to the
// handles.
constexpr auto DimStyleFields = [](auto& v, Self& record) {
    // The two orders are arrays of different lengths and thus different types; the spans give them
    // a common one.
    const auto order =
        v.IsR2000() ? std::span<const Step>(R2000Order) : std::span<const Step>(R14Order);
    for (const Step& step : order) {
        if (!VisitStep(v, record, step)) {
            return false;
        }
    }
    // For R2000 the first operand ends the test, as styleFlag was already the last step of that
    // order and would otherwise be written twice.
    return v.OnWrite([&] { return v.IsR2000() || v.B(record.styleFlag); });
};

// The text style and the external block; R2000 adds the arrow blocks.
constexpr auto DimStyleHandles = [](auto& v, Self& record) {
    // The order of the calls is the order of the handles in the record, and the first failure
    // skips the rest.
    return v.H(record.xrefBlockRef) && v.H(record.dimTxstyRef) &&
           (!v.IsR2000() || (v.H(record.dimLdrblkRef) && v.H(record.dimBlkRef) &&
                             v.H(record.dimBlk1Ref) && v.H(record.dimBlk2Ref)));
};

} // namespace

CDwgDimStyleTableRecord::CDwgDimStyleTableRecord() {
    typeNumber = DwgTypeDimStyle;
    classObjectFlag = ClassObjectOther;
}

int CDwgDimStyleTableRecord::ReadDwg(CDwgBitReader& reader) {
    return ReadTableRecordFields(*this, reader, dimStyleControlRef, DimStyleFields,
                                 DimStyleHandles);
}

int CDwgDimStyleTableRecord::WriteDwg(CDwgBitWriter& writer) {
    // This has to precede the fields: R14 stores the block names and R2000 the handles, so a
    // record read from one version would lose its arrows in the other. It changes the record
    // itself, not a copy.
    ResolveArrowBlocks();
    return WriteTableRecordFields(writer, *this, dimStyleControlRef, DimStyleFields,
                                  DimStyleHandles);
}

bool CDwgDimStyleTableRecord::ListDwgFields(DwgFieldLister& lister) {
    return lister.TableHead(head) && ListFields(lister, *this, DimStyleFields, DimStyleHandles);
}

int CDwgDimStyleTableRecord::ReadDxf(CDxfStream& stream) {
    // Neither the group table nor TakeDxfGroup fills this handle, so its code is set here.
    xrefBlockRef.SetCode(HandleCodeHardPointer);
    return ReadTableGroups(
        *this, stream, TableBlocks::XDictionaryAndReactors,
        [this](const CDxfGroup& group) { TakeDxfGroup(group); }, OwnHandleGroup);
}

int CDwgDimStyleTableRecord::WriteDxf(CDxfStream& stream) {
    ResolveArrowBlocks();
    DxfRecordWriter w(stream);
    w.TableRecordHead(*this, "DIMSTYLE", dimStyleControlRef, "AcDbDimStyleTableRecord",
                      OwnHandleGroup)
        .Text(2, stream.MakeTableName(head.name))
        .Int(70, head.flag64);
    // The name and flags are written above because the table has no rows for them; the table's
    // version masks choose among the rest.
    WriteDxfGroups(w, *this, DimStyleGroups);
    return w.XData(*this).Result();
}

void CDwgDimStyleTableRecord::TakeDxfGroup(const CDxfGroup& group) {
    // The table gets each group first. The codes handled below, 2, 70, 330 and 105, have no row in
    // it, so neither side hides a group from the other.
    if (TakeGroupOfTable(*this, group, DimStyleGroups)) {
        return;
    }
    if (group.code == 2) {
        head.name = group.text;
    } else if (group.code == 70) {
        head.flag64 = static_cast<int16_t>(group.integer);
    } else if (group.code == 330) {
        dimStyleControlRef = HandleFromDxf(group.text, HandleCodeSoftPointer);
    } else if (group.code == OwnHandleGroup) {
        // Linking is tied to the arrival of the record's own handle; outside a database the
        // control passed is null.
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
    // The pairs point into the record, so both loops change its fields directly. The leader's
    // block dimLdrblkRef is absent because the record has no name to go with it.
    const std::array<std::pair<std::string*, CDwgHandle*>, 3> pairs = {
        {{&dimBlk, &dimBlkRef}, {&dimBlk1, &dimBlk1Ref}, {&dimBlk2, &dimBlk2Ref}}};
    for (const auto& [name, handle] : pairs) {
        // A byte count of 0 marks a handle that is not set. Where both forms exist the pair is
        // left alone, even if they name different blocks.
        if (name->empty() || handle->GetByteCount() != 0) {
            continue;
        }
        if (const CDwgObject* block = database->FindTableRecord(DwgTypeBlockHeader, *name)) {
            *handle = block->ownHandle;
            // The code is set after the copy, since the block's own handle is not a hard pointer
            // reference.
            handle->SetCode(HandleCodeHardPointer);
        }
    }
    // Pairs completed by the first loop now have both forms and are skipped. What remains is a
    // handle without a name, as in a record read from R2000, and it keeps its empty name if the
    // handle leads nowhere.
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
