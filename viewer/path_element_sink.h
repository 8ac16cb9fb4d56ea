#pragma once
// Where the viewer's readers put the path elements they make: the current element list of the
// drawing, one editing step per file.

#include "engine/model/element_record.h"

namespace viewer {

class PathElementSink {
public:
    virtual ~PathElementSink() = default;
    // Appends a copy as added in the current step; false when the store refused it.
    virtual bool AddElement(model::ElementRecord& record) = 0;
    // Ends the editing step that is open.
    virtual void CommitStep() = 0;
};

// The current element list of the drawing state, through its AddElement and CommitStep.
class CurrentListPathSink : public PathElementSink {
public:
    bool AddElement(model::ElementRecord& record) override;
    void CommitStep() override;
};

} // namespace viewer
