#include "trel/bandwidth/sinks/metrics_viz.h"

#include <ostream>

#include "frame/log.h"
#include "trel/bandwidth_state.h"
#include "trel/bit_rate.h"

namespace DALKVURO::trel {

namespace {

// Names the object a line is about: "qos.linkid_<address>" or "qos.groupid_<address>".
struct Id {
    Id(const char* k, const void* a) : kind(k), address(a) {}
    const char* kind;
    const void* address;
};

std::ostream& operator<<(std::ostream& os, Id id)
{
    return os << id.kind << id.address;
}

constexpr const char* LINK = "qos.linkid_";
constexpr const char* GROUP = "qos.groupid_";

// Every metric line ends in " -1", where a plotting tool would read a further field.
template <typename Value>
void LogMetric(Id id, const char* key, Value value)
{
    VURO_LOG(VERBOSE, "[METRICS] - " << id << "." << key << " " << value << " -1");
}

// The state texts are made only when the line is written.
void LogEvent(Id id, const char* tracker, const StateTracker& t)
{
    VURO_LOG(VERBOSE, "[EVENTS] - { \"what\":\""
                          << BandwidthStateToString(t.state) << "\", \"tags\":\"" << id << "." << tracker << "."
                          << BandwidthStateToString(t.state)
                          << "\", \"data\":\"last state = " << BandwidthStateToString(t.lastState)
                          << ", cnt = " << static_cast<int32_t>(t.lastCount) << "\" }");
}

}  // namespace

bool StateTracker::Update(uint32_t s)
{
    if (s == state) {
        ++count;
        return false;
    }
    lastState = state;
    lastCount = count;
    state = s;
    count = 1;
    return true;
}

void CMetricsViz::OnNetworkMonitorReport(uint32_t /*nowTick*/, uint32_t state, const NetworkMonitorReport* report,
                                         INetworkMonitor* monitor)
{
    const Id id(LINK, monitor);
    if (m_metricsOutput && report != nullptr) {
        LogMetric(id, "network.rtt", report->rtt);
        LogMetric(id, "network.qdelay", report->qdelay);
        LogMetric(id, "network.lossrate", report->lossRate);
        LogMetric(id, "network.sendrate", Bits(report->sendRate));
        LogMetric(id, "network.recvrate", Bits(report->receiveRate));
    }
    if (m_link.Update(state) && m_eventsOutput) {
        LogEvent(id, "link_state", m_link);
    }
}

void CMetricsViz::OnAdjustment(uint32_t state, uint32_t bandwidth, const CompositiveMetrics* /*metrics*/,
                               IBandwidthEvaluator* evaluator)
{
    const Id id(GROUP, evaluator);
    if (m_group.Update(state) && m_eventsOutput) {
        LogEvent(id, "group_state", m_group);
    }
    if (m_metricsOutput) {
        LogMetric(id, "internal.evalbw", Bits(bandwidth));
    }
}

}  // namespace DALKVURO::trel
