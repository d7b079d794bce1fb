// The vocabulary in which network monitors say what they see and the bandwidth
// evaluator says what it decided. A state is a 32-bit set of these flags; 0 is
// BANDWIDTH_HOLD. States reach every sink of a monitor and of an evaluator.
#ifndef VURO_TREL_BANDWIDTH_STATE_HPP
#define VURO_TREL_BANDWIDTH_STATE_HPP

namespace DALKVURO {
namespace trel {

enum BANDWIDTH_STATE {
    BANDWIDTH_HOLD = 0x0,            // nothing to change
    BANDWIDTH_UP = 0x1,              // the path allows more (monitors)
    BANDWIDTH_DOWN = 0x2,            // congestion: decrease (monitors)
    BANDWIDTH_BLOCK = 0x4,           // heavy loss: strong decrease (monitors)
    BANDWIDTH_REALLOC = 0x8,         // named only; nothing in the library sets it
    BANDWIDTH_REACH_MAX = 0x10,      // an increase was capped, or the encoder needs no more (evaluator)
    BANDWIDTH_LOSS_RATE_INC = 0x20,  // loss is rising (monitors)
    BANDWIDTH_RTT_INC = 0x40,        // delay is rising (monitors; the TCP evaluator)
    BANDWIDTH_ROLLBACK = 0x80,       // the bandwidth was restored after a lossy-link finding (evaluator)
    BANDWIDTH_PROBING = 0x100,       // a padding probe is running (evaluator)
    // 0x200 has no name and is never set.
    LOSS_TRIGGER = 0x400,   // the decrease comes from the loss run (with DOWN or BLOCK)
    DELAY_TRIGGER = 0x800,  // the decrease comes from the delay trends (with DOWN)
};

}  // namespace trel
}  // namespace DALKVURO

#endif  // VURO_TREL_BANDWIDTH_STATE_HPP
