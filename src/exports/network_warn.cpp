/*
 * Creates and deletes the CNetworkWarn object that the caller owns through the INetworkWarn
 * interface.
 */
#include "vuro/trel/network_warn.hpp"

#include "trel/bandwidth/sinks/network_warn.h"

namespace DALKVURO::trel {

INetworkWarn* CreateNetworkWarn()
{
    return new CNetworkWarn();
}

void DestroyNetworkWarn(INetworkWarn* warn)
{
    delete warn;
}

}  // namespace DALKVURO::trel
