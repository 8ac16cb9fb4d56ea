/*
 * Sends each text to the estimator or to the stream. The estimator branch returns first, so an
 * estimate also receives empty texts and doubled percent signs, and only a failed append can set
 * m_failed.
 */
#include "cam/command_emitter.h"

#include "cam/command_stream.h"
#include "cam/command_text.h"
#include "cam/time_estimator.h"

namespace cam {

int CamCommandEmitter::EmitCamCommand(std::string_view text, bool raw) {
    if (m_estimator != nullptr) {
        m_estimator->EstimateCamTime(text);
        return EmitStored;
    }
    if (text.empty()) {
        return EmitStored;
    }
    const bool stored = raw || text.find("%%") == std::string_view::npos
                            ? m_stream->Append(text)
                            : m_stream->Append(CollapsePercentSigns(text));
    if (!stored) {
        m_failed = true;
        return EmitLost;
    }
    return EmitStored;
}

} // namespace cam
