// The DXF writer of the paper-space VIEWPORT, and its status number (group 68), which the
// database keeps only as the chain of viewport-entity-header records.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/layouts.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/view_records.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace dwg {
namespace {

// The texts that R13 and R14 readers expect in the MVIEW block: the block's version word and
// the state of a status bit, each as a padded integer text.
constexpr std::string_view MViewVersionText = "        16";
constexpr std::string_view MViewFlagOn = "       1";
constexpr std::string_view MViewFlagOff = "       0";

// The status bits of the MVIEW block, in the order of their items.
constexpr std::array<int32_t, 6> MViewStatusBits = {ViewportFastZoom,     ViewportUcsIcon,
                                                    ViewportSnap,         ViewportGrid,
                                                    ViewportIsoSnapStyle, ViewportIsoPairTop};

bool IsEmptyHandle(const CDwgHandle& handle) {
    return handle.GetByteCount() == 0;
}

// The collected records ordered by their next links, from the end of the chain back; a slot
// whose predecessor the links do not name keeps its record.
void OrderByNextLinks(std::vector<const CDwgObject*>& records) {
    if (records.size() < 2) {
        return;
    }
    const auto last = std::find_if(records.begin(), records.end(), [](const CDwgObject* record) {
        return IsEmptyHandle(record->ResolveNextEntityHandle());
    });
    if (last == records.end()) {
        return;
    }
    std::iter_swap(last, records.end() - 1);
    CDwgHandle current = records.back()->ownHandle;
    if (records.size() == 2) {
        return;
    }
    for (size_t slot = records.size() - 1; slot-- > 0;) {
        for (size_t i = 0; i <= slot; ++i) {
            if (records[i]->ResolveNextEntityHandle().Compare(current) == 0) {
                std::swap(records[i], records[slot]);
                current = records[slot]->ownHandle;
                break;
            }
        }
    }
}

// The place of this viewport among the database's viewports, from 1; -1 without any.
int ViewportId(const CDwgObject& viewport) {
    const CDwgDatabase* database = viewport.GetDatabase();
    if (database == nullptr) {
        return -1;
    }
    TypeIterator iterator{0, DwgTypeViewport};
    int id = 0;
    for (const CDwgObject* object = database->FirstOfType(iterator); object != nullptr;
         object = database->NextOfType(iterator)) {
        ++id;
        if (object->ownHandle.Compare(viewport.ownHandle) == 0) {
            break;
        }
    }
    return id > 0 ? id : -1;
}

// Group 68 of a viewport whose header record is found: 0 when the record or its control is
// missing.
int ViewportStatus(const CDwgObject& viewport, const CDwgHandle& header) {
    const CDwgDatabase* database = viewport.GetDatabase();
    const auto* record =
        dynamic_cast<const CDwgVpEntHdrTableRecord*>(database->FindByHandle(header));
    if (record == nullptr) {
        return 0;
    }
    const auto* control = dynamic_cast<const CDwgVpEntHdrControl*>(
        database->FindByHandle(record->headerControlRef.Resolve(record->ownHandle)));
    return control != nullptr ? control->GetViewportStatus(*record) : 0;
}

std::string_view MViewFlagText(int32_t flags, int32_t bit) {
    return (flags & bit) != 0 ? MViewFlagOn : MViewFlagOff;
}

// The view settings as the "ACAD" extended data that R13 and R14 read.
void WriteMViewXData(DxfRecordWriter& w, const CDwgViewport& viewport) {
    w.Text(1001, "ACAD")
        .Text(1000, "MVIEW")
        .Text(1002, "{")
        .Text(1070, MViewVersionText)
        .Point(1010, viewport.viewTarget)
        .Point(1010, viewport.viewDirection)
        .Real(1040, viewport.twistAngle)
        .Real(1040, viewport.viewHeight)
        .Real(1040, viewport.viewCentreX)
        .Real(1040, viewport.viewCentreY)
        .Real(1040, viewport.lensLength)
        .Real(1040, viewport.frontClip)
        .Real(1040, viewport.backClip)
        .Int(1070, viewport.statusFlags & ViewportViewModeMask)
        .Int(1070, viewport.circleZoom);
    for (const int32_t bit : MViewStatusBits) {
        w.Text(1070, MViewFlagText(viewport.statusFlags, bit));
    }
    w.Real(1040, viewport.snapAngle)
        .Real(1040, viewport.snapBaseX)
        .Real(1040, viewport.snapBaseY)
        .Real(1040, viewport.snapSpacingX)
        .Real(1040, viewport.snapSpacingY)
        .Real(1040, viewport.gridSpacingX)
        .Real(1040, viewport.gridSpacingY)
        .Text(1070, MViewFlagText(viewport.statusFlags, ViewportHideInPlot))
        .Text(1002, "{");
    for (int i = 0; i < viewport.frozenLayers.GetCount(); ++i) {
        if (const CDwgObject* layer =
                FindReferencedRecord(viewport, *viewport.frozenLayers.GetAt(i), DwgTypeLayer)) {
            w.Text(1003, layer->GetRecordName());
        }
    }
    w.Text(1002, "}").Text(1002, "}");
}

// The view settings as the groups of R2000.
void WriteViewportViewGroups(DxfRecordWriter& w, const CDwgViewport& viewport) {
    w.Point(12, viewport.viewCentreX, viewport.viewCentreY)
        .Point(13, viewport.snapBaseX, viewport.snapBaseY)
        .Point(14, viewport.snapSpacingX, viewport.snapSpacingY)
        .Point(15, viewport.gridSpacingX, viewport.gridSpacingY)
        .Point(16, viewport.viewDirection)
        .Point(17, viewport.viewTarget)
        .Real(42, viewport.lensLength)
        .Real(43, viewport.frontClip)
        .Real(44, viewport.backClip)
        .Real(45, viewport.viewHeight)
        .Angle(50, viewport.snapAngle)
        .Angle(51, viewport.twistAngle)
        .Int(72, viewport.circleZoom);
    // 331, the standard group of frozen layers, which other readers take.
    for (int i = 0; i < viewport.frozenLayers.GetCount(); ++i) {
        w.Handle(331, *viewport.frozenLayers.GetAt(i));
    }
    w.Int(90, viewport.statusFlags)
        .Handle(340, viewport.clipBoundaryRef)
        .Text(1, viewport.styleSheet)
        .Int(281, viewport.renderMode)
        .Int(71, viewport.ucsPerViewport)
        .Int(74, viewport.ucsAtOrigin)
        .Point(110, viewport.ucsOrigin)
        .Point(111, viewport.ucsXAxis)
        .Point(112, viewport.ucsYAxis)
        .Handle(345, viewport.namedUcsRef)
        .Handle(346, viewport.baseUcsRef)
        .Int(79, viewport.ucsOrthographicType)
        .Real(146, viewport.ucsElevation);
}

// A record made for a viewport read from DXF has neither link; it takes its place in the order
// of the store.
bool IsUnlinked(const CDwgObject& record) {
    return IsEmptyHandle(record.ResolvePrevEntityHandle()) &&
           IsEmptyHandle(record.ResolveNextEntityHandle());
}

} // namespace

int CDwgVpEntHdrControl::GetViewportStatus(const CDwgObject& requested) const {
    const CDwgDatabase* database = GetDatabase();
    if (database == nullptr) {
        return 0;
    }
    std::vector<const CDwgObject*> on;
    TypeIterator iterator{0, DwgTypeVpEntHdr};
    for (const CDwgObject* object = database->FirstOfType(iterator); object != nullptr;
         object = database->NextOfType(iterator)) {
        const auto* record = dynamic_cast<const CDwgVpEntHdrTableRecord*>(object);
        if (record == nullptr) {
            continue;
        }
        if (record->oneFlag != 1) {
            if (record->ownHandle.Compare(requested.ownHandle) == 0) {
                return 0;
            }
        } else if (!IsEmptyHandle(record->ResolvePrevEntityHandle()) || IsUnlinked(*record)) {
            on.push_back(record);
        }
    }
    OrderByNextLinks(on);
    const auto found = std::find_if(on.begin(), on.end(), [&](const CDwgObject* record) {
        return record->ownHandle.Compare(requested.ownHandle) == 0;
    });
    return found != on.end() ? static_cast<int>(found - on.begin()) + 1 : 0;
}

int CDwgViewport::WriteDxf(CDxfStream& stream) {
    const int id = ViewportId(*this);
    if (id < 0) {
        return -1;
    }
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "VIEWPORT")
        .Text(100, "AcDbViewport")
        .Point(10, centre)
        .Real(40, width)
        .Real(41, height);
    const CDwgHandle header = vpEntHdrRef.Resolve(ownHandle);
    if (IsEmptyHandle(header)) {
        w.Int(69, 0);
    } else {
        w.Int(68, ViewportStatus(*this, header)).Int(69, id);
    }
    if (w.IsR2000()) {
        WriteViewportViewGroups(w, *this);
    } else {
        WriteMViewXData(w, *this);
    }
    return w.XData(*this).Result();
}

} // namespace dwg
