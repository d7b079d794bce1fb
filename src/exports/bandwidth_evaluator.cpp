/*
 * Makes and frees evaluators, handing the constructor a bool that is true for UDP.
 */
#include "trel/bandwidth/bandwidth_evaluator.h"
#include "frame/raw_enum.h"
#include "vuro/trel/bandwidth_evaluator.hpp"

namespace DALKVURO::trel {

IBandwidthEvaluator* CreateBandwidthEvaluator(ConnectionType type, unsigned int initialBandwidth,
                                              AdjustmentPolicy policy)
{
    (void)policy;
    const auto path = RawEnumValue(type);
    // The bool cannot tell a third value from TCP: 2 would give false, so it gets null here.
    if (path != CONNECTION_TYPE_UDP && path != CONNECTION_TYPE_TCP) {
        return nullptr;
    }
    return new CBandwidthEvaluator(path == CONNECTION_TYPE_UDP, initialBandwidth);
}

void DestroyBandwidthEvaluator(IBandwidthEvaluator* evaluator)
{
    delete evaluator;
}

}  // namespace DALKVURO::trel
