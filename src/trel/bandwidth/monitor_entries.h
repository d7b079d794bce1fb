// The latest report of every monitor attached to an evaluator, in attach order.
//
// A monitor's entry is fresh from its first report after an adjustment until
// the next merge, and current while it is fresh or reported within the last
// 8000 ms; a monitor that never reported is never current.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/tick_stamp.h"
#include "vuro/trel/network_monitor.hpp"

namespace DALKVURO::trel {

struct MonitorEntry {
    INetworkMonitor* monitor = nullptr;  // not owned; the entry's key
    bool fresh = false;                  // reported since the last adjustment
    uint32_t state = 0;                  // BANDWIDTH_STATE of the last report
    uint32_t receiveRate = 0;            // bytes per second
    uint32_t sendRate = 0;               // bytes per second
    uint32_t rtt = 0;                    // ms
    uint32_t qdelay = 0;                 // ms
    float smoothedLossRate = 0.0F;
    float lossRate = 0.0F;
    CTickStamp reportTick;  // unset until the first report
    uint32_t pktRate = 0;   // packets per second
};

class MonitorEntries {
public:
    // How long a silent monitor's last report still counts.
    static constexpr uint32_t CURRENT_REPORT_MS = 8000;

    MonitorEntries();

    // False when the monitor already has an entry.
    bool Add(INetworkMonitor* monitor);
    // False when the monitor has no entry.
    bool Remove(INetworkMonitor* monitor);
    const MonitorEntry* Find(const INetworkMonitor* monitor) const;

    // Stores a report as the monitor's latest; false when it has no entry.
    bool Record(uint32_t now, uint32_t state, const NetworkMonitorReport& report, const INetworkMonitor* monitor);
    // Every attached monitor has reported since the last adjustment (also with none).
    bool AllFresh() const { return m_freshCount == m_entries.size(); }
    void ClearFresh();

    static bool IsCurrent(const MonitorEntry& entry, uint32_t now)
    {
        return entry.fresh || (entry.reportTick.IsSet() && !entry.reportTick.HasElapsed(now, CURRENT_REPORT_MS));
    }

    std::vector<MonitorEntry>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<MonitorEntry>::const_iterator end() const { return m_entries.end(); }

private:
    std::vector<MonitorEntry>::iterator Lookup(const INetworkMonitor* monitor);

    std::vector<MonitorEntry> m_entries;
    std::size_t m_freshCount = 0;  // entries whose fresh flag is set
};

}  // namespace DALKVURO::trel
