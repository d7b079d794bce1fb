// The kinds of path and of policy that the quality-of-service factories take.
#ifndef VURO_TREL_TYPES_HPP
#define VURO_TREL_TYPES_HPP

#include "vuro/export.h"

namespace DALKVURO {
namespace trel {

// What the media travels over. Any other value makes a factory return null.
enum ConnectionType { CONNECTION_TYPE_UDP = 0, CONNECTION_TYPE_TCP = 1 };

// How a UDP network monitor decides. Only the network monitor's factory reads it;
// any value other than LOSS_BASED selects the delay-based monitor.
enum AdjustmentPolicy { ADJUSTMENT_POLICY_DELAY_BASED = 0, ADJUSTMENT_POLICY_LOSS_BASED = 1 };

}  // namespace trel
}  // namespace DALKVURO

#endif  // VURO_TREL_TYPES_HPP
