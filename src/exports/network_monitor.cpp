/*
 * Picks the network monitor class from the connection type and, for UDP, the adjustment policy;
 * the caller owns the result and returns it to DestroyNetworkMonitor.
 */
#include "vuro/trel/network_monitor.hpp"
#include "frame/raw_enum.h"
#include "trel/measure/monitor/tcp_network_monitor.h"
#include "trel/measure/monitor/udp_network_monitor.h"
#include "trel/measure/monitor/udp_network_monitor_loss_based.h"

namespace DALKVURO::trel {

INetworkMonitor* CreateNetworkMonitor(ConnectionType type, AdjustmentPolicy policy)
{
    const auto path = RawEnumValue(type);
    if (path == CONNECTION_TYPE_TCP) {
        return new CTCPNetworkMonitor();
    }
    if (path != CONNECTION_TYPE_UDP) {
        // Any other type number gives null, so the caller must check the result.
        return nullptr;
    }
    if (RawEnumValue(policy) == ADJUSTMENT_POLICY_LOSS_BASED) {
        return new CUDPNetworkMonitorLossBased();
    }
    // The fallback for UDP: a policy number that is not loss based, even an unknown one, ends
    // here.
    return new CUDPNetworkMonitor();
}

void DestroyNetworkMonitor(INetworkMonitor* monitor)
{
    delete monitor;
}

}  // namespace DALKVURO::trel
