#include "trel/bandwidth/monitor_entries.h"

#include <algorithm>

namespace DALKVURO::trel {

namespace {

// Room for the monitors of a usual host before the list has to grow.
constexpr std::size_t INITIAL_CAPACITY = 8;

}  // namespace

MonitorEntries::MonitorEntries()
{
    m_entries.reserve(INITIAL_CAPACITY);
}

std::vector<MonitorEntry>::iterator MonitorEntries::Lookup(const INetworkMonitor* monitor)
{
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [monitor](const MonitorEntry& entry) { return entry.monitor == monitor; });
}

const MonitorEntry* MonitorEntries::Find(const INetworkMonitor* monitor) const
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [monitor](const MonitorEntry& entry) { return entry.monitor == monitor; });
    return it == m_entries.end() ? nullptr : &*it;
}

bool MonitorEntries::Add(INetworkMonitor* monitor)
{
    if (Find(monitor) != nullptr) {
        return false;
    }
    MonitorEntry entry;
    entry.monitor = monitor;
    m_entries.push_back(entry);
    return true;
}

bool MonitorEntries::Remove(INetworkMonitor* monitor)
{
    const auto it = Lookup(monitor);
    if (it == m_entries.end()) {
        return false;
    }
    if (it->fresh) {
        --m_freshCount;
    }
    m_entries.erase(it);
    return true;
}

bool MonitorEntries::Record(uint32_t now, uint32_t state, const NetworkMonitorReport& report,
                            const INetworkMonitor* monitor)
{
    const auto it = Lookup(monitor);
    if (it == m_entries.end()) {
        return false;
    }
    if (!it->fresh) {
        // A second report before the next adjustment replaces the first without counting again.
        it->fresh = true;
        ++m_freshCount;
    }
    it->state = state;
    it->receiveRate = report.receiveRate;
    it->sendRate = report.sendRate;
    it->rtt = report.rtt;
    it->qdelay = report.qdelay;
    it->smoothedLossRate = report.smoothedLossRate;
    it->lossRate = report.lossRate;
    it->pktRate = report.pktRate;
    it->reportTick.Set(now);
    return true;
}

void MonitorEntries::ClearFresh()
{
    for (MonitorEntry& entry : m_entries) {
        entry.fresh = false;
    }
    m_freshCount = 0;
}

}  // namespace DALKVURO::trel
