/*
 * Creates and deletes the CMetricsViz object that callers hold as IQoSViz.
 */
#include "vuro/trel/qos_viz.hpp"

#include "trel/bandwidth/sinks/metrics_viz.h"

namespace DALKVURO::trel {

IQoSViz* CreateQoSViz()
{
    return new CMetricsViz();
}

void DestroyQoSViz(IQoSViz* viz)
{
    delete viz;
}

}  // namespace DALKVURO::trel
