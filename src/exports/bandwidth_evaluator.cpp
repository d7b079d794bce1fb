#include "trel/bandwidth/bandwidth_evaluator.h"
#include "frame/raw_enum.h"
#include "vuro/trel/bandwidth_evaluator.hpp"

namespace DALKVURO::trel {

IBandwidthEvaluator* CreateBandwidthEvaluator(ConnectionType type, unsigned int initialBandwidth,
                                              AdjustmentPolicy policy)
{
    (void)policy;
    // Compared as a plain number: a host may pass any value.
    switch (static_cast<int>(type)) {
        case CONNECTION_TYPE_UDP:
            return new CBandwidthEvaluator(true, initialBandwidth);
        case CONNECTION_TYPE_TCP:
            return new CBandwidthEvaluator(false, initialBandwidth);
        default:
            return nullptr;
    }
}

void DestroyBandwidthEvaluator(IBandwidthEvaluator* evaluator)
{
    delete evaluator;
}

}  // namespace DALKVURO::trel
