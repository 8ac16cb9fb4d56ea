#include "viewer/path_element_sink.h"

#include "engine/model/element_list.h"
#include "engine/model/element_list_context.h"

namespace viewer {
namespace {

constexpr uint8_t MaxPen = 12;
constexpr uint8_t MaxAuxiliaryPen = 13;

// The pen clamp of the drawing's add operations: a pen beyond the last moves into the layer word.
void PrepareAddedRecord(model::ElementRecord& record) {
    record.state = model::StateAdded;
    uint8_t limit = record.type == model::ElementType::Auxiliary ? MaxAuxiliaryPen : MaxPen;
    if (record.pen > limit) {
        record.layer = static_cast<uint16_t>(record.pen - 1);
        record.pen = limit;
    }
    record.work = 0;
}

} // namespace

bool CurrentListPathSink::AddElement(model::ElementRecord& record) {
    model::ElementList* list = model::ActiveElementListContext().CurrentElementList();
    if (list == nullptr) {
        return false;
    }
    PrepareAddedRecord(record);
    // The store answers done also for a record it refused; the count tells.
    int32_t before = list->recordCount;
    return model::AppendElement(*list, record) == model::ListDone && list->recordCount > before;
}

void CurrentListPathSink::CommitStep() {}

} // namespace viewer
