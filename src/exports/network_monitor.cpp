#include "vuro/trel/network_monitor.hpp"
#include "trel/measure/monitor/tcp_network_monitor.h"
#include "trel/measure/monitor/udp_network_monitor.h"
#include "trel/measure/monitor/udp_network_monitor_loss_based.h"

namespace DALKVURO::trel {

INetworkMonitor* CreateNetworkMonitor(ConnectionType type, AdjustmentPolicy policy)
{
    switch (type) {
        case CONNECTION_TYPE_UDP:
            if (policy == ADJUSTMENT_POLICY_LOSS_BASED) {
                return new CUDPNetworkMonitorLossBased();
            }
            return new CUDPNetworkMonitor();
        case CONNECTION_TYPE_TCP:
            return new CTCPNetworkMonitor();
    }
    return nullptr;
}

void DestroyNetworkMonitor(INetworkMonitor* monitor)
{
    delete monitor;
}

}  // namespace DALKVURO::trel
