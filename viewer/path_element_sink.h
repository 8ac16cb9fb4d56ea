#pragma once
// Where the viewer's readers put the path elements they make: the current element list of the
// drawing, one editing step per file.

#include <cstdint>

#include "engine/model/editing_steps.h"
#include "engine/model/element_record.h"

namespace viewer {

class PathElementSink {
public:
    virtual ~PathElementSink() = default;
    // Appends a copy as added in the current step; false when the store refused it.
    virtual bool AddElement(model::ElementRecord& record) = 0;
    // Ends the editing step that is open.
    virtual void CommitStep() = 0;
    // The most elements one read of inputBytes may make.
    virtual int64_t WorkBudget(uint64_t inputBytes) const {
        return model::ReadWorkAllowance(inputBytes);
    }
    // Takes back every element added since the last CommitStep, for a read that failed.
    virtual void TakeBackRead() = 0;
};

// The current element list of the drawing state, through its AddElement and CommitStep.
class CurrentListPathSink : public PathElementSink {
public:
    bool AddElement(model::ElementRecord& record) override;
    void CommitStep() override;
    int64_t WorkBudget(uint64_t inputBytes) const override;
    void TakeBackRead() override;

private:
    int32_t m_stepStart = 0; // the record count after the last CommitStep
};

} // namespace viewer
