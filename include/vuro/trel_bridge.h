/*
 * The quality-of-service bridge: plain functions and opaque handles for hosts
 * that want a ready chain rather than the interfaces of vuro/trel/.
 *
 * Every handle is used by one thread at a time; the bridge adds no lock.
 *
 * NULL: a NULL handle or a NULL feedback does nothing and returns 0 (NULL
 * from vuro_trel_network_monitor_new); the destroy functions accept NULL; a
 * NULL out-parameter is not written. Only the set_options functions and
 * vuro_trel_bandwidth_controller_set_max_udp_adjust_interval log a NULL handle
 * (level 4); a NULL option value is refused and logged as any bad value.
 */
#ifndef VURO_TREL_BRIDGE_H
#define VURO_TREL_BRIDGE_H

#include <stdint.h>

#include "vuro/export.h"

/* ---- Bandwidth controller and network monitors: the sender's side ----------
 *
 * A bandwidth controller owns a UDP bandwidth evaluator with pacing on and
 * calls the host back with every decision. Each network monitor handle owns
 * one delay-based UDP monitor attached to one controller. The host hands each
 * feedback that its receiver sent back to a monitor; inside that same call the
 * monitor reports, the evaluator may adjust, and the controller may call the
 * host's callback (at most once per call, never at another time).
 *
 * Call order: vuro_trel_bandwidth_controller_new; any number of
 * vuro_trel_network_monitor_new on it; then feedback and settings in any order;
 * at the end every vuro_trel_network_monitor_destroy of the controller, then
 * vuro_trel_bandwidth_controller_destroy.
 *
 * Units: the controller's settings take bits per second (divided by 8, the
 * remainder dropped); the callback gets bytes per second.
 */

/* Options of the controller's evaluator. */
typedef enum VURO_CC_OPTION {
    VURO_CC_OPTION_RATIO_DIVISOR = 0,      /* float: divisor of the quartic increase term (0.2) */
    VURO_CC_OPTION_LEVEL_WEIGHT = 1,       /* float in (0,1): pull of the congestion level (0.75) */
    VURO_CC_OPTION_MIN_RATIO = 2,          /* float in (0,1): floor of the increase ratio (0.01) */
    VURO_CC_OPTION_MAX_RATIO = 3,          /* float in (0,1): cap of the increase ratio (0.15) */
    VURO_CC_OPTION_ESTIMATE_FACTOR = 4,    /* float in (0,1): share of the receive rate a decrease keeps (0.95) */
    VURO_CC_OPTION_LOWER_BOUND_FACTOR = 5, /* float in (0,1): the least share of the bandwidth a decrease keeps (0) */
    VURO_CC_OPTION_MAX_SNAPSHOTS = 6,      /* uint32_t: decreases per lossy-link detection (12) */
    VURO_CC_OPTION_METRICS_WORD = 7,       /* uint32_t: kept by the statistics, changes nothing */
    VURO_CC_OPTION_STABLE_TIME = 8,        /* uint32_t ms: how long a low deviation counts as stable (5000) */
    VURO_CC_OPTION_STABLE_DEVIATION = 9    /* float bits per second: the stability's deviation threshold (15360) */
} VURO_CC_OPTION;

/* Options of a network monitor: 4-byte signed values of at least 1. */
typedef enum VURO_NETWORK_MONITOR_OPTION {
    VURO_NETWORK_MONITOR_OPTION_LOSS_ALLEVIATE_COUNT = 0, /* clean feedbacks that end loss congestion (5) */
    VURO_NETWORK_MONITOR_OPTION_LOSS_CONGEST_COUNT = 1,   /* lossy feedbacks that declare it (12) */
    VURO_NETWORK_MONITOR_OPTION_QDELAY_LOWER_BOUND = 2,   /* ms below which the queue counts as short (100) */
    VURO_NETWORK_MONITOR_OPTION_QDELAY_LONG_WINDOW = 3,   /* kept only (14) */
    VURO_NETWORK_MONITOR_OPTION_QDELAY_SHORT_WINDOW = 4,  /* kept only (7) */
    VURO_NETWORK_MONITOR_OPTION_MIN_RTT = 5,              /* ms, replaces the measured minimum round trip */
    VURO_NETWORK_MONITOR_OPTION_RTT_LONG_WINDOW = 6,      /* kept only (14) */
    VURO_NETWORK_MONITOR_OPTION_RTT_SHORT_WINDOW = 7      /* kept only (7) */
} VURO_NETWORK_MONITOR_OPTION;

#ifdef __cplusplus
#include "vuro/trel/network_monitor.hpp"
typedef DALKVURO::trel::NetworkMonitorFeedback NetworkMonitorFeedback;
#else
/* One feedback as the host gives it to a monitor: six 32-bit words. */
typedef struct NetworkMonitorFeedback {
    uint32_t receiveRate; /* bytes per second received at the far end; 0 drops the feedback */
    uint32_t qdelay;      /* queuing delay, 0.1 ms */
    float lossRate;       /* loss ratio, 0 to 1 */
    uint32_t sendRate;    /* the sender's send rate, bytes per second */
    uint32_t pktRate;     /* the sender's packet rate, packets per second */
    uint32_t rtt;         /* round-trip time, 0.1 ms */
} NetworkMonitorFeedback;
#endif

/*
 * The host's callback for every decision. stateFlags: the BANDWIDTH_STATE flags
 * of vuro/trel/bandwidth_state.hpp (0 holds). bandwidth: the new target in bytes
 * per second. metrics: input rate, output rate, summed receive rate, largest
 * queuing delay (ms), largest round-trip time (ms), summed send rate, largest
 * loss ratio (the bits of a float) and a word that is 0; valid only during the call.
 */
typedef void (*vuro_trel_adjustment_func)(uint32_t stateFlags, uint32_t bandwidth, const uint32_t metrics[8],
                                          void* userData);

typedef struct _VuroTrelBandwidthController VuroTrelBandwidthController;
typedef struct VuroTrelNetworkMonitor VuroTrelNetworkMonitor;

VURO_EXTERN_C_BEGIN

/* A new controller, starting at 184320 bytes per second between 15360 and 460800.
 * callback may be NULL (decisions are then not reported); userData is handed
 * back to it unchanged. */
VURO_API VuroTrelBandwidthController* vuro_trel_bandwidth_controller_new(vuro_trel_adjustment_func callback,
                                                                         void* userData);

/* Frees a controller whose monitor handles are all destroyed. */
VURO_API void vuro_trel_bandwidth_controller_destroy(VuroTrelBandwidthController* controller);

/* Bandwidth, minimum and maximum in bits per second; a value below 8 keeps the
 * old one. Also restarts the congestion level at the minimum. */
VURO_API void vuro_trel_bandwidth_controller_set_config(VuroTrelBandwidthController* controller, uint32_t bandwidth,
                                                        uint32_t minBandwidth, uint32_t maxBandwidth);

/* The encoder's input rate in bits per second. Without a padding probe the
 * bandwidth rises only while it is not above this rate. */
VURO_API void vuro_trel_bandwidth_controller_update_input_rate(VuroTrelBandwidthController* controller, uint32_t rate);

/* Sets one option from a 4-byte value (size must be 4). Returns 1 when set, 0
 * when not (NULL handle, unknown option, bad size or value out of range; each is
 * logged at level 4 and changes nothing). */
VURO_API int vuro_trel_bandwidth_controller_set_options(VuroTrelBandwidthController* controller, VURO_CC_OPTION option,
                                                        const void* value, uint32_t size);

/* The longest wait, in ms, between adjustments when not every monitor has
 * reported (600). A NULL handle is logged at level 4. */
VURO_API void vuro_trel_bandwidth_controller_set_max_udp_adjust_interval(VuroTrelBandwidthController* controller,
                                                                         uint32_t interval);

/* A new monitor handle attached to the controller, which must outlive it; NULL
 * for a NULL controller. */
VURO_API VuroTrelNetworkMonitor* vuro_trel_network_monitor_new(VuroTrelBandwidthController* controller);

/* One feedback, read during the call only. now: the host's millisecond tick.
 * The controller's callback may run inside this call. */
VURO_API void vuro_trel_network_monitor_notify_feedback(VuroTrelNetworkMonitor* monitor, uint32_t now,
                                                        const NetworkMonitorFeedback* feedback);

/* Sets one monitor option; returns 1 when set, 0 when not (as for the controller). */
VURO_API int vuro_trel_network_monitor_set_options(VuroTrelNetworkMonitor* monitor, VURO_NETWORK_MONITOR_OPTION option,
                                                   const void* value, uint32_t size);

/* Detaches the monitor from its controller and frees it. */
VURO_API void vuro_trel_network_monitor_destroy(VuroTrelNetworkMonitor* monitor);

VURO_EXTERN_C_END

/* ---- End of the bandwidth controller and network monitors ---------------- */

/* ---- Feedback generator: the receiver's side -------------------------------
 *
 * A feedback generator handle measures the packets a receiver gets from up to
 * 8 sources at once. Report every received RTP packet; when the call answers 1
 * it has filled the three feedback values, which the host carries to the
 * sender (for instance in the RA feedback packet of vuro/ra_packet.h).
 * Queuing delay 0, ticks 0 and 2^31: docs/host-guide.md#values-that-stand-for-none.
 *
 * Call order: vuro_trel_feedback_generator_new; on_rtp_received for every
 * packet; vuro_trel_feedback_generator_destroy.
 */

#ifdef __cplusplus
#include "vuro/trel/feedback_generator.hpp"
typedef DALKVURO::trel::NetworkMetricFeedback NetworkMetricFeedback;
#else
/* The feedback values: three 32-bit words. */
typedef struct NetworkMetricFeedback {
    uint32_t receiveRate; /* bytes per second received over the last second, all sources together */
    uint32_t qdelay;      /* the largest queuing delay among the sources, 0.1 ms */
    float lossRatio;      /* loss ratio over the last second, all sources together, 0 to 1 */
} NetworkMetricFeedback;
#endif

typedef struct VuroTrelFeedbackGenerator VuroTrelFeedbackGenerator;

VURO_EXTERN_C_BEGIN

/* A new handle, never NULL. Free it with vuro_trel_feedback_generator_destroy. */
VURO_API VuroTrelFeedbackGenerator* vuro_trel_feedback_generator_new(void);

/*
 * One received RTP packet. now: the host's millisecond tick. source_id: any
 * value that tells the sources apart (the SSRC, say). vuro_seq: the RTP
 * sequence number. length: bytes. timestamp_tx, timestamp_rx: the send time on
 * the sender's clock and the receive time on the receiver's, both in 0.1 ms;
 * they may wrap at 2^32 (a counter that wraps sooner must be extended first:
 * no other wrap is followed) and may differ by any constant offset.
 * Returns 1 when feedback is due, and then fills *out (unless out is NULL:
 * the feedback counts as given all the same);
 * 0 when it is not yet due; 2 when the packet came from a ninth source while 8
 * others were active (it is ignored; a source silent for 5 s gives its place
 * up within the next 5 s). With any answer but 1, *out is left as it was.
 */
VURO_API int vuro_trel_feedback_generator_on_rtp_received(VuroTrelFeedbackGenerator* handle, uint32_t now,
                                                          uint32_t source_id, uint16_t vuro_seq, uint32_t length,
                                                          uint32_t timestamp_tx, uint32_t timestamp_rx,
                                                          NetworkMetricFeedback* out);

/* Frees a handle and its measurements. */
VURO_API void vuro_trel_feedback_generator_destroy(VuroTrelFeedbackGenerator* handle);

VURO_EXTERN_C_END

/* ---- End of the feedback generator ---------------------------------------- */

#endif /* VURO_TREL_BRIDGE_H */
