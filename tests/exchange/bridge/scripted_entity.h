#pragma once
// An entity whose conversion into drawing elements is scripted: each step gives a conversion
// code and, for codes that produce, an element record.

#include "engine/model/element_record.h"
#include "tests/exchange/dwg/database/fake_objects.h"

#include <vector>

namespace exchange::testing {

struct Step {
    int code;
    model::ElementRecord record;
};

// Gives its steps in turn, round and round; codes 2 and 3 leave it pending.
class ScriptedEntity : public dwg_test::FakeObject {
public:
    ScriptedEntity(uint64_t handle, std::vector<Step> steps)
        : FakeObject(dwg::DwgTypeLine, handle), m_steps(std::move(steps)) {
        entityMode = dwg::EntityModeModelSpace;
    }
    int ConvertToDrawing(dwg::CDwgConvertContext& context) override {
        const Step& step = m_steps[m_next++ % m_steps.size()];
        if (context.target != nullptr) {
            *context.target = step.record;
        }
        if (step.code == 2 || step.code == 3) {
            context.pendingObject = this;
        }
        return step.code;
    }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
};

} // namespace exchange::testing
