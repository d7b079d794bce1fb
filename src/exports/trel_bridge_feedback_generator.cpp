/*
 * Wraps a feedback generator in a handle for C receivers. The host reports each RTP packet as it
 * arrives; the generator records it and says whether feedback is due, and in that case the same
 * call also fetches the receive rate, queuing delay and loss ratio for the host to send back. The
 * handle owns its generator from construction to deletion.
 */
#include <memory>

#include "frame/log.h"
#include "trel/measure/receiver/feedback_generator.h"
#include "vuro/trel/feedback_generator.hpp"
#include "vuro/trel_bridge.h"

namespace {

using DALKVURO::trel::CFeedbackGenerator;

// Sends the release through DestroyFeedbackGenerator, the counterpart of the function that made
// the generator.
struct GeneratorDeleter {
    void operator()(DALKVURO::trel::IQoSFeedbackGenerator* generator) const
    {
        DALKVURO::trel::DestroyFeedbackGenerator(generator);
    }
};

}  // namespace

struct VuroTrelFeedbackGenerator {
    // Created by the member initializer, so a new handle has its generator from the start, and
    // deleting the handle releases it.
    std::unique_ptr<DALKVURO::trel::IQoSFeedbackGenerator, GeneratorDeleter> m_feedbackGenerator{
        DALKVURO::trel::CreateFeedbackGenerator(CFeedbackGenerator::DEFAULT_MAX_ITEMS,
                                                DALKVURO::trel::ADJUSTMENT_POLICY_DELAY_BASED)};
};

VuroTrelFeedbackGenerator* vuro_trel_feedback_generator_new(void)
{
    return new VuroTrelFeedbackGenerator();
}

int vuro_trel_feedback_generator_on_rtp_received(VuroTrelFeedbackGenerator* handle, uint32_t now, uint32_t source_id,
                                                 uint16_t vuro_seq, uint32_t length, uint32_t timestamp_tx,
                                                 uint32_t timestamp_rx, NetworkMetricFeedback* out)
{
    if (handle == nullptr) {
        return CFeedbackGenerator::NO_FEEDBACK;
    }
    VURO_LOG(DEBUG, "[vuro_trel_rtcp_handler_on_rtp_received] - "
                        << ", now=" << now << ", source_id=" << source_id << ", vuro_seq=" << vuro_seq << ", length="
                        << length << ", timestamp_tx=" << timestamp_tx << ", timestamp_rx=" << timestamp_rx);
    const int32_t answer =
        handle->m_feedbackGenerator->OnDataReceived(now, source_id, vuro_seq, length, timestamp_tx, timestamp_rx);
    // Folds the generator's answers into three: an answer that is neither due nor NO_FEEDBACK is
    // reported as TABLE_FULL. In these cases out is not written.
    if (answer != CFeedbackGenerator::FEEDBACK_DUE) {
        return answer == CFeedbackGenerator::NO_FEEDBACK ? CFeedbackGenerator::NO_FEEDBACK
                                                         : CFeedbackGenerator::TABLE_FULL;
    }
    // A local record, so that the log line below has values to print even when the host passed no
    // out.
    NetworkMetricFeedback feedback{0, 0, 0.0f};
    // Asked with a NULL out, the generator still closes its feedback interval,
    // as after any answer 1.
    handle->m_feedbackGenerator->GetNetworkMetricFeedback(now, &feedback);
    if (out != nullptr) {
        *out = feedback;
    }
    VURO_LOG(DEBUG, "[vuro_trel_rtcp_handler_on_rtp_received] - FEEDBACK_ACTION - "
                        << ", source_id=" << source_id << ", receive_rate=" << feedback.receiveRate
                        << ", qdelay=" << feedback.qdelay << ", loss_ratio=" << feedback.lossRatio);
    return CFeedbackGenerator::FEEDBACK_DUE;
}

void vuro_trel_feedback_generator_destroy(VuroTrelFeedbackGenerator* handle)
{
    // Deleting the handle runs GeneratorDeleter on the generator; a null handle is ignored.
    delete handle;
}
