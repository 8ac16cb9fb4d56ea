// LAYOUT and PLOTSETTINGS: the page setup of both, then for a layout its layout data and four
// handles, described once for the DWG decoder and encoder and once as DXF groups for the reader
// and the writer. The limits are the object's only raw doubles.

#include "exchange/dwg/objects/layouts.h"

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"

#include <array>
#include <memory>
#include <string_view>

namespace dwg {
namespace {

// Describes the record once per format and lets every operation run that description. For DWG,
// generic lambdas name the fields and handles in record order, and the visitor passed in decides
// whether they are decoded, encoded or listed. For DXF, one table of rows serves the reader and
// the writer, with a small hook that sorts out the group codes used twice. The plotSettings flag
// steers all of it, so it must be right before a record is read or written.
constexpr std::string_view LayoutMarker = "AcDbLayout";

// The order here is the binary layout of the record, so moving a term changes what is read and
// what is written alike. The && chain stops at the first field that fails, and the fields after it
// are left untouched.
constexpr auto PlotSettingsFields = [](auto& v, CDwgLayout& e) {
    return v.TV(e.pageSetupName) && v.TV(e.printerName) && v.BS(e.plotLayoutFlags) &&
           v.BD(e.leftMargin) && v.BD(e.bottomMargin) && v.BD(e.rightMargin) &&
           v.BD(e.topMargin) && v.BD(e.paperWidth) && v.BD(e.paperHeight) &&
           v.TV(e.paperSizeName) && v.BD(e.plotOriginX) && v.BD(e.plotOriginY) &&
           v.BS(e.paperUnits) && v.BS(e.plotRotation) && v.BS(e.plotType) &&
           v.BD(e.windowMinX) && v.BD(e.windowMinY) && v.BD(e.windowMaxX) &&
           v.BD(e.windowMaxY) && v.TV(e.plotViewName) && v.BD(e.realWorldUnits) &&
           v.BD(e.drawingUnits) && v.TV(e.currentStyleSheet) && v.BS(e.scaleType) &&
           v.BD(e.scaleFactor) && v.BD(e.paperImageOriginX) && v.BD(e.paperImageOriginY);
};

// The tab order comes before the flags here, while the DXF rows put the flags (70) before the tab
// order (71). The two orders are independent and should not be aligned with each other.
constexpr auto LayoutOwnFields = [](auto& v, CDwgLayout& e) {
    return v.TV(e.layoutName) && v.BS(e.tabOrder) && v.BS(e.layoutFlags) &&
           v.BD3(e.ucsOrigin) && v.RD(e.limitsMinX) && v.RD(e.limitsMinY) &&
           v.RD(e.limitsMaxX) && v.RD(e.limitsMaxY) && v.BD3(e.insertionBase) &&
           v.BD3(e.ucsXAxis) && v.BD3(e.ucsYAxis) && v.BD(e.elevation) &&
           v.BS(e.orthographicViewType) && v.BD3(e.extentsMin) && v.BD3(e.extentsMax);
};

// With plotSettings set, the second half short-circuits to true, so a PLOTSETTINGS record ends
// after paperImageOriginY and still counts as a success.
constexpr auto LayoutFields = [](auto& v, CDwgLayout& e) {
    return PlotSettingsFields(v, e) && (e.plotSettings != 0 || LayoutOwnFields(v, e));
};

// A PLOTSETTINGS object succeeds here without visiting a handle. For a layout the base UCS comes
// before the named one, the reverse of the DXF rows 345 and 346.
constexpr auto LayoutHandles = [](auto& v, CDwgLayout& e) {
    return e.plotSettings != 0 || (v.H(e.paperSpaceBlockRef) && v.H(e.lastActiveViewportRef) &&
                                   v.H(e.baseUcsRef) && v.H(e.namedUcsRef));
};

// Condition of the layout rows in the table below; it looks at the object, so one table can serve
// both kinds of record.
bool IsLayout(const CDwgLayout& e) {
    return e.plotSettings == 0;
}

using LayoutRows = DxfGroups<CDwgLayout>;

// The plot settings, then the layout's own groups (from the "AcDbLayout" marker on), whose 1, 70
// and 330 the reader tells from the plot settings' by the marker.
constexpr auto LayoutGroups = std::to_array({
    LayoutRows::HandleAs(330, &CDwgLayout::layoutOwnerRef, HandleCodeSoftPointer),
    LayoutRows::Marker("AcDbPlotSettings"),
    LayoutRows::Text(1, &CDwgLayout::pageSetupName),
    LayoutRows::Text(2, &CDwgLayout::printerName),
    LayoutRows::Text(4, &CDwgLayout::paperSizeName),
    LayoutRows::Text(6, &CDwgLayout::plotViewName),
    LayoutRows::Real(40, &CDwgLayout::leftMargin),
    LayoutRows::Real(41, &CDwgLayout::bottomMargin),
    LayoutRows::Real(42, &CDwgLayout::rightMargin),
    LayoutRows::Real(43, &CDwgLayout::topMargin),
    LayoutRows::Real(44, &CDwgLayout::paperWidth),
    LayoutRows::Real(45, &CDwgLayout::paperHeight),
    LayoutRows::Real(46, &CDwgLayout::plotOriginX),
    LayoutRows::Real(47, &CDwgLayout::plotOriginY),
    LayoutRows::Real(48, &CDwgLayout::windowMinX),
    LayoutRows::Real(49, &CDwgLayout::windowMinY),
    LayoutRows::Real(140, &CDwgLayout::windowMaxX),
    LayoutRows::Real(141, &CDwgLayout::windowMaxY),
    LayoutRows::Real(142, &CDwgLayout::realWorldUnits),
    LayoutRows::Real(143, &CDwgLayout::drawingUnits),
    LayoutRows::Short(70, &CDwgLayout::plotLayoutFlags),
    LayoutRows::Short(72, &CDwgLayout::paperUnits),
    LayoutRows::Short(73, &CDwgLayout::plotRotation),
    LayoutRows::Short(74, &CDwgLayout::plotType),
    LayoutRows::Text(7, &CDwgLayout::currentStyleSheet),
    LayoutRows::Short(75, &CDwgLayout::scaleType),
    LayoutRows::Real(147, &CDwgLayout::scaleFactor),
    LayoutRows::Real(148, &CDwgLayout::paperImageOriginX),
    LayoutRows::Real(149, &CDwgLayout::paperImageOriginY),
    LayoutRows::When(IsLayout, LayoutRows::Marker("AcDbLayout")),
    LayoutRows::When(IsLayout, LayoutRows::Text(1, &CDwgLayout::layoutName)),
    LayoutRows::When(IsLayout, LayoutRows::Short(70, &CDwgLayout::layoutFlags)),
    LayoutRows::When(IsLayout, LayoutRows::Short(71, &CDwgLayout::tabOrder)),
    LayoutRows::When(IsLayout,
                     LayoutRows::Reals(10, &CDwgLayout::limitsMinX, &CDwgLayout::limitsMinY)),
    LayoutRows::When(IsLayout,
                     LayoutRows::Reals(11, &CDwgLayout::limitsMaxX, &CDwgLayout::limitsMaxY)),
    LayoutRows::When(IsLayout, LayoutRows::Point(12, &CDwgLayout::insertionBase)),
    LayoutRows::When(IsLayout, LayoutRows::Point(14, &CDwgLayout::extentsMin)),
    LayoutRows::When(IsLayout, LayoutRows::Point(15, &CDwgLayout::extentsMax)),
    LayoutRows::When(IsLayout, LayoutRows::Real(146, &CDwgLayout::elevation)),
    LayoutRows::When(IsLayout, LayoutRows::Point(13, &CDwgLayout::ucsOrigin)),
    LayoutRows::When(IsLayout, LayoutRows::Point(16, &CDwgLayout::ucsXAxis)),
    LayoutRows::When(IsLayout, LayoutRows::Point(17, &CDwgLayout::ucsYAxis)),
    LayoutRows::When(IsLayout, LayoutRows::Short(76, &CDwgLayout::orthographicViewType)),
    LayoutRows::When(IsLayout, LayoutRows::HandleAs(330, &CDwgLayout::paperSpaceBlockRef,
                                                    HandleCodeSoftPointer)),
    LayoutRows::When(IsLayout, LayoutRows::HandleAs(331, &CDwgLayout::lastActiveViewportRef,
                                                    HandleCodeSoftPointer)),
    LayoutRows::When(IsLayout, LayoutRows::Handle(345, &CDwgLayout::namedUcsRef)),
    LayoutRows::When(IsLayout, LayoutRows::Handle(346, &CDwgLayout::baseUcsRef)),
});

// The rows from the "AcDbLayout" marker on.
constexpr size_t LayoutOwnRowsStart = 29;
// Rows 0 to 28 are the owner handle, the first marker and 27 plot settings, which makes the second
// marker row 29. Adding or removing a row above it without changing the constant puts another kind
// of row at this index and stops the build.
static_assert(LayoutGroups[LayoutOwnRowsStart].kind == DxfGroupKind::Marker);

} // namespace

// The constructor leaves plotSettings at 0, so a plain CDwgLayout is a LAYOUT until its creator
// says otherwise.
CDwgLayout::CDwgLayout() {
    classObjectFlag = ClassObjectNonGraphical;
}

// The flag is set before the object is handed out because the field lambdas test it during
// decoding; with 0 the decoder would go on to read layout fields and four handles.
std::unique_ptr<CDwgObject> MakePlotSettings() {
    auto layout = std::make_unique<CDwgLayout>();
    layout->plotSettings = 1;
    layout->typeNumber = DwgTypePlotSettings;
    return layout;
}

// The owner reference is passed apart from the other handles, which is why LayoutHandles does not
// mention it.
int CDwgLayout::ReadDwg(CDwgBitReader& reader) {
    return ReadObjectFields(*this, reader, layoutOwnerRef, LayoutFields, LayoutHandles);
}

int CDwgLayout::WriteDwg(CDwgBitWriter& writer) {
    return WriteObjectFields(writer, *this, layoutOwnerRef, LayoutFields, LayoutHandles);
}

// Runs the same two descriptions as the decoder and the encoder, so a field added to them is
// listed as well.
bool CDwgLayout::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, LayoutFields, LayoutHandles);
}

// Groups 1, 70 and 330 belong to the plot settings before the "AcDbLayout" marker and to the
// layout after it.
int CDwgLayout::ReadDxf(CDxfStream& stream) {
    // Lives for one call and is never reset: once the layout marker has been seen, the rest of the
    // record counts as layout data.
    bool inLayout = false;
    // A view of the table's tail, so a lookup for code 1 finds layoutName and cannot reach the
    // pageSetupName row.
    const auto layoutOwnRows = std::span(LayoutGroups).subspan(LayoutOwnRowsStart);
    return ReadObjectGroupTable(*this, stream, LayoutGroups, [&](const CDxfGroup& group) {
        // Every group 100 is consumed here, whatever its text, but only the layout marker switches
        // the state.
        if (group.code == 100) {
            if (group.text == LayoutMarker) {
                inLayout = true;
                // Both UCS references get the hard pointer code at the marker, so they carry it
                // even when the record has no group 345 or 346.
                baseUcsRef.SetCode(HandleCodeHardPointer);
                namedUcsRef.SetCode(HandleCodeHardPointer);
            }
            return true;
        }
        // Only the three ambiguous codes are taken here, and only after the marker. A 70 before it
        // returns false and is left to the full table, where it means plotLayoutFlags; a 70 after
        // it goes to layoutFlags. A 71 returns false too, since it has a single row.
        const bool shared = group.code == 1 || group.code == 70 || group.code == 330;
        return inLayout && shared && TakeGroupOfTable(*this, group, layoutOwnRows);
    });
}

// WriteDxf asks this same question, so the answer given to callers and the record actually written
// cannot drift apart.
bool CDwgLayout::HasDxfRecord(int version) const {
    return version == DxfOutputR2000;
}

// A version without the record yields 0, the same as a success, so a caller cannot tell a skipped
// object from a written one by the result.
int CDwgLayout::WriteDxf(CDxfStream& stream) {
    if (!HasDxfRecord(stream.GetVersion())) {
        return 0;
    }
    return WriteObjectGroupTable(stream, *this, IsLayout(*this) ? "LAYOUT" : "PLOTSETTINGS",
                                 LayoutGroups);
}

} // namespace dwg
