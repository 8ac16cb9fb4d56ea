#pragma once
// Every command text of a CAM output passes through one place: in estimate mode it goes to the
// machining-time estimator, otherwise it is appended to the job's command stream. A text that is
// not raw is stored with each "%%" as one "%"; a raw one (the first initialisation command) as it
// stands. Nothing is added between texts.

#include <string_view>

namespace cam {

class CamCommandStream;
class CamTimeEstimator;

constexpr int EmitStored = 0;
constexpr int EmitLost = -1;

class CamCommandEmitter {
public:
    explicit CamCommandEmitter(CamCommandStream& stream) : m_stream(&stream) {}
    explicit CamCommandEmitter(CamTimeEstimator& estimator) : m_estimator(&estimator) {}

    bool EstimateMode() const { return m_estimator != nullptr; }

    // EmitStored, or EmitLost when the stream could not take the text; an empty text is dropped.
    int EmitCamCommand(std::string_view text, bool raw);

    // True once a text was lost: the stream is incomplete and must not reach a machine.
    bool Failed() const { return m_failed; }

private:
    CamCommandStream* m_stream = nullptr;
    CamTimeEstimator* m_estimator = nullptr;
    bool m_failed = false;
};

} // namespace cam
