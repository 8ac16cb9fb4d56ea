#pragma once
// The drawing a writer benchmark writes: a new A3 drawing as the global state, its element list
// filled with the records a function makes, one per element number.

#include <functional>

#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"
#include "engine/model/new_drawing.h"

namespace bench_support {

class BenchDrawing {
public:
    // With stepEvery above 0, a step boundary comes before every stepEvery-th element.
    BenchDrawing(int elements, const std::function<model::ElementRecord(int)>& make,
                 int stepEvery = 0) {
        model::ResetDrawingState();
        model::InstallDrawingStateContext();
        model::InitNewDrawing();
        model::SetUpDrawingSheet(nullptr, model::OriginAtPaperCorner);
        model::ElementList& list = *model::GlobalDrawingState().currentElementList;
        model::CreateElementList(list);
        for (int i = 0; i < elements; ++i) {
            if (stepEvery > 0 && i % stepEvery == 0) {
                model::AppendStepMarker(model::StepMarkerKind::Boundary, 0);
            }
            model::ElementRecord r = make(i);
            model::AppendElement(list, r);
        }
    }
    ~BenchDrawing() {
        model::DestroyElementList(*model::GlobalDrawingState().currentElementList);
        model::InstallElementListContext(nullptr);
        model::ResetDrawingState();
    }
    BenchDrawing(const BenchDrawing&) = delete;
    BenchDrawing& operator=(const BenchDrawing&) = delete;
};

} // namespace bench_support
