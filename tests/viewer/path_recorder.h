#pragma once
// Stand-ins for the drawing and the message box behind the NC reader: a sink that keeps the
// records it is given (and can refuse from a chosen record on), and an error sink that keeps the
// codes and texts it is asked to show.

#include <string>
#include <vector>

#include "engine/model/element_record.h"
#include "viewer/path_element_sink.h"
#include "viewer/viewer_error.h"

namespace viewer::testing {

class PathRecorder : public PathElementSink {
public:
    bool AddElement(model::ElementRecord& record) override {
        if (m_refuseFrom >= 0 && static_cast<int>(m_records.size()) >= m_refuseFrom) {
            return false;
        }
        record.state = model::StateAdded;
        m_records.push_back(record);
        return true;
    }
    void CommitStep() override {
        ++m_commits;
        m_stepStart = m_records.size();
    }
    int64_t WorkBudget(uint64_t) const override { return m_budget; }
    void TakeBackRead() override { m_records.resize(m_stepStart); }

    std::vector<model::ElementRecord> m_records;
    int m_refuseFrom = -1; // -1: never refuse
    int m_commits = 0;
    size_t m_stepStart = 0;
    int64_t m_budget = model::MaxReadWork;
};

class ErrorRecorder : public ViewerErrorSink {
public:
    void ShowErrorMessage(int code, int stringId, std::string_view text) override {
        m_codes.push_back(code);
        m_stringIds.push_back(stringId);
        m_texts.emplace_back(text);
    }

    std::vector<int> m_codes;
    std::vector<int> m_stringIds;
    std::vector<std::string> m_texts;
};

} // namespace viewer::testing
