/*
 * Moves the cut path between the drawing's element list and a tool path chain. Gathering picks
 * live lines and arcs, orders them by cut order and copies them into the chain with their record
 * numbers as tags. After the chain has been reworked, one shared loop uses the state and tag of
 * each copy to choose between skipping, deleting, replacing and inserting. A replacement is built
 * and tested before its source is touched, and each deletion leaves a reference marker in the
 * editing step.
 */
#include "cam/path/path_write_back.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cam/path/cut_order.h"
#include "cam/path/tool_path.h"
#include "engine/model/draw_request.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list_context.h"
#include "engine/model/element_record.h"
#include "engine/model/view_update_sink.h"

namespace cam {
namespace {

using model::ElementList;
using model::ElementRecord;
using model::ElementType;

// Both modes handle the same elements. They differ in the states written, in whether additions are
// drawn, and in the defaults given to inserted elements.
enum class WriteBackMode {
    Direct,   // sources deleted, replacements added and drawn
    Inverted, // sources marked added, replacements hidden, for RevertCurrentStep
};

// The machining fields of a line or an arc, whichever form the record has.
struct MachiningFields {
    double& pitch;
    double& direction;
    double& depth;
    int32_t& cutSpeed;
    int32_t& plungeSpeed;
};

// The result refers into the record itself, so take it after the record's type is final and do not
// let it outlive the record.
MachiningFields MachiningOf(ElementRecord& r) {
    if (r.type == ElementType::Arc) {
        return {r.arc.pitch, r.arc.direction, r.arc.depth, r.arc.cutSpeed, r.arc.plungeSpeed};
    }
    return {r.line.pitch, r.line.direction, r.line.depth, r.line.cutSpeed, r.line.plungeSpeed};
}

void Append(ElementList& list, ElementRecord record, WriteBackMode mode) {
    // The scope object lives until the function returns, so it spans either kind of append.
    model::KeepNumbersScope keep;
    if (mode == WriteBackMode::Direct) {
        model::AddElementAndDraw(record);
    } else {
        record.state = model::StateDeletedInStep;
        model::AppendElement(list, record);
    }
}

// Reads source element t, which the write-back may replace or delete: a line or an arc, or any
// element but a step marker when it is only deleted. False for any other tag.
bool ReadSource(const ElementList& list, int32_t t, bool replaced, ElementRecord& source) {
    // A negative tag stands for an element without a source and is turned away before the list is
    // read.
    if (t < 0 || model::ReadElement(list, t, source) != model::ListDone) {
        return false;
    }
    return replaced ? IsPathType(source.type) : !model::IsStepMarker(source);
}

void DeleteSource(ElementList& list, int32_t t, ElementRecord source, WriteBackMode mode) {
    // This request is shared drawing state, so the pen mode is put back to normal right after the
    // erase; otherwise later users of the request would find it still erasing.
    model::DrawRequest& pick = model::GlobalDrawingState().pickDrawRequest;
    pick.penMode = model::PenModeErase;
    // The erase runs while the list still holds the element with its previous state.
    model::ActiveViewUpdates().DrawAndUpdateViews(list, t, t, pick);
    pick.penMode = model::PenModeNormal;
    source.state = mode == WriteBackMode::Direct ? model::StateDeleted : model::StateAdded;
    model::ReplaceElement(list, t, source);
    model::AppendStepMarker(model::StepMarkerKind::Reference, t);
}

// The source with the numbers, pen, layer, geometry and machining values of its reworked copy
// (a copy of another layer's element puts it on the machining layer); the source keeps its line
// type, work word and pitch.
ElementRecord Replacement(const ToolPathElement& e, const ElementRecord& source) {
    ElementRecord r = source;
    r.cutOrder = e.cutOrder;
    r.cutSequence = e.cutSequence;
    r.pen = e.pen;
    r.layer = e.layer;
    if (e.type == ElementType::Line) {
        // Pitch survives a change of form, but direction does not: an arc turned into a line
        // starts with direction 0. Both come from the source because r.line is overwritten as a
        // whole below.
        const double pitch =
            source.type == ElementType::Line ? source.line.pitch : source.arc.pitch;
        const double direction = source.type == ElementType::Line ? source.line.direction : 0;
        r.type = ElementType::Line;
        r.line = e.line;
        r.line.pitch = pitch;
        r.line.direction = direction;
    } else {
        const double pitch = source.type == ElementType::Arc ? source.arc.pitch : source.line.pitch;
        const double direction = source.type == ElementType::Arc ? source.arc.direction : 0;
        const uint16_t work = source.type == ElementType::Arc ? source.arc.work : 0;
        r.type = ElementType::Arc;
        r.arc = e.arc;
        r.arc.pitch = pitch;
        r.arc.direction = direction;
        r.arc.work = work;
    }
    // The fields are bound only now, because r.type selects them and was just set. A depth of 0
    // becomes HUGE_VAL, while a depth of 2.5 stays as it is.
    MachiningFields fields = MachiningOf(r);
    if (fields.depth == 0) {
        fields.depth = HUGE_VAL;
    }
    return r;
}

// The defaults that an element the chain inserted itself receives.
void ApplyInsertedDefaults(ElementRecord& e, WriteBackMode mode, int16_t keep) {
    MachiningFields fields = MachiningOf(e);
    // Judged before the pen may be overwritten below: pen 5 makes a connecting line, pen 4 does
    // not.
    const bool connecting = e.pen > 4;
    // Inverted mode resets whatever keep says; in Direct mode a nonzero keep leaves depth, speeds
    // and pen as the chain set them.
    const bool resetMachining = mode == WriteBackMode::Inverted || keep == 0;
    fields.direction = 0;
    if (connecting) {
        fields.pitch = ConnectingLinePitch;
        e.lineType = ConnectingLineType;
    } else {
        fields.pitch = mode == WriteBackMode::Direct ? 0 : model::GlobalDrawingState().currentPitch;
    }
    if (resetMachining) {
        fields.depth = HUGE_VAL;
        fields.cutSpeed = 0;
        fields.plungeSpeed = 0;
        if (connecting) {
            e.pen = ConnectingLinePen;
        }
    }
}

void WriteBack(ElementList& list, CToolPath& path, WriteBackMode mode, int16_t keep) {
    for (int i = 0; i < path.GetCount(); ++i) {
        const ToolPathElement& e = *path.GetElementAt(i);
        const int32_t t = path.GetTagAt(i);
        if (e.state == ActionUnchanged) {
            continue;
        }
        ElementRecord source;
        // A removal needs only the source, so it is handled before the type test and also works
        // for text.
        if (e.state == ActionRemoved) {
            if (ReadSource(list, t, false, source)) {
                DeleteSource(list, t, source, mode);
            }
            continue;
        }
        if (!IsPathType(e.type)) {
            continue;
        }
        if (t < 0) {
            ElementRecord inserted = e;
            ApplyInsertedDefaults(inserted, mode, keep);
            Append(list, inserted, mode);
        } else if (ReadSource(list, t, true, source)) {
            ElementRecord replacement = Replacement(e, source);
            // A replacement the element store would refuse leaves its source live.
            ElementRecord probe = replacement;
            // The test runs on a copy, so nothing it changes in the record reaches the replacement
            // that is appended.
            if (!model::NormaliseElementRecord(probe, model::RecordCheck::Append)) {
                continue;
            }
            DeleteSource(list, t, source, mode);
            Append(list, std::move(replacement), mode);
        }
    }
}

} // namespace

PathOrder GatherPathOrder(const ElementList& list) {
    // Carrying the cut order beside the record number lets the sort run without reading records
    // again.
    struct Entry {
        int32_t cutOrder;
        int32_t number;
    };
    std::vector<Entry> entries;
    if (model::ActiveElementListContext().ElementListReady() && list.index != nullptr) {
        model::CElementIterator it(list);
        ElementRecord record;
        for (int32_t n = 0; n < list.recordCount; ++n) {
            const model::StoredElementRecord stored = it.GetRecord(n);
            const bool live = (stored.State() & model::StateDeletedBit) == 0;
            // State, layer and type are tested on the stored record first, so full records are
            // read for candidates only.
            if (live && stored.Layer() == model::MainLayer && IsPathType(stored.Type())) {
                stored.ReadRecord(record);
                const bool flatArc =
                    record.type == ElementType::Arc && (record.arc.ra <= 0 || record.arc.rb <= 0);
                if (!flatArc) {
                    entries.push_back({record.cutOrder, n});
                }
            }
        }
    }
    // Records 0, 1 and 2 with cut orders 20, 10 and 10 come out as 1, 2, 0.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.cutOrder < b.cutOrder; });
    PathOrder order;
    order.reserve(entries.size());
    for (const Entry& entry : entries) {
        order.push_back(entry.number);
    }
    return order;
}

int GatherPathElements(const ElementList& list, CToolPath& path) {
    ElementRecord record;
    for (int32_t n : GatherPathOrder(list)) {
        if (model::ReadElement(list, n, record) == model::ListDone) {
            // Raw copies keep their pitch and direction slots, and Add marks them unchanged, so
            // the write-back skips them until their state is altered.
            path.Add(record, 0, n, 1);
        }
    }
    // The chain is not emptied first, so this also merges in elements it already held, and the
    // returned count includes them.
    path.SortByElementNumber(0);
    return path.GetCount();
}

void ResetPathParameters(ElementList& list, CToolPath& path, int16_t keep) {
    WriteBack(list, path, WriteBackMode::Direct, keep);
}

void RepairMachiningPaths(ElementList& list) {
    CToolPath path;
    GatherPathElements(list, path);
    // Whatever still has the unchanged state after this call is left alone by the write-back.
    path.CloseGaps(0);
    ResetPathParameters(list, path, 0);
    path.RemoveAll();
}

bool DeleteSourceElement(ElementList& list, int32_t element) {
    ElementRecord source;
    // Rejecting a record that is already deleted keeps it from getting a second erase and a second
    // marker.
    if (!ReadSource(list, element, true, source) || (source.state & model::StateDeletedBit) != 0) {
        return false;
    }
    DeleteSource(list, element, source, WriteBackMode::Direct);
    return true;
}

void ApplyPathDefaults(ElementList& list, CToolPath& path) {
    // The 0 for keep has no effect of its own, since Inverted mode resets the machining values
    // anyway.
    WriteBack(list, path, WriteBackMode::Inverted, 0);
}

} // namespace cam
